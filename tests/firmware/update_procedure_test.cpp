// Whole firmware updates against kt9-sim in programming mode: what the flash
// holds afterwards, the order of the exchanges (the simulator's request log),
// the progress bar, and every message and question of the update.
#include "operations/update_procedure.h"
#include "operations/update_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "common/next_steps.h"
#include "firmware/hex_reader.h"
#include "sim/test_firmware.h"
#include "tests/firmware/hex_lines.h"
#include "tests/firmware/update_bench.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::FlashBefore;
using test::ReadLines;
using test::UpdateBench;
using test::UpdateUi;

std::string Hex6(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", address);
  return text;
}

// Where a completed update writes, as the pedal's bootloader is addressed.
struct Plan {
  uint32_t mainStart;  // image byte index of the first main block
  int mainBlocks;      // 0: no main segment
  int mainPages;
  int vectorBlocks;    // from index 0; 0: no vector segment
  // Main blocks from this one on (up to `erasedTo`, excluded) hold only
  // erased words in the image: the erase has left them so, and they are not
  // written.
  int erasedFrom = 0;
  int erasedTo = 0;
};

// The exchanges of a completed update, in order: every main block that holds
// anything is written, then every main block is read back, unless that was
// switched off.
std::vector<std::string> ExpectedRequests(const Plan& plan, bool verifyProgram = true) {
  std::vector<std::string> requests;
  for (uint32_t k = 0; k < 8; ++k) requests.push_back("read " + Hex6(k * 0x100));
  if (plan.mainBlocks > 0) {
    requests.push_back("erase " + Hex6(plan.mainStart / 2) + " " + std::to_string(plan.mainPages));
    for (int n = 0; n < plan.mainBlocks; ++n) {
      if (n < plan.erasedFrom || n >= plan.erasedTo) requests.push_back("write " + Hex6(plan.mainStart / 2 + n * 0x80));
    }
    for (int n = 0; verifyProgram && n < plan.mainBlocks; ++n) {
      requests.push_back("read " + Hex6(plan.mainStart / 2 + n * 0x80));
    }
  }
  if (plan.vectorBlocks > 0) requests.push_back("erase 0x000000 1");
  for (int z = 0; z < plan.vectorBlocks; ++z) {
    requests.push_back("write " + Hex6(z * 0x80));
    requests.push_back("read " + Hex6(z * 0x80));
  }
  requests.push_back("verify");
  return requests;
}

// The flash after a completed update: erased pages hold the image's blocks
// (0xFF past its end, and in the blocks not written), each vector block starts with the 8 bytes the pedal
// had at k * 0x100 (read back with the unstored fourth bytes as 0x00), and
// everything else is as before.
std::vector<uint8_t> ExpectedFlash(const std::vector<uint8_t>& before, const FirmwareImage& image, const Plan& plan) {
  std::vector<uint8_t> flash = before;
  const auto imageByte = [&](std::size_t index, std::size_t end) {
    return index < end ? image.codeBytes[index] : uint8_t{0xFF};
  };
  if (plan.mainBlocks > 0) {
    const std::size_t pageStart = plan.mainStart / 2048 * 2048;
    std::fill_n(flash.begin() + pageStart, plan.mainPages * 2048, 0xFF);
    for (std::size_t i = 0; i < std::size_t(plan.mainBlocks) * 256; ++i) {
      const auto block = static_cast<int>(i / 256);
      if (block >= plan.erasedFrom && block < plan.erasedTo) continue;  // left as erased, fourth bytes too
      flash[plan.mainStart + i] = imageByte(plan.mainStart + i, image.CodeLength());
    }
  }
  if (plan.vectorBlocks > 0) {
    std::fill_n(flash.begin(), 2048, 0xFF);
    const std::size_t end = std::min<std::size_t>(0x402, image.CodeLength());
    for (std::size_t i = 0; i < std::size_t(plan.vectorBlocks) * 256; ++i) flash[i] = imageByte(i, end);
    for (int z = 0; z < plan.vectorBlocks; ++z) {
      for (int j = 0; j < 8; ++j) flash[z * 256 + j] = j % 4 == 3 ? 0x00 : before[z * 0x200 + j];
    }
  }
  return flash;
}

