#include "operations/update_procedure.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "protocol/bootloader.h"
#include "firmware/firmware_check.h"
#include "firmware/firmware_image.h"
#include "firmware/hex_reader.h"
#include "firmware/program_folder.h"
#include "firmware/target_device.h"
#include "operations/update_messages.h"

namespace kt9 {

namespace {

// Before anything is written, the first 8 bytes of these blocks are read and
// later put back at the head of the vector area's blocks: there the pedal's
// bootloader keeps its own jump. The heads are fetched in steps of 0x100
// address units, not of the 0x80 between blocks; the bootloader expects the
// vector area to come back with exactly these heads.
constexpr int kSavedHeads = 8;
constexpr std::size_t kHeadBytes = 8;
constexpr uint32_t kHeadAddressStep = 0x100;

constexpr const char* kVerifyAnyhowEnding = "\r\nVerify anyhow?";

using SavedHead = std::array<uint8_t, kHeadBytes>;

// A run of the code image written block by block from `start`.
struct Segment {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t Blocks() const { return (length + kBlockBytes - 1) / kBlockBytes; }
  uint32_t BlockAddress(std::size_t n) const { return static_cast<uint32_t>((start + n * kBlockBytes) / 2); }
};

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// The bootloader programs whole blocks at block addresses. A segment whose
// first used byte lies inside a block starts at that block, the bytes before
// it being unused (0xFF, as erased); otherwise the blocks would land between
// block boundaries.
std::size_t BlockFloor(std::size_t index) { return index - index % kBlockBytes; }

// From the first used byte at or above 0x3000 to the end of the image, gaps
// included. Code below 0x3000 is the bootloader's and never written.
std::optional<Segment> MainSegment(const FirmwareImage& image) {
  for (std::size_t i = kMainSegmentFloor; i < image.CodeLength(); ++i) {
    if (image.codeUsed[i]) {
      const std::size_t start = BlockFloor(i);
      return Segment{start, image.CodeLength() - start};
    }
  }
  return std::nullopt;
}

// From the first used byte up to and including 0x401.
std::optional<Segment> VectorSegment(const FirmwareImage& image) {
  const std::size_t end = std::min(kVectorSegmentLast + 1, image.CodeLength());
  for (std::size_t i = 0; i < end; ++i) {
    if (image.codeUsed[i]) {
      const std::size_t start = BlockFloor(i);
      return Segment{start, end - start};
    }
  }
  return std::nullopt;
}

// Block n of the segment; past the segment's end the block is 0xFF, as
// erased. `fromImage` gets the number of bytes that came from the image.
FlashBlock FillBlock(const FirmwareImage& image, const Segment& segment, std::size_t n, std::size_t* fromImage) {
  FlashBlock block;
  block.fill(0xFF);
  const std::size_t offset = n * kBlockBytes;
  const std::size_t count = std::min(kBlockBytes, segment.length - offset);
  for (std::size_t c = 0; c < count; ++c) block[c] = image.codeBytes[segment.start + offset + c];
  if (fromImage) *fromImage = count;
  return block;
}

// The chip does not store the fourth byte of an instruction word, and erased
// or unprogrammed bytes may come back either way: in the vector area 0x00
// against 0xFF is not a difference.
bool ToleratedInVectorArea(std::size_t, uint8_t written, uint8_t read) {
  return (written == 0x00 && read == 0xFF) || (written == 0xFF && read == 0x00);
}

// In the main program the three bytes the chip stores of every instruction
// word must come back exactly; the fourth, which it does not store, reads
// back as 0x00 or 0xFF whatever was sent.
constexpr std::size_t kBytesPerWord = 4;
bool ToleratedInMainProgram(std::size_t offset, uint8_t, uint8_t) {
  return offset % kBytesPerWord == kBytesPerWord - 1;
}

// A block whose every instruction word is erased in the image (its three
// stored bytes 0xFF; the fourth, which the chip does not store, whatever it
// is) needs no write after the page erase: the flash already holds it. A
// whole-flash image from the tool chain is mostly such blocks. The read-back
// still covers them, so an erase that did not take is found.
bool HoldsOnlyErasedWords(const FlashBlock& block) {
  for (std::size_t c = 0; c < block.size(); ++c) {
    if (c % kBytesPerWord != kBytesPerWord - 1 && block[c] != 0xFF) return false;
  }
  return true;
}

// A block that read back all wrong would list some two hundred bytes; the
// report names the first ones and counts them all.
constexpr std::size_t kListedDifferences = 16;

class UpdateRun {
 public:
  // `passes`: the main program's blocks are gone through once to write
  // them and, with its read-back, once more: the bar covers both.
  UpdateRun(ByteStream& link, const FirmwareImage& image, OperationUi& ui, int passes)
      : link_(link), image_(image), ui_(ui), passes_(passes) {}

