// Reads an Intel HEX firmware file into a FirmwareImage for a target.
//
// The reader shows nothing: it hands back what it has to say, and the caller
// decides where that goes (a message box, the terminal, a test's assertion).
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"
#include "firmware/target_device.h"

namespace kt9 {

// A message the reader gave, and how many records drew it: a file that
// repeats its configuration words thousands of times says so once.
struct HexWarning {
  std::string text;
  std::size_t count = 1;
};

// Two records that give one address different values: a file cut and pasted
// together, whose flash would depend on which record came last.
struct HexOverlap {
  uint32_t address = 0;    // file address of the first byte given twice
  std::size_t firstLine = 0;   // line numbers, from 1
  std::size_t secondLine = 0;
};

struct HexLoadResult {
  bool loaded = false;  // read up to the end-of-file record
  // Records that were dropped or a configuration table that does not fit the
  // chip: the load went on. In the order they first arose, all before
  // `failure`; each text once.
  std::vector<HexWarning> warnings;
  // The file address of the first byte that lies outside the chip's code
  // memory and configuration words and is not part of an erased instruction
  // word (FF FF FF and any fourth byte): data for another device. Erased
  // words there ask nothing of the chip; tool chains write them to fill the
  // flash up to the configuration words.
  std::optional<uint32_t> firstForeignAddress;
  // The first address two records gave different values.
  std::optional<HexOverlap> overlap;
  // Why the load stopped; empty when it was loaded.
  std::string failure;
  // For a checksum mismatch, the line "%2X %2X\n" (computed, then the file's)
  // that goes to standard output before the failure is shown; else empty.
  std::string checksumLine;

  explicit operator bool() const { return loaded; }
  // The texts to show, one message box each, in order; a warning drawn by
  // several records ends with their count.
  std::vector<std::string> Messages() const;
};

// Replaces the image's content with what the file at `path` holds. After a
// failure the image holds what was placed before the failing line.
HexLoadResult LoadHexFile(FirmwareImage& image, const std::string& path, const TargetDevice& target);

// The same from a stream already open; the image's fileName is left alone.
HexLoadResult LoadHexStream(FirmwareImage& image, std::istream& in, const TargetDevice& target);

}  // namespace kt9