sim::TestFirmwareOptions Firmware(uint32_t vectorBytes, uint32_t mainBytes) {
  sim::TestFirmwareOptions options;
  options.vectorBytes = vectorBytes;
  options.mainBytes = mainBytes;
  return options;
}


std::vector<uint8_t> Bytes(std::size_t count, uint8_t first, uint8_t fourth) {
  std::vector<uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = i % 4 == 3 ? fourth : static_cast<uint8_t>(first + i);
  return bytes;
}

// Erased instruction words: FF FF FF and the fourth byte, which the chip
// does not store.
std::vector<uint8_t> ErasedWords(std::size_t count, uint8_t fourth) {
  std::vector<uint8_t> bytes(count, 0xFF);
  for (std::size_t i = 3; i < count; i += 4) bytes[i] = fourth;
  return bytes;
}

sim::TestFirmwareOptions WholeFlash(uint32_t mainBytes) {
  sim::TestFirmwareOptions options = Firmware(0x400, mainBytes);
  options.wholeFlash = true;
  return options;
}

TEST(Update, CompletedUpdatesLeaveTheFlashAsItMustBe) {
  const struct {
    const char* what;
    std::optional<sim::TestFirmwareOptions> firmware;
    std::vector<std::string> hexLines;  // when there is no generated firmware
    Plan plan;
    bool restart;
    bool verifyProgram = true;
  } cases[] = {
      {"vector area and main program", Firmware(0x400, 0x4000), {}, {0x3000, 64, 8, 5}, true},
      {"main program not read back on request", Firmware(0x400, 0x4000), {}, {0x3000, 64, 8, 5}, false, false},
      {"main program only: VerifyOK right after it", Firmware(0, 0x4000), {}, {0x3000, 64, 8, 0}, false},
      {"vector area only: no main segment, bar range 0..0", Firmware(0x400, 0), {}, {0, 0, 0, 4}, false},
      // Unprogrammed bytes and the fourth bytes written as 0xFF come back
      // as 0x00: not a verification error.
      {"vector bytes 0xFF read back as 0x00",
       std::nullopt,
       {test::DataRecord(0x0010, Bytes(16, 0x40, 0xFF)), test::kEndOfFile},
       {0, 0, 0, 1},
       false},
      // Code that starts inside a block and page is written from the
      // block's start, and every page the blocks reach is erased first.
      // The fourth bytes, sent as 0xFF, read back as 0x00: not compared.
      // The blocks of the gap hold nothing and are only read back.
      {"main program starting off a block boundary",
       std::nullopt,
       {test::DataRecord(0x3410, Bytes(32, 0x11, 0xFF)), test::DataRecord(0x3C00, Bytes(16, 0x77, 0x00)),
        test::kEndOfFile},
       {0x3400, 9, 2, 0, 1, 8},
       false},
      // Erased words, whatever their fourth byte, are not written; one
      // stored byte that is not 0xFF is.
      {"blocks of erased words are read back, not written",
       std::nullopt,
       {test::DataRecord(0x3000, Bytes(16, 0x21, 0x00)), test::DataRecord(0x3100, ErasedWords(16, 0x00)),
        test::DataRecord(0x3110, ErasedWords(16, 0x5A)), test::DataRecord(0x3200, ErasedWords(16, 0xFF)),
        test::DataRecord(0x3300, {0xFF, 0xFF, 0x7F, 0x00}), test::kEndOfFile},
       {0x3000, 4, 1, 0, 1, 3},
       false},
      // The tool chain's whole-flash image: 4 blocks of code, then erased
      // words to the end of code memory (1316 blocks in all) and on beyond
      // it up to the configuration words, which nothing writes.
      {"whole-flash image", WholeFlash(0x400), {}, {0x3000, 1316, 165, 5, 4, 1316}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateBench bench;
    ASSERT_TRUE(bench.Open());
    if (c.firmware) {
      bench.WriteHex(*c.firmware);
    } else {
      bench.WriteHex(c.hexLines);
    }
    UpdateUi ui;
    ui.answers = {c.restart};
    EXPECT_TRUE(bench.Run(ui, c.verifyProgram).Completed());
    EXPECT_EQ(ui.questions, std::vector<std::string>{kRestartNowQuestion});
    EXPECT_EQ(ui.questionIds, std::vector<Question>{Question::RestartNow});
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.restart ? std::string("Turn KT-9 OFF and then back ON again, to "
                                                                            "restart in normal mode.") +
                                                                    kRestartSentNote
                                                              : kStaysInProgrammingMode});
    std::vector<std::string> requests = ExpectedRequests(c.plan, c.verifyProgram);
    if (c.restart) requests.push_back("restart");
    EXPECT_EQ(bench.Requests(), requests);

    // The bar runs once over the writes and on over the read-back, never
    // backwards, and is full when the update has completed.
    const int passes = c.verifyProgram ? 2 : 1;
    EXPECT_EQ(ui.ranges, (std::vector<std::pair<int, int>>{{0, passes * c.plan.mainBlocks}}));
    std::vector<int> positions;
    for (int n = 0; n < passes * c.plan.mainBlocks; ++n) positions.push_back(n);
    if (c.plan.mainBlocks > 0) positions.push_back(passes * c.plan.mainBlocks);
    positions.push_back(0);
    EXPECT_EQ(ui.positions, positions);
    EXPECT_EQ(ui.upgradeEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(bench.verifiedAfter);
    // The bar names each step the update takes.
    std::vector<std::string> steps;
    if (c.plan.mainBlocks > 0) steps = {"Erasing the old firmware", "Writing the firmware"};
    if (c.plan.mainBlocks > 0 && c.verifyProgram) steps.push_back("Verifying the firmware");
    if (c.plan.vectorBlocks > 0) steps.push_back("Finishing the update");
    EXPECT_EQ(ui.statuses, steps);

    const std::vector<uint8_t> flash = bench.Flash();
    const std::vector<uint8_t> expected = ExpectedFlash(FlashBefore(), bench.LoadedHex(), c.plan);
    ASSERT_EQ(flash.size(), expected.size());
    for (std::size_t i = 0; i < flash.size(); ++i) ASSERT_EQ(flash[i], expected[i]) << "image byte " << std::hex << i;
  }
}

