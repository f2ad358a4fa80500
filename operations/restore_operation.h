// The restore: writes the system record and the patch records of a KT-9
// Backup file into the pedal, converted to the pedal's layout when the file
// was made from the other firmware generation.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_reader.h"
#include "records/patch_selection.h"
#include "common/operation_outcome.h"
#include "common/operation_ui.h"
#include "link/communicator.h"

namespace kt9 {

// What a restore is about to do, for a front end that shows the owner a plan
// before anything is written: the file's records in the pedal's layout,
// what the pedal holds now, and what the conversion leaves out.
struct RestorePlanInput {
  const BackupContents& file;
  const BackupContents& pedal;
  RecordLayout fileLayout;
  const std::vector<std::string>& losses;
};

// What became of the records a restore was to write: those the pedal stored,
// and of those, the ones that read back as written.
struct RestoreReport {
  bool systemWritten = false;
  bool systemVerified = false;
  std::vector<int> written;   // patch slots, ascending
  std::vector<int> verified;  // patch slots, ascending
};

struct RestoreOptions {
  RestoreSelection selection = RestoreSelection::Everything();
  // Before the first write, what the pedal holds is saved in the user's data
  // folder (see safety_store.h); a restore that cannot make it writes
  // nothing.
  bool safetyBackup = true;
  // When set, the pedal is read first (for the safety backup) and this is
  // asked which records to write; its answer replaces `selection` and is
  // written exactly, matching records included (the owner ticked them).
  // Nothing means the owner declined: nothing is stored or written and the
  // restore ends as Cancelled.
  std::function<std::optional<RestoreSelection>(const RestorePlanInput&)> choose;
  // Filled, when given, with what was written and verified.
  RestoreReport* report = nullptr;
  // Without a plan, a selected record the pedal already holds byte for byte
  // as the file has it is neither written nor read back: the pedal ends the
  // same, without the record's storing (or the system record's pause).
  // Without a safety backup the selected records are read for the
  // comparison all the same: a read costs the pedal nothing, a write a
  // store. True writes every selected record anyway, for an owner who
  // suspects one that reads back right.
  bool writeMatching = false;
};

// Runs one restore over `link`, an open stream to the pedal. The file is
// chosen through the ui's open prompt and becomes `lastBackupPath`. A file
// that cannot be read, is not a KT-9 Backup file, was cut short (no closing
// root tag, fewer than 99 patches), holds more patches than the pedal's 99
// slots or has a patch that lacks fields every backup holds is refused
// before anything is written. The pedal is backed up first; only the records
// that differ from the pedal's are written (see RestoreOptions), every
// record written is read back and compared byte for byte, and only a restore
// whose records all came back the same completes. A read-back the pedal did
// not answer is told apart from one that came back different (NotReadBack,
// VerificationFailed). Every failure's message ends with what to do next.
OperationOutcome RunRestore(ByteStream& link, OperationUi& ui, std::string& lastBackupPath,
                            const RestoreOptions& options = {});

// The same on a port of its own, opened from `link` ("Device not found" when
// it cannot be).
OperationOutcome RunRestore(OperationUi& ui, const LinkOptions& link, std::string& lastBackupPath,
                            const RestoreOptions& options = {});

}  // namespace kt9
