#include "protocol/device_frame.h"

#include <array>

namespace kt9 {
namespace {

uint8_t High(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
uint8_t Low(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }

// CRC-16/ARC a nibble at a time: the low and the high nibble of
// (crc low byte XOR data byte) each index a table of 16.
constexpr std::array<uint16_t, 16> MakeNibbleTable(int shift) {
  std::array<uint16_t, 16> table{};
  for (uint16_t n = 0; n < 16; ++n) {
    uint16_t crc = static_cast<uint16_t>(n << shift);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
    table[n] = crc;
  }
  return table;
}
constexpr auto kLowNibble = MakeNibbleTable(0);
constexpr auto kHighNibble = MakeNibbleTable(4);

}  // namespace

uint16_t FrameChecksum(std::span<const uint8_t> bytes, uint16_t crc) {
  for (uint8_t byte : bytes) {
    const uint8_t index = static_cast<uint8_t>((crc & 0xFF) ^ byte);
    crc = static_cast<uint16_t>((crc >> 8) ^ kLowNibble[index & 0x0F] ^ kHighNibble[index >> 4]);
  }
  return crc;
}

std::vector<uint8_t> BuildFrame(uint8_t command, uint16_t address, uint16_t length, std::span<const uint8_t> payload) {
  const std::size_t carried = payload.empty() ? 0 : length;
  std::vector<uint8_t> frame;
  frame.reserve(kFrameOverhead + carried);
  for (uint8_t byte : {kFrameStart, command, High(address), Low(address), High(length), Low(length)}) {
    frame.push_back(byte);
  }
  frame.insert(frame.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(carried));
  const uint16_t crc = FrameChecksum(std::span<const uint8_t>(frame).subspan(1));
  frame.push_back(High(crc));
  frame.push_back(Low(crc));
  frame.push_back(kFrameEnd);
  return frame;
}

}  // namespace kt9