// What the update says last after a failure, by how far it got.
constexpr const char* kNotFinished =
    "The update did not finish: the KT-9 stays in programming mode. Run the update again without switching it off.";
constexpr const char* kRestartedUnfinished =
    "The update did not finish, and the KT-9 was restarted all the same. If it does not start normally, switch it "
    "off, hold the 'A' foot switch down while switching it on, and run the update again.";
constexpr const char* kNothingWritten =
    "Nothing was written: the KT-9 still holds its firmware and stays in programming mode. Run the update again.";

// A block that reads back wrong, in the vector area or in the main program,
// is reported with every wrong byte, and VerifyOK goes out only when the
// user answers Yes to "Verify anyhow?"; what to do next follows.
TEST(Update, VerificationFailureIsReportedWithEveryWrongByte) {
  // The pedal's read of block 0x80 comes back with bytes 9 and 12 flipped.
  const uint8_t written9 = sim::TestFirmwareByte(0x109, 1), written12 = sim::TestFirmwareByte(0x10C, 1);
  char lines[160];
  std::snprintf(lines, sizeof lines, "     Adr:[84h] Wr:[%xh] Rd:[%xh]\r\n     Adr:[86h] Wr:[%xh] Rd:[%xh]\t", written9,
                written9 ^ 1, written12, written12 ^ 1);
  const std::string vectorReport = std::string("KT-9 Update FAILED:\r\n") +
                                   "Error: Failed verifying flash memory at base adress [80h]. 2 bytes wrong.\t" +
                                   lines + "\r\nVerify anyhow?";
  // The main block at 0x1880 was stored with its byte 9 altered.
  const uint8_t main9 = sim::TestFirmwareByte(0x3109, 1);
  std::snprintf(lines, sizeof lines, "     Adr:[1884h] Wr:[%xh] Rd:[%xh]\r\n", main9, main9 ^ 1);
  const std::string mainReport = std::string("KT-9 Update FAILED:\r\n") +
                                 "Error: Failed verifying flash memory at base adress [1880h]. 1 bytes wrong.\t" +
                                 lines + "\r\nVerify anyhow?";
  std::vector<std::string> toVectorRead = ExpectedRequests({0x3000, 8, 1, 5});
  toVectorRead.resize(toVectorRead.size() - 1 - 3 * 2);  // up to the read of block 0x80
  std::vector<std::string> toMainRead = ExpectedRequests({0x3000, 8, 1, 0});
  toMainRead.resize(toMainRead.size() - 1 - 6);  // up to the read of block 0x1880
  const std::vector<Question> askedBoth{Question::VerifyAnyhow, Question::Restart};
  const std::vector<std::string> vectorMismatch{"--verify-mismatch", "0x80"};
  const std::vector<std::string> mainStoredWrong{"--fault", "bad-store:write@0x1880"};
  const struct {
    const char* what;
    const std::vector<std::string>& simArgs;
    const std::vector<std::string>& requests;  // up to the read that differs
    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<Question> ids;
    std::vector<std::string> tail;  // the exchanges after that read
    std::size_t entries;            // of the failure report
    const char* nextStep;
  } cases[] = {
      {"vector, No", vectorMismatch, toVectorRead, {false}, {vectorReport}, {Question::VerifyAnyhow}, {}, 3,
       kNotFinished},
      {"vector, Yes, No", vectorMismatch, toVectorRead, {true, false}, {vectorReport, kRestartQuestion}, askedBoth,
       {"verify"}, 3, kNotFinished},
      {"vector, Yes, Yes", vectorMismatch, toVectorRead, {true, true}, {vectorReport, kRestartQuestion}, askedBoth,
       {"verify", "restart"}, 3, kRestartedUnfinished},
      {"main, No", mainStoredWrong, toMainRead, {false}, {mainReport}, {Question::VerifyAnyhow}, {}, 2, kNotFinished},
      {"main, Yes, No", mainStoredWrong, toMainRead, {true, false}, {mainReport, kRestartQuestion}, askedBoth,
       {"verify"}, 2, kNotFinished},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateBench bench(c.simArgs);
    ASSERT_TRUE(bench.Open());
    bench.WriteHex(Firmware(0x400, 0x800));
    UpdateUi ui;
    ui.answers = c.answers;
    // Verified anyhow or not, the update failed.
    const OperationOutcome outcome = bench.Run(ui);
    EXPECT_EQ(outcome.error, OperationError::VerificationFailed);
    ASSERT_EQ(outcome.messages.size(), c.entries + 1);
    EXPECT_EQ(outcome.messages.back(), c.nextStep);
    EXPECT_EQ(ui.questions, c.questions);
    EXPECT_EQ(ui.questionIds, c.ids);
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.nextStep});
    std::vector<std::string> requests = c.requests;
    requests.insert(requests.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(bench.Requests(), requests);
    EXPECT_EQ(ui.upgradeEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(bench.verifiedAfter);
  }
}

