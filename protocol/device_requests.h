// The pedal's normal-mode request protocol: framed requests with a CRC-16,
// answered by one framed reply each, to read and write blocks of the pedal's
// 16-bit address space and to poll its busy status after a write.
// The frames themselves are protocol/device_frame.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/byte_stream.h"
#include "protocol/device_frame.h"
#include "protocol/reply_parser.h"

namespace kt9 {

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

  // Reads the system record from its place in the pedal's memory, or the
  // part of it from `offset` on (the record's size is the destination's).
  bool ReadSystemRecord(std::span<uint8_t> record, std::size_t offset = 0);

  // Reads the record of patch slot `slot` (0 to 98); false for a slot the
  // pedal does not have.
  bool ReadPatchRecord(int slot, std::span<uint8_t> record);

  // A record by the slot the restore and the backup name it with:
  // kSystemSlot for the system record, else the patch slot.
  static constexpr int kSystemSlot = -1;
  bool ReadRecord(int slot, std::span<uint8_t> record) {
    return slot == kSystemSlot ? ReadSystemRecord(record) : ReadPatchRecord(slot, record);
  }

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
