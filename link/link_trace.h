// The --trace dump: every run of bytes sent and received, with a time stamp,
// what it decodes to, and its bytes in hex, to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kt9 {

// One trace entry: "   1.234 <direction> <count>: READ 0xFF00 len 2 ok", then
// the bytes in hex, 32 to an indented line ("         02 0A FF ..."). Seconds
// since the first entry; direction "send", "recv", "fail" or "drop" for the
// input thrown away while opening.
std::string TraceLine(const char* direction, const uint8_t* data, std::size_t count);

// What a run of bytes says: the link knows no protocol, so the protocol layer
// registers its reading of frames (RegisterTraceDecoding in
// protocol/trace_decode.h), which the front ends call once at start. Without
// one, a trace line has the bytes only.
using TraceDecoder = std::string (*)(const uint8_t* data, std::size_t count);
void SetTraceDecoder(TraceDecoder decoder);

void WriteTrace(const char* direction, const uint8_t* data, std::size_t count);

}  // namespace kt9
