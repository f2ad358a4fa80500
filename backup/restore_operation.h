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
  // A selected record the pedal already holds byte for byte as the file has
  // it is neither written nor read back: the pedal ends the same, without
  // the record's storing (or the system record's pause). Without a safety
  // backup the selected records are read for the comparison all the same: a
  // read costs the pedal nothing, a write a store. True writes every selected
  // record anyway, for an owner who suspects one that reads back right.
  bool writeMatching = false;
};

// Runs one restore on a link of its own, opened from `link`. The file is
// chosen through the ui's open prompt and becomes `lastBackupPath`. A file
// that cannot be read, is not a KT-9 Backup file, was cut short (no closing
// root tag, fewer than 99 patches) or holds more patches than the pedal's 99
// slots is refused before anything is written. The pedal is backed up first;
// only the records that differ from the pedal's are written (see
// RestoreOptions), every record written is read back and compared byte for
// byte, and only a restore whose records all came back the same completes.
OperationOutcome RunRestore(OperationUi& ui, const LinkOptions& link, std::string& lastBackupPath,
                            const RestoreOptions& options = {});

}  // namespace kt9
