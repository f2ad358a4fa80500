// The HEX reader on any text, for the pedal's chip and for a chip of each
// other family the reader knows, with data memory, so every placement rule
// runs. Firmware files come from anywhere the user picks.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/hex_reader.h"
#include "fuzz/require.h"

namespace {

using kt9::fuzz::Require;

std::vector<kt9::TargetDevice> Targets() {
  kt9::TargetDevice pedal;
  kt9::BuildTargetDevice(pedal);
  kt9::TargetDevice dsp = pedal;  // 16-bit core with data memory
  dsp.deviceName = "30F4013";
  dsp.dataAddress = 0x7FFC00;
  dsp.dataSize = 1024;
  return {
      pedal,
      dsp,
      {"16F1823", 0x1000, 0x8007, 0, 256, 0xF000, 16, {}},
      {"18F4550", 0x8000, 0x300000, 0, 256, 0xF00000, 14, {}},
      {"24XX256", 0, 0, 0, 0x8000, 0, 0, {}},
      {"unknown", 0x1000, 0x2000, 0, 256, 0x3000, 4, {}},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<kt9::TargetDevice> targets = Targets();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const kt9::TargetDevice& target : targets) {
    std::istringstream in(text);
    kt9::FirmwareImage image;
    const kt9::HexLoadResult result = kt9::LoadHexStream(image, in, target);
    Require(result.loaded == result.failure.empty(), "a load fails with a reason and succeeds without one");
    Require(result.checksumLine.empty() || result.failure == "Error in checksum...",
            "the checksum line comes only with a checksum failure");
    Require(image.codeUsed.size() == image.codeBytes.size(), "every code byte has its used mark");
    Require(image.codeBytes.size() <= std::size_t{target.codeSize} + 255,
            "the code image grows past its memory by one record at most");
    Require(!result.overlap || result.overlap->firstLine < result.overlap->secondLine,
            "an address given twice names the earlier line first");
    if (result.loaded) {
      Require(image.configBytes.size() == target.configSize, "a loaded image keeps exactly the configuration size");
      Require(image.configMask.size() == image.configBytes.size(), "every configuration byte has its mask");
    }
  }
  return 0;
}
