// The last line of a restore that did not complete: what to do next, true
// for where the pedal and its records stand.
#pragma once

#include <string>

namespace kt9 {

// A file the restore refused: nothing was written, so another file is the
// way on.
inline constexpr const char* kRefusedFileNextStep = "Restore another backup file instead.";

// Where the pedal stands when the restore gave up.
enum class PedalAfterRestore {
  kAnswering,  // still there: running the restore again is all it takes
  kGone,       // stopped answering altogether
  kStuckBusy,  // answers, but stayed busy storing a record
};

// What running the restore again does for the records concerned.
enum class RestoreAgain {
  kFinish,      // writes what was not written
  kRewrite,     // writes once more what read back different
  kWriteCheck,  // writes and reads back once more what could not be read back
};

// The line of the closing message that names the records whose read-back
// the pedal did not answer (`records`, joined), apart from those that read
// back different: nobody knows whether these differ. `allStored`: every
// write was confirmed stored, so only the check is missing.
std::string NotReadBackLine(const std::string& records, bool pedalGone, bool allStored);

// "Run the restore again to finish it, or restore the safety backup to go
// back to what the KT-9 held before.", led by what the pedal needs first.
// The safety backup is offered only when one was made (its path is named on
// the line before).
std::string RestoreNextStep(PedalAfterRestore pedal, RestoreAgain again, bool safetyBackup);

}  // namespace kt9
