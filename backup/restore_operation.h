// The restore: writes the system record and the patch records of a KT-9
// Backup file into the pedal, converted to the pedal's layout when the file
// was made from the other firmware generation.
#pragma once

#include <string>

#include "common/operation_outcome.h"
#include "backup/patch_selection.h"
#include "common/operation_ui.h"
#include "link/communicator.h"

namespace kt9 {

struct RestoreOptions {
  RestoreSelection selection = RestoreSelection::Everything();
  // Before the first write, what the pedal holds is saved in the user's data
  // folder (see safety_store.h); a restore that cannot make it writes
  // nothing.
  bool safetyBackup = true;
};

// Runs one restore on a link of its own, opened from `link`. The file is
// chosen through the ui's open prompt and becomes `lastBackupPath`. A file
// that cannot be read, is not a KT-9 Backup file, was cut short (no closing
// root tag, fewer than 99 patches), holds more patches than the pedal's 99
// slots or has a patch that lacks fields every backup holds is refused
// before anything is written. The pedal is backed up first; every record
// written is read back and compared byte for byte, and only a restore whose
// records all came back the same completes. A read-back the pedal did not
// answer is told apart from one that came back different (NotReadBack,
// VerificationFailed). Every failure's message ends with what to do next.
OperationOutcome RunRestore(OperationUi& ui, const LinkOptions& link, std::string& lastBackupPath,
                            const RestoreOptions& options = {});

}  // namespace kt9