// A block the update does not write, because the image holds only erased
// words there, is still read back: an erase that did not take is found
// there too, and VerifyOK is not sent.
TEST(Update, AnEraseThatDidNotTakeIsFoundInABlockNotWritten) {
  // The pedal held an older firmware; its erase leaves the last word of the
  // first page, in block 7 of the main program, as it was.
  UpdateBench bench({"--fault", "bad-store:erase@1"}, 0x4000);
  ASSERT_TRUE(bench.Open());
  bench.WriteHex({test::DataRecord(0x3000, Bytes(16, 0x31, 0x00)), test::DataRecord(0x3800, Bytes(16, 0x41, 0x00)),
                  test::kEndOfFile});
  UpdateUi ui;
  EXPECT_EQ(bench.Run(ui).error, OperationError::VerificationFailed);
  char held[64];
  std::snprintf(held, sizeof held, "     Adr:[1bfeh] Wr:[ffh] Rd:[%xh]\r\n", static_cast<unsigned>((0x37FC * 13 + 5) & 0xFF));
  EXPECT_EQ(ui.questions, std::vector<std::string>{std::string("KT-9 Update FAILED:\r\n") +
                                                   "Error: Failed verifying flash memory at base adress [1b80h]. 1 "
                                                   "bytes wrong.\t" + held + "\r\nVerify anyhow?"});
  std::vector<std::string> requests = ExpectedRequests({0x3000, 9, 2, 0, 1, 8});
  requests.resize(requests.size() - 1 - 1);  // up to the read of block 7
  EXPECT_EQ(bench.Requests(), requests);
}

