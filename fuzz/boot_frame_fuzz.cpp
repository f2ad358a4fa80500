// The bootloader frame checks on any bytes, as one read of a reply hands them
// over. A frame that passes must be exactly the frame the PC side would build
// from its command and parameters, the end byte aside (it is not examined).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/bootloader_frame.h"
#include "fuzz/require.h"

using kt9::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> frame(data, data + size);
  for (uint8_t mark : {kt9::kBootReplyMark, kt9::kBootRequestMark}) {
    if (!kt9::IsValidBootFrame(frame, mark)) continue;
    Require(frame.size() >= kt9::kShortestBootFrame, "a valid frame has the shortest frame's length at least");
    // In a frame of 7 bytes the check byte stands where the command would:
    // it covers nothing and must be 0. No request is answered that way.
    if (frame.size() == kt9::kShortestBootFrame) {
      Require(frame[kt9::kBootCommandOffset] == 0, "a 7-byte frame checks nothing");
      continue;
    }
    const std::vector<uint8_t> parameters(frame.begin() + kt9::kBootParameterOffset, frame.end() - 2);
    std::vector<uint8_t> rebuilt = kt9::BuildBootFrame(mark, frame[kt9::kBootCommandOffset], parameters);
    rebuilt.back() = frame.back();
    Require(rebuilt == frame, "a valid frame is one the PC side builds");
  }
  return 0;
}
