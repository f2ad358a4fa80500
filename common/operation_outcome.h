// How a backup, a restore or a firmware update ended. The operation has
// already told the user through the OperationUi; the outcome is for callers
// that act on it (the command line's exit status, a page's state).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/operation_ui.h"

namespace kt9 {

enum class OperationError {
  None,                 // everything done and checked
  Cancelled,            // the user closed a file prompt; nothing was changed
  Stopped,              // the user stopped it between two exchanges; the message says what the pedal holds
  NotReady,             // the update was not verified or has no file; nothing was sent
  NoDevice,             // no pedal port, or one that cannot be opened
  NoAnswer,             // the pedal did not answer a request the operation cannot do without
  WrongMode,            // the pedal answers, but in the other mode (normal mode, programming mode)
  UnsupportedFirmware,  // the pedal runs a firmware whose records this program does not know
  RefusedFile,          // the file is missing, unreadable or not one this program can use
  ReadFailed,           // records or flash could not be read from the pedal
  SaveFailed,           // the backup file could not be written or does not read back
  WriteFailed,          // records or flash could not be written into the pedal
  VerificationFailed,   // what was written does not read back as written
  NotReadBack,          // written and stored, but the pedal did not answer the read-back: not known to differ
};

struct OperationOutcome {
  OperationError error = OperationError::None;
  // The failure in the words the user was shown (for the update, each entry
  // of its failure report), in order. Empty on success and on a cancel.
  std::vector<std::string> messages;
  bool Completed() const { return error == OperationError::None; }
};

// Shows `text` and returns it as the outcome of a failure of kind `error`.
inline OperationOutcome Fail(OperationUi& ui, OperationError error, std::string text) {
  ui.ShowMessage(text);
  return OperationOutcome{error, {std::move(text)}};
}

}  // namespace kt9
