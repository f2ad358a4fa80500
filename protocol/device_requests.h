// The pedal's normal-mode request protocol: framed requests with a CRC-16,
// answered by one framed reply each, to read and write blocks of the pedal's
// 16-bit address space and to poll its busy status after a write.
//
// Frame: 0x02, command, address (high byte first), length (high byte first),
// payload (only in frames that carry data), checksum (high byte first), 0x03.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/byte_stream.h"
#include "protocol/reply_parser.h"

namespace kt9 {

inline constexpr uint8_t CMD_STATUS = 9;
inline constexpr uint8_t CMD_READ = 10;
inline constexpr uint8_t CMD_WRITE = 11;
inline constexpr uint8_t REPLY_STATUS = 109;
inline constexpr uint8_t REPLY_READ = 110;
// Replies to requests 20, 30 and 40 (a reply's command is its request's plus
// 100, as for 109 and 110). This program never sends those requests, but
// their replies carry a payload, and the parser must step over it.
inline constexpr uint8_t REPLY_20 = 120;
inline constexpr uint8_t REPLY_30 = 130;
inline constexpr uint8_t REPLY_40 = 140;

inline constexpr uint8_t kFrameStart = 0x02;
inline constexpr uint8_t kFrameEnd = 0x03;
inline constexpr std::size_t kFrameOverhead = 9;  // start, command, address, length, checksum, end
inline constexpr std::size_t kMaxReadChunk = 2048;

// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final XOR), going on
// from `crc`.
uint16_t FrameChecksum(std::span<const uint8_t> bytes, uint16_t crc = 0);

// The whole frame. With a payload its first `length` bytes are carried and
// checksummed; without one the length field still says `length` (a read).
std::vector<uint8_t> BuildFrame(uint8_t command, uint16_t address, uint16_t length,
                                std::span<const uint8_t> payload = {});

// How a record write ended.
enum class WriteOutcome {
  kStored,           // acknowledged, and the pedal is no longer busy
  kNotAcknowledged,  // no acknowledgement (or garbage, or the read failed)
  kStillBusy,        // acknowledged, but still busy after the pacing's busy limit
  kRefused,          // the record does not fit its place: nothing was sent
};

// The request protocol over one link. It holds the reply parser, whose state
// carries over from one read to the next: a reply cut short by the inter-byte
// time-out is completed by the next read.
//
// Every read ends at its frame: it asks for the reply it expects, and inside
// a frame for no more than the parser says can still end it, so it returns
// the moment the frame is complete. Only a reply cut short waits out the
// inter-byte time-out.
class DeviceRequests {
 public:
  explicit DeviceRequests(ByteStream& link) : link_(link) {}

  // Builds the request and hands it to one write; that write's success.
  // False without sending when a payload is shorter than `length`.
  bool SendRequest(uint8_t command, uint16_t address, uint16_t length, std::span<const uint8_t> payload = {});

  // Reads destination.size() bytes from `address` on: chunks of at most 2048
  // bytes, one request each, then up to 3 reads for its reply. A reply with
  // another address fails at once; one whose length is not the chunk's counts
  // as a miss. Nothing is sent for an empty destination.
  bool ReadBlock(uint8_t requestCommand, uint8_t replyCommand, uint16_t address, std::span<uint8_t> destination);

  // The firmware version word: 2 bytes at 0xFF00, low byte first.
  std::optional<uint16_t> ReadVersionWord();

  // One busy-status poll: the pedal's status byte (1 busy, 0 ready), nothing
  // when it does not answer.
  std::optional<uint8_t> ReadStatus();

  // Writes the system record at 0x0A00 and waits until the pedal has stored
  // it. Silence counts as the acknowledgement, unless the busy poll after it
  // goes unanswered too (the pedal is gone); a reply that is not a valid
  // frame does not count.
  WriteOutcome WriteSystemRecord(std::span<const uint8_t> record);

  // Writes a patch record into patch slot `patchNumber` (0 to 98) and waits
  // until the pedal has stored it. It needs a valid frame as the
  // acknowledgement within 20 reads.
  WriteOutcome WritePatchRecord(std::span<const uint8_t> record, uint16_t patchNumber);

  // Polls the busy status until the pedal reports ready. A failed poll or a
  // status other than 0 and 1 ends the wait as if ready; kStillBusy when the
  // pedal is still busy after the pacing's busy limit.
  WriteOutcome WaitWhileBusy();

  const ReplyParser& Parser() const { return parser_; }

 private:
  enum class BusyWait { kReady, kNoAnswer, kStillBusy };
  // The busy polls of WaitWhileBusy, telling a poll that went unanswered
  // from a ready pedal.
  BusyWait PollUntilReady();

  struct ReplyRead {
    bool failed = false;    // the read call itself failed
    bool gotBytes = false;  // anything arrived
    bool valid = false;     // its last byte completed a valid frame
  };

  // One read in the protocol's sense: bytes until a frame ends (valid or
  // not), the pedal falls silent, or twice the `expected` reply's bytes came
  // without a frame's end.
  ReplyRead ReadReply(std::chrono::milliseconds firstByte, std::size_t expected);
  bool ReadChunk(uint8_t requestCommand, uint8_t replyCommand, uint16_t address, std::span<uint8_t> destination);

  ByteStream& link_;
  ReplyParser parser_;
};

}  // namespace kt9
