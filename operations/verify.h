// Verify: whether the pedal's bootloader answers, with its versions, before
// an update may start. The result is typed; the status line the update page
// and kt9 boot-info show is made from it, and nothing decides on that text.
#pragma once

#include <string>

#include "protocol/bootloader.h"

namespace kt9 {

inline constexpr const char* kNotInProgrammingMode = "ERROR: NORVANE KT-9 NOT IN PROGRAMMING MODE!";
inline constexpr const char* kNoResponse = "ERROR: NO RESPONSE!";
inline constexpr const char* kCommunicationClosed = "Error: Communication is closed";

// What a Verify found at the other end of the link.
enum class FoundMode {
  kProgramming,     // the bootloader answered with its versions
  kNotProgramming,  // the version query was answered with bootloader version 0.0
  kNormal,          // no bootloader, but the pedal answered a normal-mode read
  kSilent,          // nothing answered
};

struct VerifyResult {
  FoundMode mode = FoundMode::kSilent;
  BootVersion versions;  // as answered; meaningful in programming mode
  // Only a bootloader in programming mode may be updated.
  bool Found() const { return mode == FoundMode::kProgramming; }
};

// One version query on an open link. When nothing answers it, one
// normal-mode read tells a pedal started normally from one that does not
// answer at all.
VerifyResult RunVerify(ByteStream& link);

// The status line: "OK - BL V1.2, FW V2.3" or one of the error texts above.
std::string VerifyStatusText(const VerifyResult& result);

}  // namespace kt9
