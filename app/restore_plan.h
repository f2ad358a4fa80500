// The plan a restore shows before it writes: for the system settings and
// every patch slot, what the file holds against what the pedal holds now,
// whether they differ, and whether the record is to be written. The records
// that differ are ticked; the owner ticks and unticks from there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/patch_selection.h"
#include "operations/restore_operation.h"

namespace kt9 {

inline constexpr int kSystemRow = -1;  // the slot of the system settings' row

struct PlanRow {
  int slot = kSystemRow;   // 0 to 98, or kSystemRow
  std::string fileName;    // the patch's name in the file ("" for the system row)
  std::string pedalName;   // the patch's name in the pedal now
  std::size_t changes = 0; // values that differ; 0: the record is the same
  bool ticked = false;
};

struct RestorePlan {
  std::string source;  // the file's name as the owner knows it
  RecordLayout fileLayout = RecordLayout::Legacy;
  RecordLayout pedalLayout = RecordLayout::Legacy;
  std::vector<std::string> losses;  // what the conversion leaves out
  std::vector<PlanRow> rows;        // the system settings first, then the slots in order

  // The ticked records, as the restore takes them.
  RestoreSelection Ticked() const;
  void SetTicked(int slot, bool ticked);
  const PlanRow* Row(int slot) const;
};

// `only`: the slots the owner asked for (a patch's older version); ticked
// when they differ, nothing else is. Without it every record that differs
// is ticked; with `everything`, every record asked for, differing or not
// (for an owner who suspects a record that reads back right).
RestorePlan MakeRestorePlan(const RestorePlanInput& input, const std::string& source,
                            const std::optional<std::vector<int>>& only = std::nullopt, bool everything = false);

// What became of each ticked record, one line each:
// `Patch 3 "Lead": written and verified`.
std::vector<std::string> RestoreResultLines(const RestorePlan& plan, const RestoreReport& report);

// "Patch 3" / "System settings": a row as the plan and the result name it.
std::string RowTitle(int slot);

}  // namespace kt9
