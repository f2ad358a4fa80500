#include "protocol/device_requests.h"

#include <algorithm>
#include <array>
#include <thread>

#include "protocol/memory_map.h"

namespace kt9 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kReadsPerChunk = 3;
constexpr int kPatchAckReads = 20;

// A record fits its place when it does not reach into the next one: the
// system record ends before the patch area, a patch within its slot.
bool FitsSystemArea(std::size_t size) { return size > 0 && size <= kSystemAreaSize; }
bool FitsPatchSlot(std::size_t size) { return size > 0 && size <= kPatchSlotStride; }

void Pause(milliseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

// A reply may be read in several tries (pieces, another frame first). Together
// they wait the reply time-out once for the reply to begin; a try after that
// still waits the inter-byte time-out, the gap a reply cut short may leave.
class ReplyWaits {
 public:
  ReplyWaits(const LinkOptions& options, std::size_t expectedBytes)
      : options_(options), wait_(FirstByteWait(options, expectedBytes)) {}

  milliseconds Next() {
    const Clock::time_point now = Clock::now();
    if (!started_) {
      started_ = true;
      deadline_ = now + wait_;
      return wait_;
    }
    return std::max(std::chrono::ceil<milliseconds>(deadline_ - now), options_.timeouts.interByte);
  }

 private:
  const LinkOptions& options_;
  milliseconds wait_;
  bool started_ = false;
  Clock::time_point deadline_{};  // set by the first read
};

}  // namespace

bool DeviceRequests::SendRequest(uint8_t command, uint16_t address, uint16_t length, std::span<const uint8_t> payload) {
  if (!payload.empty() && payload.size() < length) return false;
  const std::vector<uint8_t> frame = BuildFrame(command, address, length, payload);
  return link_.WriteBytes(frame.data(), frame.size());
}

DeviceRequests::ReplyRead DeviceRequests::ReadReply(milliseconds firstByte, std::size_t expected) {
  ReplyRead result;
  std::vector<uint8_t> bytes;
  milliseconds wait = firstByte;
  // Room for the reply twice over, then the read counts as a miss: a pedal
  // that chatters without end cannot hold a read forever.
  const std::size_t budget = 2 * expected + kFrameOverhead;
  for (std::size_t taken = 0; taken < budget;) {
    // The expected frame, or inside a frame no more than can still end it:
    // the read returns as soon as the frame is whole and takes nothing of
    // what follows it.
    const std::size_t need = parser_.State() == ReplyState::kIdle ? expected : parser_.BytesToFrameEnd();
    const std::size_t want = std::min(need, budget - taken);
    if (!link_.ReadBytes(want, bytes, wait)) {
      result.failed = true;
      return result;
    }
    taken += bytes.size();
    bool ended = false;
    for (uint8_t byte : bytes) {
      ended = parser_.State() == ReplyState::kEnd;
      result.valid = parser_.ParseReplyByte(byte);
      result.gotBytes = true;
    }
    if (ended || bytes.size() < want) return result;  // the frame's end, or silence
    // The reply has begun: the rest follows within the inter-byte time-out.
    wait = link_.Options().timeouts.interByte;
  }
  return result;
}

bool DeviceRequests::ReadChunk(uint8_t requestCommand, uint8_t replyCommand, uint16_t address,
                               std::span<uint8_t> destination) {
  const auto length = static_cast<uint16_t>(destination.size());
  const std::size_t expected = destination.size() + kFrameOverhead;
  // The pedal's answer is what counts; a failed write shows up as silence.
  SendRequest(requestCommand, address, length);
  Pause(link_.Options().pacing.afterRequest);
  ReplyWaits waits(link_.Options(), expected);
  for (int attempt = 0; attempt < kReadsPerChunk; ++attempt) {
    const ReplyRead read = ReadReply(waits.Next(), expected);
    if (read.failed) return false;
    if (!read.valid || parser_.Command() != replyCommand) continue;
    if (parser_.Address() != address) return false;
    // A reply that does not carry the chunk cannot supply it.
    if (parser_.Payload().size() != length) continue;
    std::copy(parser_.Payload().begin(), parser_.Payload().end(), destination.begin());
    return true;
  }
  return false;
}

bool DeviceRequests::ReadBlock(uint8_t requestCommand, uint8_t replyCommand, uint16_t address,
                               std::span<uint8_t> destination) {
  while (!destination.empty()) {
    const std::size_t chunk = std::min(destination.size(), kMaxReadChunk);
    if (!ReadChunk(requestCommand, replyCommand, address, destination.first(chunk))) return false;
    address = static_cast<uint16_t>(address + chunk);
    destination = destination.subspan(chunk);
  }
  return true;
}

