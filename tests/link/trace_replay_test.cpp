// A recorded --trace session replayed against the request protocol: the
// code must send exactly the recorded requests, in order, and make the same
// sense of the recorded replies. The session reads the version word and the
// system record, writes a patch (the pedal busy for two polls) and reads its
// name back; the system record's reply came in two pieces.
//
// To record it again (after a deliberate change to what is sent), from the
// source folder:
//   build/bin/kt9-link-tests --gtest_also_run_disabled_tests
//     --gtest_filter=TraceReplay.DISABLED_Record 2> tests/link/fixtures/session.trace
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "link/communicator.h"
#include "protocol/device_requests.h"
#include "tests/support/scripted_stream.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::Bytes;

struct Session {
  std::optional<uint16_t> version;
  Bytes system = Bytes(1242);
  WriteOutcome written = WriteOutcome::kRefused;
  Bytes name = Bytes(17);
  bool readBack = false;
};

Bytes PatchRecord() {
  Bytes record(506, 0);
  const std::string name = "Replayed patch";
  std::copy(name.begin(), name.end(), record.begin() + 2);
  return record;
}

Session RunSession(ByteStream& link) {
  DeviceRequests requests(link);
  Session session;
  session.version = requests.ReadVersionWord();
  requests.ReadBlock(CMD_READ, REPLY_READ, 0x0A00, session.system);
  session.written = requests.WritePatchRecord(PatchRecord(), 4);
  session.readBack = requests.ReadBlock(CMD_READ, REPLY_READ, 0x1200 + 4 * 0x200 + 2, session.name);
  return session;
}

TEST(TraceReplay, DISABLED_Record) {
  test::SimProcess sim({"--busy-polls", "2", "--fault", "split:read@2"});
  ASSERT_TRUE(sim.Started());
  LinkOptions options = test::FastLinkOptions(sim.Port());
  options.trace = true;
  Communicator link(options);
  ASSERT_TRUE(link.Open());
  RunSession(link);
}

TEST(TraceReplay, ARecordedSessionReplaysRequestForRequest) {
  std::ifstream file(KT9_LINK_FIXTURES "/session.trace");
  std::stringstream text;
  text << file.rdbuf();
  const std::optional<test::TraceScript> script = test::ReadTrace(text.str());
  ASSERT_TRUE(script.has_value());
  ASSERT_FALSE(script->sends.empty());

  test::ScriptedStream link;
  for (const auto& answer : script->answers) link.Answer(answer);
  const Session session = RunSession(link);
  EXPECT_EQ(link.Written(), script->sends);
  EXPECT_EQ(session.version, 0x0105);
  EXPECT_EQ(session.system[0] | session.system[1] << 8, 2000);  // sysconfig_id of the extended layout
  EXPECT_EQ(session.written, WriteOutcome::kStored);
  ASSERT_TRUE(session.readBack);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(session.name.data())), "Replayed patch");
}

}  // namespace
}  // namespace kt9
