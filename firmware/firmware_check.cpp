#include "firmware/firmware_check.h"

#include <cstdio>

#include "firmware/flash_layout.h"

namespace kt9 {

namespace {

std::string HexAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(address));
  return text;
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

std::optional<std::string> RefuseFirmwareFile(const std::string& path, const HexLoadResult& loaded,
                                              const FirmwareImage& image) {
  if (loaded.firstForeignAddress) {
    return "The file " + path + " holds data at address " + HexAddress(*loaded.firstForeignAddress) +
           ", outside the KT-9's program memory: it is firmware for another device. Nothing was sent to the KT-9.";
  }
  if (loaded.overlap) {
    return "The file " + path + " gives address " + HexAddress(loaded.overlap->address) +
           " two different values, on line " + std::to_string(loaded.overlap->firstLine) + " and on line " +
           std::to_string(loaded.overlap->secondLine) +
           ": it is not one firmware image (records pasted together?). Nothing was sent to the KT-9.";
  }
  if (!HasCodeToWrite(image)) {
    return "The file " + path +
           " holds nothing to write: no code for the main program and none for the vector area. Nothing was "
           "sent to the KT-9.";
  }
  return std::nullopt;
}

}  // namespace kt9
