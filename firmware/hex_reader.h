// Reads an Intel HEX firmware file into a FirmwareImage for a target.
//
// The reader shows nothing: it hands back what it has to say, and the caller
// decides where that goes (a message box, the terminal, a test's assertion).
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"
#include "firmware/target_device.h"

namespace kt9 {

struct HexLoadResult {
  bool loaded = false;  // read up to the end-of-file record
  // Records that were dropped or a configuration table that does not fit the
  // chip: the load went on. In the order they arose, all before `failure`.
  std::vector<std::string> warnings;
  // Why the load stopped; empty when it was loaded.
  std::string failure;
  // For a checksum mismatch, the line "%2X %2X\n" (computed, then the file's)
  // that goes to standard output before the failure is shown; else empty.
  std::string checksumLine;

  explicit operator bool() const { return loaded; }
  // The texts to show, one message box each, in order.
  std::vector<std::string> Messages() const;
};

// Replaces the image's content with what the file at `path` holds. After a
// failure the image holds what was placed before the failing line.
HexLoadResult LoadHexFile(FirmwareImage& image, const std::string& path, const TargetDevice& target);

// The same from a stream already open; the image's fileName is left alone.
HexLoadResult LoadHexStream(FirmwareImage& image, std::istream& in, const TargetDevice& target);

}  // namespace kt9