// The first failed exchange ends the work and is the report's one entry.
// One version query then tells a pedal that refused from one that is gone:
// only the first is asked "Verify anyhow?"; both are told what to do next.
TEST(Update, FailedExchangesEndTheWorkWithTheirReport) {
  using E = OperationError;
  const std::string goneFirst = "The KT-9 stopped answering, so nothing more was sent to it.\r\n" +
                                std::string(kPedalGoneStep) + "; then run the update again.";
  const std::string goneAfterErase =
      goneFirst + " Until the update has run to its end, the KT-9 can only start in programming mode.";
  const std::string goneBeforeErase = goneFirst + " Nothing was written: the KT-9 still holds its firmware.";
  const struct {
    std::vector<std::string> simArgs;
    const char* failure;
    std::size_t requests;  // all the pedal received, the version query included
    OperationError error;
    std::string nextStep;
    bool gone = false;
  } cases[] = {
      {{"--fault", "no-answer:read@0x300"}, "Error: Failed reading flash memory at adress [300h]", 3 + 3 + 1,
       E::ReadFailed, kNothingWritten},
      {{"--fault", "no-answer:erase"}, "Error: Failed erasing flash memory", 8 + 3 + 1, E::WriteFailed, kNotFinished},
      {{"--fault", "no-answer:write@0x1880"}, "Error: Failed writing to flash memory at adress [1880h]",
       8 + 1 + 1 + 3 + 1, E::WriteFailed, kNotFinished},
      {{"--fault", "no-answer:read@0x1880"}, "Error: Failed reading from flash memory at adress [1880h]",
       8 + 9 + 1 + 3 + 1, E::ReadFailed, kNotFinished},
      {{"--fault", "no-answer:erase@0x0000"}, "Error: Failed erasing flash memory", 8 + 9 + 8 + 3 + 1, E::WriteFailed,
       kNotFinished},
      {{"--fault", "no-answer:write@0x100"}, "Error: Failed writing to flash memory at adress [100h]",
       8 + 9 + 8 + 1 + 4 + 3 + 1, E::WriteFailed, kNotFinished},
      {{"--fault", "no-answer:read@0x80"}, "Error: Failed reading from flash memory at adress [80h]",
       8 + 9 + 8 + 1 + 2 + 1 + 3 + 1, E::ReadFailed, kNotFinished},
      {{"--fault", "other-command-first:verify"}, "Error: Sending VerifyOK failed.", 8 + 9 + 8 + 1 + 10 + 1 + 1,
       E::NoAnswer, kNotFinished},
      // Gone: switched off before the heads were all read, or in the middle
      // of the main program; unplugged (the line dropped) there.
      {{"--fault", "go-silent:read@0x300"}, "Error: Failed reading flash memory at adress [300h]", 3 + 3 + 1,
       E::ReadFailed, goneBeforeErase, true},
      {{"--fault", "go-silent:write@0x1880"}, "Error: Failed writing to flash memory at adress [1880h]",
       8 + 1 + 1 + 3 + 1, E::WriteFailed, goneAfterErase, true},
      {{"--fault", "hang-up:write@0x1880"}, "Error: Failed writing to flash memory at adress [1880h]", 8 + 1 + 1 + 1,
       E::WriteFailed, goneAfterErase, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.simArgs[1]);
    UpdateBench bench(c.simArgs);
    ASSERT_TRUE(bench.Open());
    bench.WriteHex(Firmware(0x400, 0x800));
    UpdateUi ui;
    const OperationOutcome outcome = bench.Run(ui);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.messages, (std::vector<std::string>{c.failure, c.nextStep}));
    const std::string report = std::string("KT-9 Update FAILED:\r\n") + c.failure + "\t\r\n";
    if (c.gone) {
      EXPECT_TRUE(ui.questions.empty());
      EXPECT_EQ(ui.messages, std::vector<std::string>{report + c.nextStep});
    } else {
      EXPECT_EQ(ui.questions, std::vector<std::string>{report + "Verify anyhow?"});
      EXPECT_EQ(ui.messages, std::vector<std::string>{c.nextStep});
    }
    const std::vector<std::string> requests = bench.Requests();
    EXPECT_EQ(requests.size(), c.requests);
    if (c.requests > 0 && c.simArgs[1].rfind("hang-up", 0) != 0) {
      EXPECT_EQ(requests.back(), "version");
    }
    EXPECT_EQ(ui.positions.back(), 0);
  }
}

