// A pedal in programming mode for whole firmware updates: kt9-sim with a
// flash file whose bootloader area is recognisable, a HEX file to program, a
// link, and a user interface that records the progress bar and the upgrade
// button besides the messages and questions.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "firmware/hex_reader.h"
#include "operations/update_procedure.h"
#include "sim/test_firmware.h"
#include "tests/firmware/hex_lines.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sim_process.h"

namespace kt9::test {

constexpr std::size_t kFlashSize = 0x55800;
constexpr std::size_t kBootAreaBytes = 0x1000;  // what the test pedal holds before the update

// What a Verify finds on a pedal in programming mode (the simulator's
// versions).
inline VerifyResult FoundBootloader() { return {FoundMode::kProgramming, {1, 2, 2, 3}}; }

// Records the progress bar and the upgrade button besides the messages and
// questions.
class UpdateUi : public RecordingUi {
 public:
  std::vector<std::pair<int, int>> ranges;
  std::vector<int> positions;
  std::vector<bool> upgradeEnabled;
  std::vector<std::string> statuses;  // the steps the bar was given, in order
  void ProgressSetStatus(const std::string& text) override { statuses.push_back(text); }
  void ProgressSetRange(int lower, int upper) override { ranges.emplace_back(lower, upper); }
  void ProgressSetPosition(int position) override { positions.push_back(position); }
  void SetUpdateRunning(bool running) override { upgradeEnabled.push_back(!running); }
};

// A pedal in programming mode whose flash starts with a recognisable
// bootloader area (or more: an older firmware), a HEX file to program and a
// link to the pedal.
class UpdateBench {
 public:
  explicit UpdateBench(std::vector<std::string> simArgs = {}, std::size_t heldBytes = kBootAreaBytes) {
    std::ofstream out(dir_.File("flash.bin"), std::ios::binary);
    for (std::size_t i = 0; i < heldBytes; ++i) out.put(static_cast<char>(i * 13 + 5));
    out.close();
    simArgs.insert(simArgs.begin(),
                   {"--bootloader", "--flash", dir_.File("flash.bin"), "--log", dir_.File("requests.log")});
    sim_.emplace(simArgs);
    if (sim_->Started()) link_.emplace(BootLinkOptions(sim_->Port()));
  }

  bool Open() { return link_ && link_->Open(); }
  Communicator& Link() { return *link_; }
  // The HEX file the update programs: firmware.hex in the bench's folder
  // unless another was chosen.
  std::string HexPath() const { return hexPath_.empty() ? dir_.File("firmware.hex") : hexPath_; }
  void UseHexPath(std::string path) { hexPath_ = std::move(path); }
  const std::string& Folder() const { return dir_.Path(); }
  void WriteHex(const sim::TestFirmwareOptions& options) {
    std::ofstream out(HexPath(), std::ios::binary);
    sim::WriteTestFirmware(options, out);
  }
  void WriteHex(const std::vector<std::string>& lines) {
    std::ofstream out(HexPath(), std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  FirmwareImage LoadedHex() const {
    TargetDevice target;
    BuildTargetDevice(target);
    FirmwareImage image;
    EXPECT_TRUE(LoadHexFile(image, HexPath(), target));
    return image;
  }

  OperationOutcome Run(UpdateUi& ui, bool verifyProgram = true, bool confirm = false) {
    UpdateRequest request{FoundBootloader(), HexPath(), verifyProgram, confirm};
    OperationOutcome outcome = RunUpdate(*link_, request, ui);
    verifiedAfter = request.verified.has_value();
    return outcome;
  }

  // Both stop the pedal first: it saves its flash on the way out, and the
  // unanswered restart is surely in the log by then.
  std::vector<uint8_t> Flash() {
    sim_->Stop();
    return ReadFileBytes(dir_.File("flash.bin"));
  }
  std::vector<std::string> Requests() {
    sim_->Stop();
    return ReadLines(dir_.File("requests.log"));
  }

  bool verifiedAfter = true;

 private:
  TempDir dir_;
  std::string hexPath_;
  std::optional<SimProcess> sim_;
  std::optional<Communicator> link_;
};

inline std::vector<uint8_t> FlashBefore() {
  std::vector<uint8_t> flash(kFlashSize, 0xFF);
  for (std::size_t i = 0; i < kBootAreaBytes; ++i) flash[i] = static_cast<uint8_t>(i * 13 + 5);
  return flash;
}

}  // namespace kt9::test
