#include "protocol/reply_parser.h"

#include <algorithm>
#include <array>
#include <span>

#include "protocol/device_frame.h"

namespace kt9 {
namespace {

// Commands whose frames carry a payload; any other frame's length field is
// not followed by data, whatever it says.
constexpr std::array<uint8_t, 6> kPayloadCommands{CMD_WRITE, REPLY_STATUS, REPLY_READ, REPLY_20, REPLY_30, REPLY_40};

bool CarriesPayload(uint8_t command) {
  return std::find(kPayloadCommands.begin(), kPayloadCommands.end(), command) != kPayloadCommands.end();
}

constexpr std::size_t kTrailerSize = 3;  // checksum and end byte

}  // namespace

bool ReplyParser::ParseReplyByte(uint8_t byte) {
  switch (state_) {
    case ReplyState::kIdle:
      if (byte == kFrameStart) state_ = ReplyState::kCommand;
      return false;
    case ReplyState::kCommand:
      command_ = byte;
      state_ = ReplyState::kAddressHigh;
      return false;
    case ReplyState::kAddressHigh:
      addressHigh_ = byte;
      state_ = ReplyState::kAddressLow;
      return false;
    case ReplyState::kAddressLow:
      addressLow_ = byte;
      state_ = ReplyState::kLengthHigh;
      return false;
    case ReplyState::kLengthHigh:
      lengthHigh_ = byte;
      state_ = ReplyState::kLengthLow;
      return false;
    case ReplyState::kLengthLow:
      lengthLow_ = byte;
      payload_.clear();
      if (Length() != 0 && CarriesPayload(command_)) {
        payload_.reserve(Length());
        state_ = ReplyState::kPayload;
      } else {
        state_ = ReplyState::kChecksumHigh;
      }
      return false;
    case ReplyState::kPayload:
      payload_.push_back(byte);
      if (payload_.size() == Length()) state_ = ReplyState::kChecksumHigh;
      return false;
    case ReplyState::kChecksumHigh:
      checksum_ = static_cast<uint16_t>(byte << 8);
      state_ = ReplyState::kChecksumLow;
      return false;
    case ReplyState::kChecksumLow:
      checksum_ = static_cast<uint16_t>(checksum_ | byte);
      state_ = ReplyState::kEnd;
      return false;
    case ReplyState::kEnd:
      break;
  }
  state_ = ReplyState::kIdle;
  const std::array<uint8_t, 5> header{command_, addressHigh_, addressLow_, lengthHigh_, lengthLow_};
  const uint16_t crc = FrameChecksum(payload_, FrameChecksum(header));
  return crc == checksum_ && byte == kFrameEnd;
}

std::size_t ReplyParser::BytesToFrameEnd() const {
  switch (state_) {
    case ReplyState::kIdle:
      return kFrameOverhead;
    case ReplyState::kCommand:
    case ReplyState::kAddressHigh:
    case ReplyState::kAddressLow:
    case ReplyState::kLengthHigh:
    case ReplyState::kLengthLow:
      // The header's remaining bytes and the trailer; the length, once in,
      // may add a payload.
      return static_cast<std::size_t>(ReplyState::kChecksumHigh) - static_cast<std::size_t>(state_) + kTrailerSize - 1;
    case ReplyState::kPayload:
      return Length() - payload_.size() + kTrailerSize;
    case ReplyState::kChecksumHigh:
      return 3;
    case ReplyState::kChecksumLow:
      return 2;
    case ReplyState::kEnd:
      return 1;
  }
  return 1;
}

}  // namespace kt9
