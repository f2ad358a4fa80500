// The reply parser of the normal-mode request protocol: takes a reply one
// byte at a time, so a reply that arrives in pieces is put together across
// reads, and says when a byte completes a valid frame. The last frame's
// command, address and payload stay readable until the next frame replaces
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt9 {

// Where the parser is inside a frame: the field the next byte belongs to.
enum class ReplyState : uint8_t {
  kIdle,          // waiting for the start byte; anything else is skipped
  kCommand,
  kAddressHigh,
  kAddressLow,
  kLengthHigh,
  kLengthLow,
  kPayload,
  kChecksumHigh,
  kChecksumLow,
  kEnd,
};

class ReplyParser {
 public:
  // True when `byte` completes a frame whose checksum and end byte are right.
  // Every other byte, the last one of a broken frame included, gives false.
  bool ParseReplyByte(uint8_t byte);

  ReplyState State() const { return state_; }
  // The fewest bytes that can still end the frame being parsed (a whole
  // frame's worth when none is): a read of this many never takes a byte of
  // whatever follows the frame.
  std::size_t BytesToFrameEnd() const;

  uint8_t Command() const { return command_; }
  uint16_t Address() const { return static_cast<uint16_t>(addressHigh_ << 8 | addressLow_); }
  uint16_t Length() const { return static_cast<uint16_t>(lengthHigh_ << 8 | lengthLow_); }
  // The payload received; empty when the frame carried none.
  const std::vector<uint8_t>& Payload() const { return payload_; }

 private:
  ReplyState state_ = ReplyState::kIdle;
  uint8_t command_ = 0;
  uint8_t addressHigh_ = 0, addressLow_ = 0;
  uint8_t lengthHigh_ = 0, lengthLow_ = 0;
  std::vector<uint8_t> payload_;
  uint16_t checksum_ = 0;
};

}  // namespace kt9
