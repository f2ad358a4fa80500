// The window's restore: the pedal is read first (the safety backup the
// restore makes anyway), the owner sees the plan and ticks what to write,
// and afterwards sees per record what was written and verified.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/restore_plan.h"
#include "operations/restore_operation.h"
#include "common/operation_outcome.h"

class QWidget;

namespace kt9 {

class DeviceJob;
class Prompts;

struct PlannedRestore {
  // The slots the owner asked for (an older version of one patch); nothing:
  // every record that differs is proposed.
  std::optional<std::vector<int>> only;
  // Every record asked for is ticked, not only those that differ.
  bool everything = false;
  // Filled by the restore: the plan as the owner confirmed it, and what
  // became of its records.
  std::optional<RestorePlan> plan;
  RestoreReport report;
};

// On the job's worker thread, with the job's `ui`; the plan is asked on the window's thread.
OperationOutcome RunPlannedRestore(DeviceJob& job, OperationUi& ui, Prompts& prompts, QWidget* parent, const LinkOptions& link,
                                   std::string& lastBackupPath, PlannedRestore& planned);

// On the window's thread, after the job: the result box, when anything was
// to be written.
void ShowPlannedResult(Prompts& prompts, QWidget* parent, const PlannedRestore& planned);

}  // namespace kt9
