// Whole operations replayed from a --trace log: a backup, a restore and a
// firmware update are run once against kt9-sim with the trace on, then again
// over a scripted stream that plays back the recorded replies. The replay
// must send exactly the recorded requests and come to the same result; a
// trace with one reply altered must fail the way the pedal would make it
// fail. This is how a trace an owner sends with a bug report is replayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "operations/backup_operation.h"
#include "backup/file_io.h"
#include "operations/restore_operation.h"
#include "operations/update_procedure.h"
#include "link/communicator.h"
#include "protocol/device_requests.h"
#include "sim/test_firmware.h"
#include "tests/backup/pedal_image.h"
#include "tests/backup/scripted_ui.h"
#include "tests/support/recording_ui.h"
#include "tests/support/scripted_stream.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::Bytes;
using test::PedalImage;

// Runs `job` over a traced link to a pedal started with `simArgs`; the
// trace as the link wrote it.
std::string Record(const std::vector<std::string>& simArgs, LinkOptions options,
                   const std::function<void(ByteStream&)>& job) {
  test::SimProcess sim(simArgs);
  EXPECT_TRUE(sim.Started());
  options.port = sim.Port();
  options.trace = true;
  Communicator link(options);
  EXPECT_TRUE(link.Open());
  ::testing::internal::CaptureStderr();
  job(link);
  return ::testing::internal::GetCapturedStderr();
}

// The recorded replies, played to `job` over a scripted stream.
test::ScriptedStream Replay(const test::TraceScript& script, const LinkOptions& options) {
  test::ScriptedStream stream(options);
  for (const auto& answer : script.answers) stream.Answer(answer);
  return stream;
}

test::TraceScript Script(const std::string& trace) {
  const std::optional<test::TraceScript> script = test::ReadTrace(trace);
  EXPECT_TRUE(script.has_value()) << trace.substr(0, 400);
  return script.value_or(test::TraceScript{});
}

class OperationReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The restore's safety backups go to a folder of the test's own.
    setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
    PedalImage::Random(0x0105, 41).Save(dir_.File("source.bin"));
    PedalImage::Random(0x0105, 42).Save(dir_.File("target.bin"));
  }
  test::TempDir dir_;
};

TEST_F(OperationReplay, ReplayOfABackupSavesTheSameFile) {
  std::string lastPath;
  test::ScriptedUi recorded;
  recorded.savePath = dir_.File("recorded.kt9");
  const std::string trace = Record({"--memory", dir_.File("source.bin")}, test::FastLinkOptions(""),
                                   [&](ByteStream& link) { EXPECT_TRUE(RunBackup(link, recorded, lastPath).Completed()); });
  const test::TraceScript script = Script(trace);
  ASSERT_EQ(script.sends.size(), 101u);  // the version word, the system record and 99 patches

  test::ScriptedStream stream = Replay(script, test::FastLinkOptions(""));
  test::ScriptedUi replayed;
  replayed.savePath = dir_.File("replayed.kt9");
  EXPECT_TRUE(RunBackup(stream, replayed, lastPath).Completed());
  EXPECT_EQ(stream.Written(), script.sends);
  EXPECT_EQ(ReadWholeFile(dir_.File("replayed.kt9")), ReadWholeFile(dir_.File("recorded.kt9")));
}