// A pulled cable: the exchange that failed is reported, then that the pedal
// is gone and what to do; with the port gone there is nothing to declare
// verified, so nothing is asked (and nothing more is sent).
TEST(Update, APulledCableEndsTheReportWithTheLostConnection) {
  UpdateBench bench({"--fault", "hang-up:write@0x1880"});
  ASSERT_TRUE(bench.Open());
  bench.WriteHex(Firmware(0x400, 0x800));
  UpdateUi ui;
  const OperationOutcome outcome = bench.Run(ui);
  const char* failure = "Error: Failed writing to flash memory at adress [1880h]";
  const std::string lost = PedalGoneDuringUpdate(true);
  EXPECT_EQ(outcome.error, OperationError::WriteFailed);
  EXPECT_EQ(outcome.messages, (std::vector<std::string>{failure, lost}));
  EXPECT_NE(lost.find("can only start in programming mode"), std::string::npos);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(ui.messages, std::vector<std::string>{std::string("KT-9 Update FAILED:\r\n") + failure + "\t\r\n" + lost});
  EXPECT_EQ(ui.upgradeEnabled, (std::vector<bool>{false, true}));
}

// Ctrl-C on the command line: the update stops before the main program is
// erased or between two of its blocks, asks nothing, and says what the pedal
// holds.
TEST(Update, AStopIsHonouredBetweenTwoMainBlocks) {
  class StoppingUi : public UpdateUi {
   public:
    explicit StoppingUi(int stopAt) : stopAt_(stopAt) {}
    bool CancelRequested() override { return ++asked_ >= stopAt_; }

   private:
    int stopAt_;
    int asked_ = 0;
  };
  const struct {
    int stopAt;  // the check that says stop: 1 before the erase, then one before each main block
    std::size_t requests;
    const char* message;
  } cases[] = {
      {1, 8, "Stopped: nothing was written; the KT-9 still holds its firmware and is in programming mode."},
      {5, 8 + 1 + 3, "Stopped: the firmware is only partly written. The KT-9 can only start in programming mode "
                     "until the update is run again to its end: run it again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopAt);
    UpdateBench bench;
    ASSERT_TRUE(bench.Open());
    bench.WriteHex(Firmware(0x400, 0x800));
    StoppingUi ui(c.stopAt);
    const OperationOutcome outcome = bench.Run(ui);
    EXPECT_EQ(outcome.error, OperationError::Stopped);
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(ui.questions.empty());
    const std::vector<std::string> requests = bench.Requests();
    EXPECT_EQ(requests.size(), c.requests);
    EXPECT_EQ(requests.back().rfind(c.stopAt == 1 ? "read" : "write", 0), 0u) << requests.back();
  }
}

TEST(Update, PedalSilentAfterVerifyOKStillCompletes) {
  UpdateBench bench({"--silent-after-verify"});
  ASSERT_TRUE(bench.Open());
  bench.WriteHex(Firmware(0x400, 0x800));
  UpdateUi ui;
  EXPECT_TRUE(bench.Run(ui).Completed());
  EXPECT_EQ(ui.questions, std::vector<std::string>{kRestartNowQuestion});
  std::vector<std::string> requests = ExpectedRequests({0x3000, 8, 1, 5});
  requests.insert(requests.end(), {"verify", "verify"});  // three silent attempts
  EXPECT_EQ(bench.Requests(), requests);
}

// Refused before anything is sent: nothing reaches the pedal, and the page
// is ready for another attempt.
TEST(Update, RefusalsSendNothing) {
  UpdateBench bench;
  ASSERT_TRUE(bench.Open());
  bench.WriteHex({test::DataRecord(0x3000, Bytes(16, 1, 0)), ":10300000ZZ"});
  const std::string missing = bench.HexPath() + ".gone";
  const auto hexFile = [&](const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = bench.HexPath() + "." + name;
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    return path;
  };
  const std::string empty = hexFile("empty", {test::kEndOfFile});
  // Code only between the vector area and the main program: the bootloader's.
  const std::string bootArea = hexFile("boot", {test::DataRecord(0x1000, Bytes(16, 1, 0)), test::kEndOfFile});
  // A main program and data far above the chip's program memory.
  const std::string foreign = hexFile("foreign", {test::DataRecord(0x3000, Bytes(16, 1, 0)), test::UpperAddress(0x10),
                                                  test::DataRecord(0x0000, Bytes(16, 1, 0)), test::kEndOfFile});
  // A record that starts in code memory and runs past its end.
  const std::string pastEnd = hexFile("past", {test::DataRecord(0x3000, Bytes(16, 1, 0)), test::UpperAddress(0x5),
                                               test::DataRecord(0x53E8, Bytes(16, 1, 0)), test::kEndOfFile});
  // A file cut and pasted together: line 3 gives 0x3004 another value.
  const std::string pasted = hexFile("pasted", {test::DataRecord(0x3000, Bytes(16, 1, 0)),
                                                test::DataRecord(0x3010, Bytes(16, 1, 0)),
                                                test::DataRecord(0x3004, Bytes(4, 9, 0)), test::kEndOfFile});
  // A whole-flash image with one word stored between code memory and the
  // configuration words.
  std::vector<std::string> strayLines = {test::DataRecord(0x3000, Bytes(16, 1, 0)), test::UpperAddress(0x5)};
  for (uint16_t at = 0x53F0; at < 0x57F0; at += 16) {
    strayLines.push_back(test::DataRecord(at, at == 0x5600 ? Bytes(16, 0x21, 0) : ErasedWords(16, 0x00)));
  }
  strayLines.push_back(test::kEndOfFile);
  const std::string stray = hexFile("stray", strayLines);
  const auto nothing = [](const std::string& path) {
    return "The file " + path + " holds nothing to write: no code for the main program and none for the vector "
           "area. Nothing was sent to the KT-9.";
  };
  const auto other = [](const std::string& path, const char* address) {
    return "The file " + path + " holds data at address " + address +
           ", outside the KT-9's program memory: it is firmware for another device. Nothing was sent to the KT-9.";
  };
  using E = OperationError;
  const VerifyResult found = test::FoundBootloader();
  const VerifyResult silent{FoundMode::kSilent, {}};
  const struct {
    const char* what;
    VerifyResult verified;
    std::string path;
    bool closeLink;
    std::string message;
    std::vector<bool> upgradeEnabled;
    bool verifiedAfter;  // the Verify's result is still there: the update never started
    OperationError error;
  } cases[] = {
      {"not verified", silent, bench.HexPath(), false, "Please verify the connection!", {}, true, E::NotReady},
      {"no file", found, "", false, "Please load a file!", {}, true, E::NotReady},
      {"missing file", found, missing, false, "The file does not exist : [" + missing + "]", {},
       true, E::RefusedFile},
      {"malformed file", found, bench.HexPath(), false, "", {false, true}, false, E::RefusedFile},
      {"end record only", found, empty, false, nothing(empty), {false, true}, false, E::RefusedFile},
      {"bootloader area only", found, bootArea, false, nothing(bootArea), {false, true}, false,
       E::RefusedFile},
      {"data for another chip", found, foreign, false, other(foreign, "0x100000"), {false, true}, false,
       E::RefusedFile},
      {"a record past code memory", found, pastEnd, false, other(pastEnd, "0x553F0"), {false, true}, false, E::RefusedFile},
      {"records that disagree", found, pasted, false,
       "The file " + pasted + " gives address 0x3004 two different values, on line 1 and on line 3: it is not one "
       "firmware image (records pasted together?). Nothing was sent to the KT-9.",
       {false, true}, false, E::RefusedFile},
      {"a stored word among the erased ones past code memory", found, stray, false,
       other(stray, "0x55600"), {false, true}, false, E::RefusedFile},
      {"link closed", found, bench.HexPath(), true, "Error: Communicator is closed", {false, true}, false, E::NoDevice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.closeLink) bench.Link().Close();
    UpdateRequest request{c.verified, c.path};
    UpdateUi ui;
    EXPECT_EQ(RunUpdate(bench.Link(), request, ui).error, c.error);
    ASSERT_EQ(ui.messages.size(), 1u);
    if (!c.message.empty()) {
      EXPECT_EQ(ui.messages[0], c.message);
    }
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.upgradeEnabled, c.upgradeEnabled);
    EXPECT_EQ(request.verified.has_value(), c.verifiedAfter);
  }
  EXPECT_TRUE(bench.Requests().empty());
}

