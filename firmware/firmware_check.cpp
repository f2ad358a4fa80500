#include "firmware/firmware_check.h"

#include <cstdio>
#include <fstream>

#include "firmware/hex_record.h"
#include "firmware/update_procedure.h"

namespace kt9 {

namespace {

// Configuration words sit at program-counter addresses; the file holds each
// as a four-byte instruction word at twice that address.
constexpr int64_t kConfigScale = 2;
constexpr int64_t kConfigFileBytesPerByte = 2;

bool InsideProgramMemory(int64_t first, int64_t end, const TargetDevice& target) {
  if (end <= int64_t{target.codeSize}) return true;
  const int64_t configAddress = target.altConfigAddress != 0 ? target.altConfigAddress : target.configAddress;
  const int64_t base = configAddress * kConfigScale;
  const int64_t span = kConfigFileBytesPerByte * int64_t{target.configSize};
  return first >= base && end <= base + span;
}

}  // namespace

bool HasCodeToWrite(const FirmwareImage& image) {
  for (std::size_t i = 0; i < image.codeUsed.size(); ++i) {
    if (i <= kVectorSegmentLast || i >= kMainSegmentFloor) {
      if (image.codeUsed[i]) return true;
    } else {
      i = kMainSegmentFloor - 1;  // the bootloader's own code in between is never written
    }
  }
  return false;
}

std::optional<uint32_t> FirstAddressOutsideProgramMemory(const std::string& path, const TargetDevice& target) {
  std::ifstream in(path, std::ios::binary);
  uint32_t upper = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::optional<HexRecord> record = ParseHexRecord(line);
    if (!record || record->type == kHexEndOfFile) break;
    if (record->type == kHexExtendedLinearAddress && record->count >= 2) {
      upper = static_cast<uint32_t>(record->data[0] << 8 | record->data[1]);
    } else if (record->type == kHexData && record->count > 0) {
      const int64_t first = int64_t{upper} * 0x10000 + record->address;
      if (!InsideProgramMemory(first, first + record->count, target)) {
        // The first byte outside: the record may start inside and run out.
        const int64_t outside = first < int64_t{target.codeSize} ? int64_t{target.codeSize} : first;
        return static_cast<uint32_t>(outside);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> RefuseFirmwareFile(const std::string& path, const FirmwareImage& image,
                                              const TargetDevice& target) {
  if (const std::optional<uint32_t> outside = FirstAddressOutsideProgramMemory(path, target)) {
    char address[16];
    std::snprintf(address, sizeof address, "0x%X", static_cast<unsigned>(*outside));
    return "The file " + path + " holds data at address " + address +
           ", outside the KT-9's program memory: it is firmware for another device. Nothing was sent to the KT-9.";
  }
  if (!HasCodeToWrite(image)) {
    return "The file " + path +
           " holds nothing to write: no code for the main program and none for the vector area. Nothing was "
           "sent to the KT-9.";
  }
  return std::nullopt;
}

}  // namespace kt9
