// What a run of bytes on the link says, in a few words, for the --trace
// lines: a normal-mode frame or a bootloader frame, decoded as far as it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kt9 {

// "READ 0x0A00 len 1242 ok", "REPLY_STATUS 0x0000 len 1 ok busy 1",
// "boot READ_BLOCK 0x004000 ok", "WRITE 0x1200 len 502 cut short (100 of 511 bytes)";
// empty when the bytes start no frame (nothing, or noise).
std::string DecodeFrame(const uint8_t* data, std::size_t count);

// Makes the link's --trace lines say what each run of bytes decodes to.
void RegisterTraceDecoding();

}  // namespace kt9
