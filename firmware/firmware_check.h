// The checks a loaded firmware file must pass before the update sends the
// pedal anything: that it holds something to write, and that it is made for
// the pedal's chip. The HEX reader keeps its own tolerant rules (bytes that
// fall in no memory are dropped, a full image draws a message and the load
// goes on); a file those rules would write only in part must not reach the
// pedal, whose old firmware is erased before the new one is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "firmware/firmware_image.h"
#include "firmware/target_device.h"

namespace kt9 {

// True when the image holds code the update writes: in the main program
// (image byte index 0x3000 and above) or in the vector area (up to 0x401).
bool HasCodeToWrite(const FirmwareImage& image);

// The file address of the first data byte of the HEX file at `path` that
// lies outside the target's program memory (its code memory and its
// configuration words), or nothing when every byte lies inside. The file has
// already been loaded, so it is well-formed up to its end-of-file record.
std::optional<uint32_t> FirstAddressOutsideProgramMemory(const std::string& path, const TargetDevice& target);

// Why the update must not write the file it has just loaded, in words for the
// user; nothing when it may.
std::optional<std::string> RefuseFirmwareFile(const std::string& path, const FirmwareImage& image,
                                              const TargetDevice& target);

}  // namespace kt9
