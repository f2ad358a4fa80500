// The ways out that the failures of the backup, the restore and the update
// end with, where they are the same for every job: the last line of a
// failure's message says what to do next.
#pragma once

#include <string>

namespace kt9 {

// A pedal that stopped answering: the cable first, then whether the port is
// there at all. The job's own next step follows after "; then ...".
inline constexpr const char* kPedalGoneStep = "Check the USB cable, then run kt9 ports to see that the KT-9 is found";

// A read that failed with the pedal's state unknown: once more, and if that
// fails too, the cable and the port. `job` is "backup" or "restore".
inline std::string RetryThenCheckCable(const std::string& job) {
  return "Run the " + job + " again; if it fails the same way, check the USB cable, then run kt9 ports to see that "
         "the KT-9 is found.";
}

}  // namespace kt9
