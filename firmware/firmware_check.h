// The checks a loaded firmware file must pass before the update sends the
// pedal anything: that it holds something to write, that it is made for the
// pedal's chip, and that it says one thing for every address. The HEX reader
// keeps its own tolerant rules (bytes that fall in no memory are dropped, a
// full image draws a message and the load goes on) and reports what those
// rules passed over; a file they would write only in part, or write as
// whichever record came last, must not reach the pedal, whose old firmware
// is erased before the new one is written.
#pragma once

#include <optional>
#include <string>

#include "firmware/firmware_image.h"
#include "firmware/hex_reader.h"

namespace kt9 {

// True when the image holds code the update writes: in the main program
// (image byte index 0x3000 and above) or in the vector area (up to 0x401).
bool HasCodeToWrite(const FirmwareImage& image);

// Why the update must not write the file at `path`, which has just loaded
// into `image` with the result `loaded`, in words for the user; nothing when
// it may.
std::optional<std::string> RefuseFirmwareFile(const std::string& path, const HexLoadResult& loaded,
                                              const FirmwareImage& image);

}  // namespace kt9