  // Each step adds its failure to the list and returns false; the first
  // failure ends the work and gives the outcome its kind.
  bool ReadSavedHeads();
  bool WriteMainSegment();
  bool VerifyMainSegment();
  bool WriteVectorSegment();
  bool DeclareVerified();

  // Whether to go on to the next step; false (and the outcome set) once the
  // user asked to stop. `state` says what the pedal holds at this point.
  bool GoOn(const char* state);
  bool Stopped() const { return error_ == OperationError::Stopped; }

  void Succeed();
  OperationOutcome ReportStop();
  OperationOutcome ReportFailures();

 private:
  bool WriteVectorBlock(const Segment& segment, std::size_t z);
  // Reads the block at `address` back and compares its first `count` bytes
  // with `written`; a difference the rule does not tolerate is a failure.
  bool ReadBackBlock(uint32_t address, const FlashBlock& written, std::size_t count,
                     bool (*tolerated)(std::size_t offset, uint8_t written, uint8_t read));
  bool Failure(OperationError error, std::string text);
  // Every erase goes through here: from the first one on, the pedal's
  // firmware is no longer whole.
  bool Erase(uint8_t pageCount, uint32_t address);

  ByteStream& link_;
  const FirmwareImage& image_;
  OperationUi& ui_;
  int passes_;
  std::array<SavedHead, kSavedHeads> heads_{};
  std::vector<std::string> failures_;
  OperationError error_ = OperationError::None;
  bool flashTouched_ = false;
};

bool UpdateRun::Failure(OperationError error, std::string text) {
  if (error_ == OperationError::None) error_ = error;
  failures_.push_back(std::move(text));
  return false;
}

bool UpdateRun::Erase(uint8_t pageCount, uint32_t address) {
  flashTouched_ = true;
  return EraseFlashPages(link_, pageCount, address);
}

bool UpdateRun::GoOn(const char* state) {
  if (!ui_.CancelRequested()) return true;
  error_ = OperationError::Stopped;
  failures_.push_back(std::string("Stopped: ") + state);
  return false;
}

OperationOutcome UpdateRun::ReportStop() { return Fail(ui_, error_, failures_.front()); }

bool UpdateRun::ReadSavedHeads() {
  for (int k = 0; k < kSavedHeads; ++k) {
    const uint32_t address = static_cast<uint32_t>(k) * kHeadAddressStep;
    const std::optional<FlashBlock> block = ReadFlashBlock(link_, address);
    if (!block) {
      return Failure(OperationError::ReadFailed, Format("Error: Failed reading flash memory at adress [%xh]", address));
    }
    std::copy_n(block->begin(), kHeadBytes, heads_[static_cast<std::size_t>(k)].begin());
  }
  return true;
}

bool UpdateRun::WriteMainSegment() {
  const std::optional<Segment> segment = MainSegment(image_);
  if (segment) ui_.ProgressSetStatus("Erasing the old firmware");
  ui_.ProgressSetRange(0, segment ? passes_ * static_cast<int>(segment->Blocks()) : 0);
  if (!segment) return true;
  ui_.PumpMessages();
  // Every page the blocks reach is erased first; for a segment that starts
  // on a page boundary that is ceil(length / 2048) pages. The code memory
  // holds 170 pages, so the count fits the request's byte.
  const std::size_t firstPage = segment->start / kPageBytes;
  const std::size_t end = segment->start + segment->Blocks() * kBlockBytes;
  const std::size_t pages = (end + kPageBytes - 1) / kPageBytes - firstPage;
  if (!Erase(static_cast<uint8_t>(pages), static_cast<uint32_t>(segment->start / 2))) {
    return Failure(OperationError::WriteFailed, "Error: Failed erasing flash memory");
  }
  ui_.ProgressSetStatus("Writing the firmware");
  for (std::size_t n = 0; n < segment->Blocks(); ++n) {
    if (!GoOn("the firmware is only partly written. The KT-9 can only start in programming mode until the update "
              "is run again to its end: run it again.")) {
      return false;
    }
    ui_.ProgressSetPosition(static_cast<int>(n));
    const FlashBlock block = FillBlock(image_, *segment, n, nullptr);
    if (HoldsOnlyErasedWords(block)) continue;
    ui_.PumpMessages();
    if (!WriteFlashBlock(link_, segment->BlockAddress(n), block)) {
      return Failure(OperationError::WriteFailed,
                     Format("Error: Failed writing to flash memory at adress [%xh]", segment->BlockAddress(n)));
    }
  }
  return true;
}

// The main program is read back whole before the vector area points the
// pedal at it: a block that did not program is found while the bootloader
// still runs, and VerifyOK is not sent for it.
bool UpdateRun::VerifyMainSegment() {
  const std::optional<Segment> segment = MainSegment(image_);
  if (!segment) return true;
  ui_.ProgressSetStatus("Verifying the firmware");
  for (std::size_t n = 0; n < segment->Blocks(); ++n) {
    // After the writes on the same bar: it never runs backwards.
    ui_.ProgressSetPosition(static_cast<int>(segment->Blocks() + n));
    std::size_t fromImage = 0;
    const FlashBlock written = FillBlock(image_, *segment, n, &fromImage);
    ui_.PumpMessages();
    if (!ReadBackBlock(segment->BlockAddress(n), written, fromImage, ToleratedInMainProgram)) return false;
  }
  return true;
}

bool UpdateRun::WriteVectorSegment() {
  const std::optional<Segment> segment = VectorSegment(image_);
  if (!segment) return true;
  ui_.ProgressSetStatus("Finishing the update");
  ui_.PumpMessages();
  if (!Erase(1, static_cast<uint32_t>(segment->start / 2))) {
    return Failure(OperationError::WriteFailed, "Error: Failed erasing flash memory");
  }
  for (std::size_t z = 0; z < segment->Blocks(); ++z) {
    if (!WriteVectorBlock(*segment, z)) return false;
  }
  return true;
}

bool UpdateRun::WriteVectorBlock(const Segment& segment, std::size_t z) {
  const uint32_t address = segment.BlockAddress(z);
  std::size_t fromImage = 0;
  FlashBlock written = FillBlock(image_, segment, z, &fromImage);
  std::copy(heads_[z].begin(), heads_[z].end(), written.begin());
  ui_.PumpMessages();
  if (!WriteFlashBlock(link_, address, written)) {
    return Failure(OperationError::WriteFailed, Format("Error: Failed writing to flash memory at adress [%xh]", address));
  }
  ui_.PumpMessages();
  return ReadBackBlock(address, written, fromImage, ToleratedInVectorArea);
}

bool UpdateRun::ReadBackBlock(uint32_t address, const FlashBlock& written, std::size_t count,
                              bool (*tolerated)(std::size_t, uint8_t, uint8_t)) {
  const std::optional<FlashBlock> read = ReadFlashBlock(link_, address);
  if (!read) {
    return Failure(OperationError::ReadFailed,
                   Format("Error: Failed reading from flash memory at adress [%xh]", address));
  }
  std::vector<std::string> differences;
  std::size_t wrong = 0;
  for (std::size_t c = 0; c < count; ++c) {
    if (written[c] == (*read)[c] || tolerated(c, written[c], (*read)[c])) continue;
    if (++wrong > kListedDifferences) continue;
    differences.push_back(Format("     Adr:[%xh] Wr:[%xh] Rd:[%xh]", static_cast<unsigned>(address + c / 2),
                                 static_cast<unsigned>(written[c]), static_cast<unsigned>((*read)[c])));
  }
  if (wrong == 0) return true;
  Failure(OperationError::VerificationFailed,
          Format("Error: Failed verifying flash memory at base adress [%xh]. %d bytes wrong.", address,
                 static_cast<int>(wrong)));
  failures_.insert(failures_.end(), differences.begin(), differences.end());
  if (wrong > kListedDifferences)
    failures_.push_back(Format("     (%d more)", static_cast<int>(wrong - kListedDifferences)));
  return false;
}

bool UpdateRun::DeclareVerified() {
  if (SendVerifyOK(link_)) return true;
  return Failure(OperationError::NoAnswer, "Error: Sending VerifyOK failed.");
}

void UpdateRun::Succeed() {
  // The bar full: everything is written and checked.
  const std::optional<Segment> segment = MainSegment(image_);
  if (segment) ui_.ProgressSetPosition(passes_ * static_cast<int>(segment->Blocks()));
  if (!ui_.AskYesNo(Question::RestartNow, kRestartNowQuestion)) {
    ui_.ShowMessage(kStaysInProgrammingMode);
    return;
  }
  SendRestart(link_);
  // The bootloader does not answer a restart, so whether the pedal restarted
  // is not known here; switching it off and on is the sure way.
  ui_.ShowMessage(std::string("Turn KT-9 OFF and then back ON again, to restart in normal mode.") + kRestartSentNote);
}

// The report, then what to do next. A failed exchange is followed by one
// version query: a pedal that does not answer that either is gone, and
// there is nobody to declare the firmware verified to or to restart, so it
// is not asked about. A block that read back wrong was answered: no query.
OperationOutcome UpdateRun::ReportFailures() {
  // A port that is gone (a pulled cable) cannot even be asked.
  if (link_.Lost() || (error_ != OperationError::VerificationFailed && !BootloaderAnswers(link_))) {
    const std::string gone = PedalGoneDuringUpdate(flashTouched_);
    ui_.ShowMessage(FailureReport(failures_) + "\r\n" + gone);
    failures_.push_back(gone);
    return OperationOutcome{error_, failures_};
  }
  // Declaring the firmware verified anyhow does not make the update a
  // success: the outcome stays the failure.
  UpdateEnd end{flashTouched_, false};
  if (ui_.AskYesNo(Question::VerifyAnyhow, FailureReport(failures_) + kVerifyAnyhowEnding)) {
    SendVerifyOK(link_);  // the user has decided; its answer changes nothing
    if (ui_.AskYesNo(Question::Restart, kRestartQuestion)) {
      SendRestart(link_);
      end.restarted = true;
    }
  }
  const std::string next = UpdateNextStep(end);
  ui_.ShowMessage(next);
  failures_.push_back(next);
  return OperationOutcome{error_, failures_};
}

// What the HEX reader had to say: its checksum line for whoever runs the
// program from a terminal, then each message in turn.
void ShowHexLoadMessages(const HexLoadResult& loaded, OperationUi& ui) {
  if (!loaded.checksumLine.empty()) ui.WriteDiagnostic(loaded.checksumLine);
  for (const std::string& message : loaded.Messages()) ui.ShowMessage(message);
}

// Everything after the checks that need no link: runs with the upgrade
// button disabled and ends with the closing steps in RunUpdate.
OperationOutcome UpdateWithLink(ByteStream& link, const UpdateRequest& request, OperationUi& ui) {
  const std::string& path = request.firmwarePath;
  if (!link.IsOpen()) return Fail(ui, OperationError::NoDevice, "Error: Communicator is closed");
  TargetDevice target;
  BuildTargetDevice(target);
  FirmwareImage image;
  const HexLoadResult loaded = LoadHexFile(image, path, target);
  ShowHexLoadMessages(loaded, ui);
  if (!loaded) return OperationOutcome{OperationError::RefusedFile, loaded.Messages()};
  if (const std::optional<std::string> refusal = RefuseFirmwareFile(path, loaded, image)) {
    return Fail(ui, OperationError::RefusedFile, *refusal);
  }
  if (request.confirm &&
      !ui.AskYesNo(Question::StartUpdate, StartUpdateQuestion(path, VerifyStatusText(*request.verified)))) {
    ui.ShowMessage(kUpdateNotStarted);
    return OperationOutcome{OperationError::Cancelled, {}};
  }
  UpdateRun run(link, image, ui, request.verifyProgram ? 2 : 1);
  // A stop is honoured before the main program is erased and between two of
  // its blocks. Once the main program is written, its read-back and the few
  // blocks of the vector area are finished too: the vector area is erased,
  // written and read back as one step, since stopped between its erase and
  // its writes the pedal would lose the saved heads its bootloader starts
  // from.
  if (run.ReadSavedHeads() &&
      run.GoOn("nothing was written; the KT-9 still holds its firmware and is in programming mode.") &&
      run.WriteMainSegment() && (!request.verifyProgram || run.VerifyMainSegment()) && run.WriteVectorSegment() &&
      run.DeclareVerified()) {
    run.Succeed();
    return {};
  }
  if (run.Stopped()) return run.ReportStop();
  return run.ReportFailures();
}

}  // namespace

OperationOutcome RunUpdate(ByteStream& link, UpdateRequest& request, OperationUi& ui) {
  if (!request.verified || !request.verified->Found()) {
    return Fail(ui, OperationError::NotReady, "Please verify the connection!");
  }
  if (request.firmwarePath.empty()) return Fail(ui, OperationError::NotReady, "Please load a file!");
  if (!PathExists(request.firmwarePath)) {
    return Fail(ui, OperationError::RefusedFile, Format("The file does not exist : [%s]", request.firmwarePath.c_str()));
  }
  ui.SetUpdateRunning(true);
  OperationOutcome outcome = UpdateWithLink(link, request, ui);
  ui.SetUpdateRunning(false);
  ui.ProgressSetPosition(0);
  request.verified.reset();
  return outcome;
}

}  // namespace kt9
