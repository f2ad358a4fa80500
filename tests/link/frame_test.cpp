// Frames, the checksum and the reply parser, byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/device_requests.h"

namespace kt9 {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(FrameChecksum, MatchesTheCrc16ArcCheckValue) {
  const std::string check = "123456789";
  EXPECT_EQ(FrameChecksum(Bytes(check.begin(), check.end())), 0xBB3D);
  EXPECT_EQ(FrameChecksum(Bytes{}), 0x0000);
  // Going on from a running value is the same as one pass over the whole.
  EXPECT_EQ(FrameChecksum(Bytes{'5', '6', '7', '8', '9'}, FrameChecksum(Bytes{'1', '2', '3', '4'})), 0xBB3D);
}

TEST(BuildFrame, LaysOutRequestsAndRepliesHighByteFirst) {
  struct Case {
    const char* what;
    Bytes frame;
    Bytes expected;
  };
  const Bytes word{0x05, 0x01};
  const Case cases[] = {
      {"read request for the version word", BuildFrame(CMD_READ, 0xFF00, 2),
       {0x02, 0x0A, 0xFF, 0x00, 0x00, 0x02, 0xD4, 0x29, 0x03}},
      {"status request", BuildFrame(CMD_STATUS, 0, 1), {0x02, 0x09, 0x00, 0x00, 0x00, 0x01, 0xC1, 0x1D, 0x03}},
      {"read reply with its payload", BuildFrame(REPLY_READ, 0xFF00, 2, word),
       {0x02, 0x6E, 0xFF, 0x00, 0x00, 0x02, 0x05, 0x01, 0x99, 0xF8, 0x03}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.frame, c.expected) << c.what;
}

// Feeds `bytes` to the parser; the result for the last byte.
bool LastResult(ReplyParser& parser, const Bytes& bytes) {
  bool result = false;
  for (uint8_t b : bytes) result = parser.ParseReplyByte(b);
  return result;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ParseReplyByte, CompletesOnlyValidFramesOnTheirLastByte) {
  const Bytes data{0x11, 0x22, 0x33};
  const Bytes good = BuildFrame(REPLY_READ, 0x1200, 3, data);
  Bytes badChecksum = good;
  badChecksum[badChecksum.size() - 2] ^= 0x01;
  Bytes wrongEnd = good;
  wrongEnd.back() = 0x04;
  // Command 12 collects no payload, so its two data bytes are read as the
  // checksum and the frame falls apart.
  const Bytes noPayloadCommand = BuildFrame(12, 0, 2, Bytes{0xAB, 0xCD});
  struct Case {
    const char* what;
    Bytes bytes;
    bool expected;
  };
  const Case cases[] = {
      {"valid read reply", good, true},
      {"noise before the start byte is skipped", Concat({0x00, 0xFF, 0x7E}, good), true},
      {"bad checksum", badChecksum, false},
      {"wrong end byte", wrongEnd, false},
      {"bytes after a complete frame", Concat(good, {0x00}), false},
      {"status reply", BuildFrame(REPLY_STATUS, 0, 1, Bytes{0x01}), true},
      {"write acknowledgement without data", BuildFrame(CMD_WRITE, 0x1200, 0), true},
      {"a frame of a command that carries no payload", noPayloadCommand, false},
      {"a reply to request 20 carries its payload", BuildFrame(REPLY_20, 0, 2, Bytes{0xAB, 0xCD}), true},
  };
  for (const Case& c : cases) {
    ReplyParser parser;
    EXPECT_EQ(LastResult(parser, c.bytes), c.expected) << c.what;
  }
}

TEST(ParseReplyByte, KeepsTheLastFrameAndItsStateAcrossReads) {
  ReplyParser parser;
  const Bytes frame = BuildFrame(REPLY_READ, 0x0A00, 4, Bytes{1, 2, 3, 4});
  // A reply cut in two (as by the inter-byte time-out) completes with the
  // second piece.
  EXPECT_FALSE(LastResult(parser, Bytes(frame.begin(), frame.begin() + 5)));
  EXPECT_EQ(parser.State(), ReplyState::kLengthLow);
  EXPECT_TRUE(LastResult(parser, Bytes(frame.begin() + 5, frame.end())));
  EXPECT_EQ(parser.State(), ReplyState::kIdle);
  EXPECT_EQ(parser.Command(), REPLY_READ);
  EXPECT_EQ(parser.Address(), 0x0A00);
  EXPECT_EQ(parser.Payload(), (Bytes{1, 2, 3, 4}));
  // A frame with a payload command but length 0 collects nothing.
  EXPECT_TRUE(LastResult(parser, BuildFrame(REPLY_READ, 0x0A00, 0)));
  EXPECT_TRUE(parser.Payload().empty());
}

// However the frame is cut, reading BytesToFrameEnd() at a time ends exactly
// on its last byte: a read never takes a byte of what follows.
TEST(ParseReplyByte, BytesToFrameEndNeverReachesPastTheFrame) {
  const Bytes noise{0xFF, 0x7E};
  const Bytes frames[] = {BuildFrame(REPLY_READ, 0x1200, 5, Bytes{1, 2, 3, 4, 5}), BuildFrame(CMD_WRITE, 0x1200, 0),
                          Concat(noise, BuildFrame(REPLY_STATUS, 0, 1, Bytes{0}))};
  for (const Bytes& frame : frames) {
    ReplyParser parser;
    std::size_t at = 0;
    int reads = 0;
    while (at < frame.size() && reads < 20) {
      ASSERT_LE(at + parser.BytesToFrameEnd(), frame.size()) << "read " << reads << " would reach past the frame";
      const std::size_t end = at + parser.BytesToFrameEnd();
      for (; at < end; ++at) parser.ParseReplyByte(frame[at]);
      ++reads;
    }
    EXPECT_EQ(at, frame.size());
    EXPECT_EQ(parser.State(), ReplyState::kIdle);
  }
}

}  // namespace
}  // namespace kt9