// The window asks before anything is sent, once the file has passed its
// checks, naming the file and the pedal; No sends nothing at all.
TEST(Update, TheStartQuestionComesAfterTheChecksAndNoSendsNothing) {
  UpdateBench bench;
  ASSERT_TRUE(bench.Open());
  bench.WriteHex({test::DataRecord(0x3000, Bytes(16, 1, 0)), test::DataRecord(0x3004, Bytes(4, 9, 0)),
                  test::kEndOfFile});
  UpdateUi refused;
  EXPECT_EQ(bench.Run(refused, true, true).error, OperationError::RefusedFile);
  EXPECT_TRUE(refused.questions.empty()) << "a refused file is not offered";

  bench.WriteHex({test::DataRecord(0x3000, Bytes(16, 1, 0)), test::kEndOfFile});
  const std::string question = StartUpdateQuestion(bench.HexPath(), "OK - BL V1.2, FW V2.3");
  EXPECT_NE(question.find(bench.HexPath()), std::string::npos);
  UpdateUi declined;
  declined.answers = {false};
  EXPECT_EQ(bench.Run(declined, true, true).error, OperationError::Cancelled);
  EXPECT_EQ(declined.questionIds, std::vector<Question>{Question::StartUpdate});
  EXPECT_EQ(declined.questions, std::vector<std::string>{question});
  EXPECT_EQ(declined.messages, std::vector<std::string>{kUpdateNotStarted});
  EXPECT_TRUE(bench.Requests().empty());

  UpdateBench second;  // the first one's pedal was stopped to read its log
  ASSERT_TRUE(second.Open());
  second.WriteHex({test::DataRecord(0x3000, Bytes(16, 1, 0)), test::kEndOfFile});
  UpdateUi accepted;
  accepted.answers = {true, false};
  EXPECT_TRUE(second.Run(accepted, true, true).Completed());
  EXPECT_EQ(accepted.questionIds, (std::vector<Question>{Question::StartUpdate, Question::RestartNow}));
}

// The reader only reports; the update shows its warnings and then its reason
// for stopping, and hands the checksum line to the front end.
TEST(Update, WhatTheHexReaderSaysReachesTheUserInOrder) {
  UpdateBench bench;
  ASSERT_TRUE(bench.Open());
  // 32 bytes from 16 below the end of code memory fill the code image: the
  // next code record is dropped with a warning, the one after fails its checksum.
  bench.WriteHex({test::UpperAddress(0x0005), test::DataRecord(0x53E0, Bytes(32, 1, 0)), test::DataRecord(0x0000, {1}),
                  ":01000000000F"});
  UpdateUi ui;
  EXPECT_EQ(bench.Run(ui).error, OperationError::RefusedFile);
  EXPECT_EQ(ui.diagnostics, std::vector<std::string>{"FF  F\n"});
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Data in hex file outside code memory of PIC", "Error in checksum..."}));
  EXPECT_TRUE(bench.Requests().empty());
}

}  // namespace
}  // namespace kt9
