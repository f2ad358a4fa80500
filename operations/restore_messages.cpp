#include "operations/restore_messages.h"

#include "common/next_steps.h"

namespace kt9 {

std::string NotReadBackLine(const std::string& records, bool pedalGone, bool allStored) {
  std::string text = std::string("\r\nNot read back (the KT-9 ") +
                     (pedalGone ? "stopped answering" : "did not answer") + "): " + records + ".";
  if (allStored) text += " Every record was stored, but these were not checked against the file.";
  return text;
}

std::string RestoreNextStep(PedalAfterRestore pedal, RestoreAgain again, bool safetyBackup) {
  std::string run = "run the restore again to ";
  switch (again) {
    case RestoreAgain::kFinish:
      run += "finish it";
      break;
    case RestoreAgain::kRewrite:
      run += "write those records once more";
      break;
    case RestoreAgain::kWriteCheck:
      run += "write and check those records once more";
      break;
  }
  if (safetyBackup) run += ", or restore the safety backup to go back to what the KT-9 held before";
  switch (pedal) {
    case PedalAfterRestore::kGone:
      return std::string(kPedalGoneStep) + "; then " + run + ".";
    case PedalAfterRestore::kStuckBusy:
      // A pedal stuck storing takes nothing more until it starts afresh.
      return "Switch the KT-9 off and on again, then " + run + ".";
    case PedalAfterRestore::kAnswering:
      break;
  }
  run[0] = 'R';
  return run + ".";
}

}  // namespace kt9
