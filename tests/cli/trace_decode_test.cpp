// The --trace line's reading of a run of bytes.
#include <gtest/gtest.h>

#include "protocol/bootloader_frame.h"
#include "protocol/device_requests.h"
#include "link/link_trace.h"
#include "protocol/trace_decode.h"

namespace kt9 {
namespace {

std::string Decode(const std::vector<uint8_t>& bytes) { return DecodeFrame(bytes.data(), bytes.size()); }

TEST(TraceDecode, ReadsBothProtocolsFrames) {
  const std::vector<uint8_t> payload(502, 0x41);
  std::vector<uint8_t> badChecksum = BuildFrame(CMD_READ, 0x0A00, 1242);
  badChecksum[6] ^= 1;
  const std::vector<uint8_t> write = BuildFrame(CMD_WRITE, 0x1200, 502, payload);
  std::vector<uint8_t> readBlock;
  AppendByteNibbles(readBlock, kBlockWords);
  AppendAddressNibbles(readBlock, 0x004000);
  std::vector<uint8_t> badBoot = BuildBootFrame(kBootRequestMark, BL_GET_VERSION, {});
  badBoot[6] ^= 1;
  const uint8_t status[] = {0};
  struct Case {
    std::vector<uint8_t> bytes;
    std::string decoded;
  };
  const Case cases[] = {
      {BuildFrame(CMD_READ, 0xFF00, 2), "READ 0xFF00 len 2 ok"},
      {BuildFrame(REPLY_STATUS, 0, 1, status), "REPLY_STATUS 0x0000 len 1 ok busy 0"},
      {write, "WRITE 0x1200 len 502 ok"},
      {std::vector<uint8_t>(write.begin(), write.begin() + 100), "WRITE 0x1200 len 502 cut short (100 of 511 bytes)"},
      {badChecksum, "READ 0x0A00 len 1242 bad checksum"},
      {{0x02, 0x0A}, "frame start, cut short (2 bytes)"},
      {BuildBootFrame(kBootRequestMark, BL_READ_BLOCK, readBlock), "boot READ_BLOCK 0x004000 ok"},
      {BuildBootFrame(kBootReplyMark, BL_WRITE_BLOCK, {}), "boot reply WRITE_BLOCK ok"},
      {badBoot, "boot GET_VERSION bad frame"},
      {{0x55, 0x02, 0x0A}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.decoded);
}

TEST(TraceDecode, WrapsLongRunsBelowTheDecodedLine) {
  const std::vector<uint8_t> payload(40, 0xAB);
  const std::vector<uint8_t> frame = BuildFrame(CMD_WRITE, 0x1200, 40, payload);
  RegisterTraceDecoding();
  const std::string line = TraceLine("send", frame.data(), frame.size());
  const std::size_t first = line.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_TRUE(line.substr(0, first).ends_with(" send 49: WRITE 0x1200 len 40 ok")) << line;
  const std::string hex = line.substr(first + 1);
  ASSERT_EQ(std::count(hex.begin(), hex.end(), '\n'), 1) << line;  // 49 bytes: two lines of at most 32
  EXPECT_TRUE(hex.starts_with("         02 0B 12 00 00 28 AB")) << line;
  EXPECT_EQ(hex.substr(hex.find('\n') + 1).size(), 9 + 17 * 3 - 1) << line;
}

}  // namespace
}  // namespace kt9
