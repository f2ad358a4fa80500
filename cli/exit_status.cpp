#include "cli/commands.h"

namespace kt9::cli {

// Scripts tell a missing pedal, a failed read-back and a pedal in the other
// mode apart from other failures; everything else that went wrong is 1.
int ExitStatus(const OperationOutcome& outcome) {
  switch (outcome.error) {
    case OperationError::None:
      return kExitOk;
    case OperationError::NoDevice:
      return kExitNoDevice;
    case OperationError::VerificationFailed:
      return kExitVerification;
    // Nothing was found to differ: a read-back the pedal did not answer is
    // no failed verification.
    case OperationError::NotReadBack:
      return kExitFailure;
    case OperationError::WrongMode:
      return kExitWrongMode;
    case OperationError::Stopped:
      return kExitInterrupted;
    default:
      return kExitFailure;
  }
}

}  // namespace kt9::cli
