// The request protocol over a scripted link: how many reads each reply
// takes, what each read waits for, and when a read ends on silence. A read
// that ends on silence waits out a time-out on a real line, so a reply that
// arrives whole must be taken without one.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "protocol/device_requests.h"
#include "tests/support/scripted_stream.h"

namespace kt9 {
namespace {

using test::Bytes;
using test::ScriptedStream;
using std::chrono::milliseconds;

const Bytes kWord{0x05, 0x01};

Bytes VersionReply() { return BuildFrame(REPLY_READ, 0xFF00, 2, kWord); }
Bytes Status(uint8_t busy) { return BuildFrame(REPLY_STATUS, 0, 1, Bytes{busy}); }
Bytes Ack(uint16_t address) { return BuildFrame(CMD_WRITE, address, 0); }

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Cut(const Bytes& frame, std::size_t from, std::size_t to) {
  return Bytes(frame.begin() + static_cast<std::ptrdiff_t>(from), frame.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST(RequestStream, RepliesEndAtTheirFrame) {
  const Bytes reply = VersionReply();
  struct Case {
    const char* what;
    std::vector<Bytes> bursts;
    bool ok;
    int reads;
    int silences;
  };
  const Case cases[] = {
      {"whole reply: one read, no silence", {reply}, true, 1, 0},
      {"noise first: the rest of the frame, no more", {Join({0xFF, 0xFF}, reply)}, true, 2, 0},
      {"in two pieces: the gap is the only silence", {Cut(reply, 0, 4), Cut(reply, 4, reply.size())}, true, 3, 1},
      {"another command's frame right before the reply", {Join(BuildFrame(REPLY_20, 0xFF00, 0), reply)}, true, 3, 0},
      {"silence: three reads, nothing resent", {}, false, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedStream link;
    link.Answer(c.bursts);
    DeviceRequests requests(link);
    EXPECT_EQ(requests.ReadVersionWord(), c.ok ? std::optional<uint16_t>(0x0105) : std::nullopt);
    EXPECT_EQ(link.Written().size(), 1u);
    EXPECT_EQ(link.Reads(), c.reads);
    EXPECT_EQ(link.Silences(), c.silences);
  }
}

TEST(RequestStream, BytesTrailingAReplyDoNotSpoilTheNext) {
  ScriptedStream link;
  link.Answer({Join(VersionReply(), {0xFF, 0xFF, 0xFF})});
  link.Answer({VersionReply()});
  DeviceRequests requests(link);
  EXPECT_EQ(requests.ReadVersionWord(), 0x0105);
  EXPECT_EQ(requests.ReadVersionWord(), 0x0105);
  EXPECT_EQ(link.Silences(), 0);
}

// A silent pedal costs one reply wait per reply, not one per read.
TEST(RequestStream, ReadsOfOneReplyShareItsWait) {
  ScriptedStream link;
  DeviceRequests requests(link);
  EXPECT_FALSE(requests.ReadVersionWord());
  ASSERT_EQ(link.Waits().size(), 3u);
  EXPECT_EQ(link.Waits()[0], milliseconds(1000));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_GE(link.Waits()[i], milliseconds(100));
    EXPECT_LE(link.Waits()[i], milliseconds(1000));
  }
}

TEST(RequestStream, PatchWriteNeedsItsAckThenWaitsWhileBusy) {
  const uint16_t slot3 = 0x1200 + 3 * 0x200;
  const Bytes record(506, 0x5A);
  struct Case {
    const char* what;
    std::vector<std::vector<Bytes>> answers;  // the write's, then each status poll's
    WriteOutcome outcome;
    std::size_t requests;
  };
  const Case cases[] = {
      {"acknowledged, busy once, ready", {{Ack(slot3)}, {Status(1)}, {Status(0)}}, WriteOutcome::kStored, 3},
      {"acknowledgement in pieces", {{Cut(Ack(slot3), 0, 3), Cut(Ack(slot3), 3, 9)}, {Status(0)}},
       WriteOutcome::kStored, 2},
      {"a failed poll ends the wait", {{Ack(slot3)}, {}}, WriteOutcome::kStored, 2},
      {"no acknowledgement", {}, WriteOutcome::kNotAcknowledged, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedStream link;
    for (const auto& answer : c.answers) link.Answer(answer);
    DeviceRequests requests(link);
    EXPECT_EQ(requests.WritePatchRecord(record, 3), c.outcome);
    ASSERT_EQ(link.Written().size(), c.requests);
    EXPECT_EQ(link.Written()[0], BuildFrame(CMD_WRITE, slot3, 506, record));
    for (std::size_t i = 1; i < c.requests; ++i) EXPECT_EQ(link.Written()[i], BuildFrame(CMD_STATUS, 0, 1));
  }
}

TEST(RequestStream, APedalBusyForeverEndsTheWriteWithinTheBusyLimit) {
  LinkOptions options;
  options.pacing.busyLimit = milliseconds(200);
  ScriptedStream link(options);
  link.Answer({Ack(0x1200)});
  for (int i = 0; i < 1000; ++i) link.Answer({Status(1)});
  DeviceRequests requests(link);
  EXPECT_EQ(requests.WritePatchRecord(Bytes(506), 0), WriteOutcome::kStillBusy);
  // About one poll every 10 ms.
  EXPECT_GE(link.Written().size(), 5u);
  EXPECT_LE(link.Written().size(), 40u);
}

TEST(RequestStream, SystemRecordSilenceIsAnAckButALostLinkIsNot) {
  const Bytes record(1242, 0x11);
  LinkOptions quick;
  quick.pacing.afterSystemWrite = milliseconds(0);
  ScriptedStream silent(quick);
  silent.Answer({});
  silent.Answer({Status(0)});
  ScriptedStream acked(quick);
  acked.Answer({Ack(0x0A00)});
  acked.Answer({Status(0)});
  ScriptedStream gone;
  gone.HangUp();
  ScriptedStream silentToo(quick);  // no answer to the write nor to the poll
  EXPECT_EQ(DeviceRequests(silentToo).WriteSystemRecord(record), WriteOutcome::kNotAcknowledged);
  EXPECT_EQ(DeviceRequests(silent).WriteSystemRecord(record), WriteOutcome::kStored);
  EXPECT_EQ(DeviceRequests(acked).WriteSystemRecord(record), WriteOutcome::kStored);
  EXPECT_EQ(DeviceRequests(gone).WriteSystemRecord(record), WriteOutcome::kNotAcknowledged);
  EXPECT_EQ(DeviceRequests(gone).ReadStatus(), std::nullopt);
}

}  // namespace
}  // namespace kt9
