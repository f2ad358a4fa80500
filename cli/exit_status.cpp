#include "cli/commands.h"

namespace kt9::cli {

// Every failure of an operation exits with 1 for now; the kinds are there to
// tell them apart.
int ExitStatus(const OperationOutcome& outcome) { return outcome.Completed() ? kExitOk : kExitFailure; }

}  // namespace kt9::cli
