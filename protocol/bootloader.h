// The PC side of the pedal's bootloader protocol, spoken over the shared
// Communicator while the pedal is in programming mode (switched on with its
// 'A' foot switch held down). Each operation is one exchange, repeated where
// the protocol allows; none shows a message, the callers do.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/bootloader_frame.h"
#include "link/byte_stream.h"

namespace kt9 {

// Attempts of the repeatable exchanges (read, write, erase, VerifyOK).
inline constexpr int kBootAttempts = 3;
// The most bytes one reply read takes: twice the longest reply.
inline constexpr std::size_t kReplyReadSize = 1056;

struct BootVersion {
  uint8_t bootloaderMajor = 0;
  uint8_t bootloaderMinor = 0;
  uint8_t firmwareMajor = 0;
  uint8_t firmwareMinor = 0;

  // A bootloader version of 0.0 means the pedal is not in programming mode.
  bool InProgrammingMode() const { return bootloaderMajor != 0 || bootloaderMinor != 0; }
};

using FlashBlock = std::array<uint8_t, kBlockBytes>;  // one block in image form

// One reply frame from the bootloader. Every byte inside a frame is below
// 0x80, so the first byte of 0x80 or above after the start byte 0xF0 ends it
// (whatever its value: the end byte is not examined); a frame whose end byte
// is below 0x80 ends once it has the length replies of its command have.
// Bytes before the start byte are dropped, and so is anything after a frame
// that ended before the `expected` reply length. The read waits up to
// `firstByte` for the reply to begin; a reply cut short ends on the
// inter-byte time-out with what came. Nothing when the read itself fails.
std::optional<std::vector<uint8_t>> ReadBootReply(ByteStream& link, std::size_t expected,
                                                  std::chrono::milliseconds firstByte);

// One exchange, up to `attempts` times: drain stale input, write the request,
// read one reply. An attempt fails when the read fails, the reply fails the
// frame checks, or it is shorter than `fullReplyLength` (nothing is taken
// from beyond the bytes received). The first reply that passes ends the
// exchange and is returned whatever command it repeats; the caller judges it.
// `firstByte`: how long the bootloader may take to begin its answer.
std::optional<std::vector<uint8_t>> ExchangeFrame(ByteStream& link, uint8_t command,
                                                  const std::vector<uint8_t>& parameters,
                                                  std::size_t fullReplyLength, int attempts,
                                                  std::chrono::milliseconds firstByte);

// One attempt, never repeated: one lost reply is a failure.
std::optional<BootVersion> QueryBootVersion(ByteStream& link);
// One version query after a failed exchange: true when any valid reply comes
// back, whatever command it repeats (a late answer to the request that
// failed shows the bootloader is there as well as its version does). Tells a
// pedal that refused something from one that is gone.
bool BootloaderAnswers(ByteStream& link);
// The block at a program-counter address, as stored (256 image bytes).
std::optional<FlashBlock> ReadFlashBlock(ByteStream& link, uint32_t address);
bool WriteFlashBlock(ByteStream& link, uint32_t address, const FlashBlock& block);
// The answer comes once the pages are erased: the wait for it grows with
// the page count.
bool EraseFlashPages(ByteStream& link, uint8_t pageCount, uint32_t address);
// False only when a valid reply repeats another command: a bootloader that
// stays silent after VerifyOK has accepted it.
bool SendVerifyOK(ByteStream& link);
// Nothing is read: the pedal restarts without answering.
void SendRestart(ByteStream& link);

}  // namespace kt9