std::optional<uint16_t> DeviceRequests::ReadVersionWord() {
  std::array<uint8_t, kVersionSize> word{};
  if (!ReadBlock(CMD_READ, REPLY_READ, kVersionAddress, word)) return std::nullopt;
  return static_cast<uint16_t>(word[0] | word[1] << 8);
}

std::optional<uint8_t> DeviceRequests::ReadStatus() {
  uint8_t status = 0;
  if (!ReadBlock(CMD_STATUS, REPLY_STATUS, 0, std::span<uint8_t>(&status, 1))) return std::nullopt;
  return status;
}

WriteOutcome DeviceRequests::WriteSystemRecord(std::span<const uint8_t> record) {
  if (!FitsSystemArea(record.size())) return WriteOutcome::kRefused;
  SendRequest(CMD_WRITE, kSystemAddress, static_cast<uint16_t>(record.size()), record);
  Pause(link_.Options().pacing.afterRequest);
  const ReplyRead read = ReadReply(FirstByteWait(link_.Options(), kFrameOverhead), kFrameOverhead);
  // The pedal may store the system record without a word: silence is fine,
  // garbage is not.
  if (read.failed || (read.gotBytes && !read.valid)) return WriteOutcome::kNotAcknowledged;
  const BusyWait busy = PollUntilReady();
  if (busy == BusyWait::kStillBusy) return WriteOutcome::kStillBusy;
  // Silence to the write and to the poll is no acknowledgement: nobody is
  // there to have stored anything.
  if (busy == BusyWait::kNoAnswer && !read.gotBytes) return WriteOutcome::kNotAcknowledged;
  // The first programs for the pedal left it half a second after storing its
  // system settings, which change how the whole pedal works, before the
  // next write; kept, as nothing says the pedal does without it.
  Pause(link_.Options().pacing.afterSystemWrite);
  return WriteOutcome::kStored;
}

WriteOutcome DeviceRequests::WritePatchRecord(std::span<const uint8_t> record, uint16_t patchNumber) {
  const std::optional<uint16_t> address = PatchAddress(patchNumber);
  if (!address || !FitsPatchSlot(record.size())) return WriteOutcome::kRefused;
  SendRequest(CMD_WRITE, *address, static_cast<uint16_t>(record.size()), record);
  ReplyWaits waits(link_.Options(), kFrameOverhead);
  for (int attempt = 0; attempt < kPatchAckReads; ++attempt) {
    const ReplyRead read = ReadReply(waits.Next(), kFrameOverhead);
    if (read.failed) return WriteOutcome::kNotAcknowledged;
    if (!read.gotBytes) {
      Pause(link_.Options().pacing.betweenEmptyAcks);
      continue;
    }
    if (read.valid) return WaitWhileBusy();
  }
  return WriteOutcome::kNotAcknowledged;
}

WriteOutcome DeviceRequests::WaitWhileBusy() {
  // A poll that fails, or a status that is neither busy nor ready, ends the
  // wait: the write has been acknowledged and the pedal has its data.
  return PollUntilReady() == BusyWait::kStillBusy ? WriteOutcome::kStillBusy : WriteOutcome::kStored;
}

DeviceRequests::BusyWait DeviceRequests::PollUntilReady() {
  const RequestPacing& pacing = link_.Options().pacing;
  const auto deadline = Clock::now() + pacing.busyLimit;
  for (;;) {
    // Polls go out `betweenBusyPolls` apart, the exchange itself included.
    const auto polled = Clock::now();
    const std::optional<uint8_t> status = ReadStatus();
    if (!status) return BusyWait::kNoAnswer;
    if (*status != 1) return BusyWait::kReady;
    if (Clock::now() >= deadline) return BusyWait::kStillBusy;
    std::this_thread::sleep_until(polled + pacing.betweenBusyPolls);
  }
}

bool DeviceRequests::ReadSystemRecord(std::span<uint8_t> record, std::size_t offset) {
  if (offset + record.size() > kSystemAreaSize) return false;
  return ReadBlock(CMD_READ, REPLY_READ, static_cast<uint16_t>(kSystemAddress + offset), record);
}

bool DeviceRequests::ReadPatchRecord(int slot, std::span<uint8_t> record) {
  const std::optional<uint16_t> address = PatchAddress(slot);
  return address && record.size() <= kPatchSlotStride && ReadBlock(CMD_READ, REPLY_READ, *address, record);
}

}  // namespace kt9
