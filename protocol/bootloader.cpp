#include "protocol/bootloader.h"

#include <algorithm>

namespace kt9 {

namespace {

using std::chrono::milliseconds;

// Start byte, header, mark and command: what a reply must show before its
// whole length is known.
constexpr std::size_t kReplyHeadLength = kBootCommandOffset + 1;
constexpr uint8_t kFirstNonDataByte = 0x80;

// The word count of a block, 0x40, as the bootloader expects it in a read.
void AppendBlockWordCount(std::vector<uint8_t>& out) { AppendByteNibbles(out, kBlockWords); }

bool Repeats(const std::vector<uint8_t>& reply, uint8_t command) { return reply[kBootCommandOffset] == command; }

// The whole length of a reply that repeats `command`.
std::size_t ReplyLengthFor(uint8_t command) {
  switch (command) {
    case BL_GET_VERSION:
      return kVersionReplyLength;
    case BL_READ_BLOCK:
      return kReadReplyLength;
    default:
      return kAckReplyLength;
  }
}

// How many more bytes can belong to the frame begun in `frame` (at least 1).
std::size_t StillToCome(const std::vector<uint8_t>& frame) {
  if (frame.size() < kReplyHeadLength) return kReplyHeadLength - frame.size();
  const std::size_t full = ReplyLengthFor(frame[kBootCommandOffset]);
  return full > frame.size() ? full - frame.size() : 1;
}

bool IsComplete(const std::vector<uint8_t>& frame) {
  return frame.size() >= kReplyHeadLength && frame.size() >= ReplyLengthFor(frame[kBootCommandOffset]);
}

milliseconds ReplyWait(const ByteStream& link) { return FirstByteWait(link.Options(), kReplyReadSize); }

}  // namespace

std::optional<std::vector<uint8_t>> ReadBootReply(ByteStream& link, std::size_t expected, milliseconds firstByte) {
  std::vector<uint8_t> frame;
  std::vector<uint8_t> bytes;
  milliseconds wait = firstByte;
  bool ended = false;
  for (std::size_t taken = 0; taken < kReplyReadSize && !ended;) {
    // The reply expected, and once a frame has begun no more than it can
    // still hold: the read returns when the frame is whole instead of on the
    // pedal's silence.
    const std::size_t want = std::min(frame.empty() ? expected : StillToCome(frame), kReplyReadSize - taken);
    if (!link.ReadBytes(want, bytes, wait)) return std::nullopt;
    taken += bytes.size();
    for (uint8_t byte : bytes) {
      if (ended) break;  // bytes after a frame that ended early belong to nothing
      if (frame.empty()) {
        if (byte == kBootFrameStart) frame.push_back(byte);
        continue;
      }
      frame.push_back(byte);
      ended = byte >= kFirstNonDataByte || IsComplete(frame);
    }
    if (bytes.size() < want) break;  // silence: a reply cut short, or none
    // The reply has begun: the rest follows within the inter-byte time-out.
    if (!frame.empty()) wait = link.Options().timeouts.interByte;
  }
  return frame;
}

std::optional<std::vector<uint8_t>> ExchangeFrame(ByteStream& link, uint8_t command,
                                                  const std::vector<uint8_t>& parameters,
                                                  std::size_t fullReplyLength, int attempts, milliseconds firstByte) {
  const std::vector<uint8_t> request = BuildBootFrame(kBootRequestMark, command, parameters);
  std::optional<std::vector<uint8_t>> reply;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // A reply that arrived after an earlier attempt gave up would otherwise
    // be read as the answer to this one.
    link.Drain();
    link.WriteBytes(request.data(), request.size());
    reply = ReadBootReply(link, fullReplyLength, firstByte);
    if (!reply) continue;
    if (!IsValidBootFrame(*reply, kBootReplyMark)) continue;
    if (reply->size() < fullReplyLength) continue;
    return reply;
  }
  return std::nullopt;
}

std::optional<BootVersion> QueryBootVersion(ByteStream& link) {
  const auto reply = ExchangeFrame(link, BL_GET_VERSION, {}, kVersionReplyLength, 1, ReplyWait(link));
  if (!reply || !Repeats(*reply, BL_GET_VERSION)) return std::nullopt;
  const uint8_t* p = reply->data() + kBootParameterOffset;
  return BootVersion{DecodeNibblePair(p[0], p[1]), DecodeNibblePair(p[2], p[3]), DecodeNibblePair(p[4], p[5]),
                     DecodeNibblePair(p[6], p[7])};
}

bool BootloaderAnswers(ByteStream& link) {
  // The shortest reply is enough: a version reply is still read to its end.
  return ExchangeFrame(link, BL_GET_VERSION, {}, kAckReplyLength, 1, ReplyWait(link)).has_value();
}

std::optional<FlashBlock> ReadFlashBlock(ByteStream& link, uint32_t address) {
  std::vector<uint8_t> parameters;
  AppendBlockWordCount(parameters);
  AppendAddressNibbles(parameters, address);
  const auto reply = ExchangeFrame(link, BL_READ_BLOCK, parameters, kReadReplyLength, kBootAttempts, ReplyWait(link));
  if (!reply || !Repeats(*reply, BL_READ_BLOCK)) return std::nullopt;
  const uint8_t* p = reply->data() + kBootParameterOffset;
  if (DecodeNibblePair(p[0], p[1]) != kBlockWords) return std::nullopt;
  if (DecodeAddressNibbles(p + 2) != (address & 0xFFFFFF)) return std::nullopt;
  FlashBlock block;
  const uint8_t* data = p + 8;
  for (std::size_t i = 0; i < kBlockBytes; ++i) block[i] = DecodeNibblePair(data[2 * i], data[2 * i + 1]);
  return block;
}

bool WriteFlashBlock(ByteStream& link, uint32_t address, const FlashBlock& block) {
  std::vector<uint8_t> parameters;
  parameters.reserve(kWriteRequestLength);
  AppendByteNibbles(parameters, 0x01);  // the bootloader's write mode; always 1
  AppendAddressNibbles(parameters, address);
  for (uint8_t byte : block) AppendByteNibbles(parameters, byte);
  const auto reply = ExchangeFrame(link, BL_WRITE_BLOCK, parameters, kAckReplyLength, kBootAttempts, ReplyWait(link));
  return reply && Repeats(*reply, BL_WRITE_BLOCK);
}

bool EraseFlashPages(ByteStream& link, uint8_t pageCount, uint32_t address) {
  std::vector<uint8_t> parameters;
  AppendByteNibbles(parameters, pageCount);
  AppendAddressNibbles(parameters, address);
  const LinkTimeouts& timeouts = link.Options().timeouts;
  const milliseconds wait = std::max(ReplyWait(link), timeouts.erasePerPage * pageCount);
  const auto reply = ExchangeFrame(link, BL_ERASE_PAGES, parameters, kAckReplyLength, kBootAttempts, wait);
  return reply && Repeats(*reply, BL_ERASE_PAGES);
}

bool SendVerifyOK(ByteStream& link) {
  const auto reply = ExchangeFrame(link, BL_VERIFY_OK, {}, kAckReplyLength, kBootAttempts, ReplyWait(link));
  return !reply || Repeats(*reply, BL_VERIFY_OK);
}

void SendRestart(ByteStream& link) {
  const std::vector<uint8_t> request = BuildBootFrame(kBootRequestMark, BL_RESTART, {});
  link.WriteBytes(request.data(), request.size());
}

}  // namespace kt9
