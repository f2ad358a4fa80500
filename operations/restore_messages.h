// What a restore says: its closing message, the report of a restore that
// stopped or was stopped, the lists of records named in them, and the last
// line of a restore that did not complete (what to do next, true for where
// the pedal and its records stand).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "link/link_options.h"
#include "operations/restore_reports.h"
#include "records/patch_selection.h"

namespace kt9 {

inline constexpr const char* kNothingWritten = "Nothing was written to the KT-9 Device.";
inline constexpr const char* kNotAllWritten = "Failed: Not all data could be written to the KT-9 Device";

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

// Patch numbers as the owner counts them, from 1, runs of three or more
// joined: "1 to 12, 14, 40, 41".
std::string SlotNumbers(const std::vector<int>& slots);

// "patches 1 to 12, 14", "patch 3".
std::string PatchNumbers(const std::vector<int>& slots);

// The items with `separator` between them.
std::string JoinedList(const std::vector<std::string>& items, const char* separator);

// How many records a selection names, the system record counted as one.
std::size_t Records(const RestoreSelection& selection);

// "1 patch", "94 patches".
std::string PatchCount(std::size_t count);

// "The system settings and 99 patches", "11 patches".
std::string WrittenRecords(const RestoreSelection& selection);

// What was written, and what the pedal already held as the file has it:
// "Wrote 5 patches (3, 17, 40, 41, 99); the system settings and the other 94
// patches already matched the file."
std::string WrittenAndMatched(const RestoreSelection& selection, const RestoreSelection& differing,
                              const RestoreSelection& written);

// What a stopped restore left in the pedal, and what to do about it.
std::string StoppedMessage(const WriteReport& count, const RestoreSelection& selection,
                           const std::optional<std::string>& safetyPath);

// Why the writing stopped and where the records stand now. A record the
// pedal took but stayed busy storing is neither written nor not: it is said
// to be not confirmed stored.
std::string DescribeStop(const WriteReport& report, const RestoreSelection& selection, const LinkOptions& options);

// The closing message: the quoted verdict first, then what was checked,
// where the safety backup lies and what the conversion left out; a failure
// ends with what to do next. Of `selection`, the records asked for,
// `differing` are those the pedal did not already hold as the file has them
// and `written` those written.
std::string ClosingMessage(int errors, const ReadBackReport& readBack, const RestoreSelection& selection,
                           const RestoreSelection& differing, const RestoreSelection& written,
                           const std::optional<std::string>& safetyPath, const RestoreContents& contents);

}  // namespace kt9
