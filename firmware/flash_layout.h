// Where the update writes in the pedal's flash, in image byte indices (twice
// the program-counter address): the vector area at the bottom, then the
// bootloader's own code, which is never written, then the main program up to
// the end of code memory.
#pragma once

#include <cstddef>

namespace kt9 {

inline constexpr std::size_t kVectorSegmentLast = 0x401;   // the vector area ends with this byte
inline constexpr std::size_t kMainSegmentFloor = 0x3000;   // the main program starts at or above

}  // namespace kt9
