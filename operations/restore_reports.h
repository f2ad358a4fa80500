// What the restore's steps found, for its closing messages: the file's
// records as they are written, what became of the writes and of the
// read-back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/backup_contents.h"

namespace kt9 {

// The file's records in the pedal's layout, and what the conversion left out.
struct RestoreContents {
  BackupContents records;
  std::vector<std::string> losses;
  RecordLayout fileLayout = RecordLayout::Legacy;
};

// What became of the selected records.
struct WriteReport {
  enum class Stop { kNone, kLinkGone, kStillBusy };
  int errors = 0;
  bool systemWritten = false;
  std::vector<int> written;     // patch slots written
  std::vector<int> notWritten;  // selected patch slots tried and failed, or never tried
  Stop stop = Stop::kNone;
  int stoppedAt = -1;  // the slot being written when the writing stopped; -1: the system record
  bool userStopped = false;      // the user asked to stop
  std::size_t patchesTried = 0;  // of selection.patchSlots, in order
};

// What the read-back found, by record name.
struct ReadBackReport {
  std::vector<std::string> differing;  // read back, and not as written
  std::vector<std::string> unread;     // the pedal did not answer their reads
  bool pedalGone = false;              // it stopped answering: the rest were named unread without asking

  bool Failed() const { return !differing.empty() || !unread.empty(); }
};

}  // namespace kt9
