#include "protocol/trace_decode.h"

#include "link/link_trace.h"

#include <cstdio>
#include <span>

#include "protocol/bootloader_frame.h"
#include "protocol/device_requests.h"

namespace kt9 {
namespace {

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string NormalCommandName(uint8_t command) {
  switch (command) {
    case CMD_STATUS:
      return "STATUS";
    case CMD_READ:
      return "READ";
    case CMD_WRITE:
      return "WRITE";
    case REPLY_STATUS:
      return "REPLY_STATUS";
    case REPLY_READ:
      return "REPLY_READ";
    default:
      return "command " + std::to_string(command);
  }
}

std::string BootCommandName(uint8_t command) {
  switch (command) {
    case BL_RESTART:
      return "RESTART";
    case BL_GET_VERSION:
      return "GET_VERSION";
    case BL_READ_BLOCK:
      return "READ_BLOCK";
    case BL_WRITE_BLOCK:
      return "WRITE_BLOCK";
    case BL_ERASE_PAGES:
      return "ERASE_PAGES";
    case BL_VERIFY_OK:
      return "VERIFY_OK";
    default:
      return "command " + std::to_string(command);
  }
}

std::string CountNote(std::size_t count, std::size_t expected) {
  if (count < expected) {
    return "cut short (" + std::to_string(count) + " of " + std::to_string(expected) + " bytes)";
  }
  return "ok, then " + std::to_string(count - expected) + " more bytes";
}

// 0x02, command, address and length high byte first, payload, CRC, 0x03. A
// read request and a status poll carry no payload although their length is
// not 0; a frame as long as the overhead is taken as one without.
std::string DecodeNormal(const uint8_t* data, std::size_t count) {
  if (count < 6) return "frame start, cut short (" + std::to_string(count) + " bytes)";
  const uint8_t command = data[1];
  const uint16_t address = static_cast<uint16_t>(data[2] << 8 | data[3]);
  const uint16_t length = static_cast<uint16_t>(data[4] << 8 | data[5]);
  std::string text = NormalCommandName(command) + " " + Hex(address, 4) + " len " + std::to_string(length) + " ";
  const bool carries = count != kFrameOverhead;
  const std::size_t expected = kFrameOverhead + (carries ? length : 0);
  if (count != expected) return text + CountNote(count, expected);
  const uint16_t crc = FrameChecksum(std::span<const uint8_t>(data + 1, expected - 4));
  const uint16_t sent = static_cast<uint16_t>(data[expected - 3] << 8 | data[expected - 2]);
  if (crc != sent) return text + "bad checksum";
  if (data[expected - 1] != kFrameEnd) return text + "bad end byte";
  text += "ok";
  if (command == REPLY_STATUS && carries && length == 1) text += " busy " + std::to_string(data[6]);
  return text;
}

std::string DecodeBoot(const uint8_t* data, std::size_t count) {
  if (count < kShortestBootFrame) return "boot frame, cut short (" + std::to_string(count) + " bytes)";
  const bool request = data[4] == kBootRequestMark;
  const uint8_t command = data[kBootCommandOffset];
  std::string text = request ? "boot " : "boot reply ";
  text += BootCommandName(command);
  // Read, write and erase carry one count byte, then the 24-bit address.
  const bool addressed = command == BL_READ_BLOCK || command == BL_WRITE_BLOCK || command == BL_ERASE_PAGES;
  if (addressed && count >= kBootParameterOffset + 8 + 2) {
    text += ' ';
    text += Hex(DecodeAddressNibbles(data + kBootParameterOffset + 2), 6);
  }
  const std::vector<uint8_t> frame(data, data + count);
  return text + (IsValidBootFrame(frame, request ? kBootRequestMark : kBootReplyMark) ? " ok" : " bad frame");
}

}  // namespace

std::string DecodeFrame(const uint8_t* data, std::size_t count) {
  if (count == 0) return {};
  if (data[0] == kFrameStart) return DecodeNormal(data, count);
  if (data[0] == kBootFrameStart && count >= 5 && data[1] == kBootFrameHeader[0]) return DecodeBoot(data, count);
  return {};
}

void RegisterTraceDecoding() { SetTraceDecoder(&DecodeFrame); }

}  // namespace kt9
