// The frame of the pedal's normal-mode protocol, both ways: 0x02, command,
// address (high byte first), length (high byte first), payload (only in
// frames that carry data), checksum (high byte first), 0x03. The request
// class builds its requests with it, and the reply parser and the trace
// read replies by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

}  // namespace kt9
