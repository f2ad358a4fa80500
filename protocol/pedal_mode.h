// Which of its two modes a pedal is in, asked only after it has not answered
// the protocol a job expected: a pedal switched on with its 'A' foot switch
// held down runs its bootloader and ignores normal-mode requests, and a pedal
// started normally ignores the bootloader. One request of the other protocol
// tells the two apart from a pedal that is not answering at all.
#pragma once

#include "link/byte_stream.h"

namespace kt9 {

inline constexpr const char* kInProgrammingModeMessage =
    "The KT-9 is in programming mode (all its LEDs flash), where it can only take a firmware update. "
    "Switch it off and on again without holding the 'A' foot switch down, then try again.";
inline constexpr const char* kInNormalModeMessage =
    "The KT-9 is in normal mode, where its firmware cannot be updated. To start programming mode, switch "
    "it off, hold its 'A' foot switch down while switching it on again (all its LEDs then flash), then try "
    "again.";

// One bootloader version query: true when a bootloader in programming mode
// answers it.
bool AnswersAsBootloader(ByteStream& link);

// One normal-mode read of the firmware version word: true when it is
// answered.
bool AnswersInNormalMode(ByteStream& link);

}  // namespace kt9