// The restore: the safety backup's reads, the writes with their busy polls,
// the read-back. Replayed with one read-back reply altered (a byte of patch
// 5 as the pedal would have stored it wrong), it fails as a pedal that
// stored patch 5 wrong makes it fail.
TEST_F(OperationReplay, ReplayOfARestoreWritesTheSameAndAnAlteredReplyFailsAsThePedalWould) {
  std::string lastPath;
  {
    test::SimProcess source({"--memory", dir_.File("source.bin")});
    Communicator link(test::FastLinkOptions(source.Port()));
    ASSERT_TRUE(link.Open());
    test::ScriptedUi ui;
    ui.savePath = dir_.File("source.kt9");
    ASSERT_TRUE(RunBackup(link, ui, lastPath).Completed());
  }
  RestoreOptions everything;
  everything.writeMatching = true;  // every record written and read back
  const auto restore = [&](ByteStream& link, test::ScriptedUi& ui) {
    ui.openPath = dir_.File("source.kt9");
    return RunRestore(link, ui, lastPath, everything);
  };
  test::ScriptedUi recorded;
  const std::string trace = Record({"--memory", dir_.File("target.bin")}, test::FastLinkOptions(""),
                                   [&](ByteStream& link) { EXPECT_TRUE(restore(link, recorded).Completed()); });
  const test::TraceScript script = Script(trace);

  test::ScriptedStream stream = Replay(script, test::FastLinkOptions(""));
  test::ScriptedUi replayed;
  EXPECT_TRUE(restore(stream, replayed).Completed());
  EXPECT_EQ(stream.Written(), script.sends);
  ASSERT_EQ(replayed.messages.size(), 1u);
  EXPECT_EQ(replayed.messages[0].substr(0, 80), recorded.messages.at(0).substr(0, 80));

  // The last read of patch 5 is its read-back: its reply, one byte altered.
  const uint16_t patch5 = 0x1200 + 4 * 0x200;
  test::TraceScript altered = script;
  std::size_t at = altered.sends.size();
  for (std::size_t i = 0; i < altered.sends.size(); ++i) {
    const Bytes& send = altered.sends[i];
    if (send.size() > 4 && send[1] == CMD_READ && (send[2] << 8 | send[3]) == patch5) at = i;
  }
  ASSERT_LT(at, altered.answers.size());
  Bytes reply;
  for (const Bytes& burst : altered.answers[at]) reply.insert(reply.end(), burst.begin(), burst.end());
  ASSERT_GT(reply.size(), kFrameOverhead + 10);
  Bytes payload(reply.begin() + 6, reply.end() - 3);
  payload[10] ^= 0x01;
  altered.answers[at] = {BuildFrame(REPLY_READ, patch5, static_cast<uint16_t>(payload.size()), payload)};
  test::ScriptedStream alteredStream = Replay(altered, test::FastLinkOptions(""));
  test::ScriptedUi alteredUi;
  const OperationError replayError = restore(alteredStream, alteredUi).error;

  test::ScriptedUi pedalUi;
  PedalImage::Random(0x0105, 42).Save(dir_.File("target.bin"));
  std::string pedalTrace = Record({"--memory", dir_.File("target.bin"), "--fault", "bad-store:write@0x1A00"},
                                  test::FastLinkOptions(""), [&](ByteStream& link) {
                                    EXPECT_EQ(restore(link, pedalUi).error, replayError);
                                  });
  EXPECT_EQ(replayError, OperationError::VerificationFailed);
  ASSERT_EQ(alteredUi.messages.size(), 1u);
  ASSERT_EQ(pedalUi.messages.size(), 1u);
  // The same verdict and the same record named; only the safety backup's
  // name differs.
  const auto firstLines = [](const std::string& text) { return text.substr(0, text.find("\r\nWhat the KT-9")); };
  EXPECT_EQ(firstLines(alteredUi.messages[0]), firstLines(pedalUi.messages[0]));
  EXPECT_NE(alteredUi.messages[0].find("patch 5"), std::string::npos) << alteredUi.messages[0];
}

TEST_F(OperationReplay, ReplayOfAnUpdateSendsTheSameRequests) {
  {
    std::ofstream hex(dir_.File("firmware.hex"), std::ios::binary);
    sim::TestFirmwareOptions firmware;
    firmware.mainBytes = 0x800;
    sim::WriteTestFirmware(firmware, hex);
  }
  const auto update = [&](ByteStream& link, test::RecordingUi& ui) {
    UpdateRequest request{VerifyResult{FoundMode::kProgramming, {1, 2, 2, 3}}, dir_.File("firmware.hex")};
    return RunUpdate(link, request, ui);
  };
  test::RecordingUi recorded;
  const std::string trace =
      Record({"--bootloader", "--flash", dir_.File("flash.bin")}, test::BootLinkOptions(""),
             [&](ByteStream& link) { EXPECT_TRUE(update(link, recorded).Completed()); });
  const test::TraceScript script = Script(trace);
  ASSERT_GT(script.sends.size(), 8u);

  test::ScriptedStream stream = Replay(script, test::BootLinkOptions(""));
  test::RecordingUi replayed;
  EXPECT_TRUE(update(stream, replayed).Completed());
  EXPECT_EQ(stream.Written(), script.sends);
  EXPECT_EQ(replayed.questions, recorded.questions);
}

}  // namespace
}  // namespace kt9
