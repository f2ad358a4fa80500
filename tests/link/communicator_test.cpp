// The serial link over real pseudo-terminals: time-outs, the drain, exclusive
// open, hang-ups, the trace.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/communicator.h"
#include "protocol/device_requests.h"
#include "protocol/trace_decode.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

LinkOptions RealOptions(const std::string& port) {
  LinkOptions options;
  options.port = port;
  return options;
}

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(Communicator, ReadsUnderThePedalsTimeOuts) {
  test::PtyPeer peer;
  ASSERT_FALSE(peer.Path().empty());
  Communicator link(RealOptions(peer.Path()));
  ASSERT_TRUE(link.Open());
  Bytes got;

  // Silence: a reply that has not begun within its wait is not coming. The
  // upper bounds leave room for a loaded machine and still tell the right
  // time-out from a wrong one.
  auto start = Clock::now();
  ASSERT_TRUE(link.ReadBytes(9, got, milliseconds(300)));
  EXPECT_TRUE(got.empty());
  EXPECT_GE(Since(start), milliseconds(295));
  EXPECT_LT(Since(start), milliseconds(2000));
  // Without a wait of its own a read waits the reply time-out, 1 s.
  start = Clock::now();
  ASSERT_TRUE(link.ReadBytes(9, got));
  EXPECT_GE(Since(start), milliseconds(995));
  EXPECT_LT(Since(start), milliseconds(3000));
  EXPECT_FALSE(link.Lost());  // a silent pedal is still there

  // Three bytes, then a pause: the read ends 100 ms after the third, long
  // before its limit of the reply wait + 20 ms a byte for 200 bytes.
  peer.Send({1, 2, 3});
  start = Clock::now();
  ASSERT_TRUE(link.ReadBytes(200, got));
  EXPECT_EQ(got, (Bytes{1, 2, 3}));
  EXPECT_GE(Since(start), milliseconds(95));
  EXPECT_LT(Since(start), milliseconds(2000));

  // All bytes in: the read returns at once, leaving the rest for the next.
  // Seconds-long time-outs here, so that "at once" has room on a loaded machine.
  link.Close();
  LinkOptions slow = RealOptions(peer.Path());
  slow.timeouts.interByte = milliseconds(5000);
  slow.timeouts.reply = milliseconds(5000);
  Communicator slowLink(slow);
  ASSERT_TRUE(slowLink.Open());
  peer.Send({4, 5, 6, 7, 8});
  std::this_thread::sleep_for(milliseconds(20));
  start = Clock::now();
  ASSERT_TRUE(slowLink.ReadBytes(2, got));
  EXPECT_EQ(got, (Bytes{4, 5}));
  ASSERT_TRUE(slowLink.ReadBytes(3, got));
  EXPECT_EQ(got, (Bytes{6, 7, 8}));
  EXPECT_LT(Since(start), milliseconds(2500));
}

TEST(Communicator, OpeningDrainsStaleInput) {
  test::PtyPeer peer;
  Communicator link(test::FastLinkOptions(peer.Path()));
  ASSERT_TRUE(link.Open());
  // Half a frame waits while the link is reopened.
  const Bytes reply = BuildFrame(REPLY_READ, 0xFF00, 2, Bytes{0x05, 0x01});
  peer.Send({0x02, 0x6E, 0xFF, 0x00, 0x00});
  std::this_thread::sleep_for(milliseconds(20));
  ASSERT_TRUE(link.Open());
  peer.Send(reply);
  Bytes got;
  ASSERT_TRUE(link.ReadBytes(reply.size(), got));
  EXPECT_EQ(got, reply);
}

TEST(Communicator, OpensItsPortExclusively) {
  test::SimProcess sim;
  ASSERT_TRUE(sim.Started());
  Communicator first(test::FastLinkOptions(sim.Port()));
  Communicator second(test::FastLinkOptions(sim.Port()));
  ASSERT_TRUE(first.Open());
  EXPECT_FALSE(second.Open());
  EXPECT_NE(second.OpenHint().find("in use"), std::string::npos) << second.OpenHint();
  first.Close();
  ASSERT_TRUE(second.Open());
  EXPECT_EQ(DeviceRequests(second).ReadVersionWord(), 0x0105);
  // The same instance opens the same port again.
  ASSERT_TRUE(second.Open());
  EXPECT_EQ(DeviceRequests(second).ReadVersionWord(), 0x0105);
}

TEST(Communicator, AMissingPortIsNotFound) {
  Communicator link(test::FastLinkOptions("/dev/kt9-no-such-port"));
  EXPECT_FALSE(link.Open());
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(link.OpenHint().empty());
  Bytes got;
  EXPECT_FALSE(link.ReadBytes(9, got));
  EXPECT_FALSE(link.WriteBytes(got.data(), 0));
}

TEST(Communicator, AHungUpPortFailsTheReadAtOnce) {
  test::PtyPeer peer;
  Communicator link(RealOptions(peer.Path()));
  ASSERT_TRUE(link.Open());
  peer.HangUp();
  Bytes got;
  const auto start = Clock::now();
  EXPECT_FALSE(link.ReadBytes(1000, got));  // its time-out would be 20 s
  EXPECT_LT(Since(start), milliseconds(2000));
  EXPECT_TRUE(link.Lost());

  // The same through a request: an unplugged pedal ends it with a failure.
  test::SimProcess sim({"--fault", "hang-up:read@1"});
  Communicator pedal(RealOptions(sim.Port()));
  ASSERT_TRUE(pedal.Open());
  EXPECT_EQ(DeviceRequests(pedal).ReadVersionWord(), std::nullopt);
}

TEST(Communicator, TracesEveryRunOfBytes) {
  test::SimProcess sim;
  LinkOptions options = test::FastLinkOptions(sim.Port());
  options.trace = true;
  RegisterTraceDecoding();  // as the front ends do at start
  Communicator link(options);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(link.Open());
  ASSERT_EQ(DeviceRequests(link).ReadVersionWord(), 0x0105);
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find(" send 9: READ 0xFF00 len 2 ok\n         02 0A FF 00 00 02 D4 29 03\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(" recv 11: REPLY_READ 0xFF00 len 2 ok\n         02 6E FF 00 00 02 05 01 99 F8 03\n"),
            std::string::npos)
      << trace;
}

}  // namespace
}  // namespace kt9
