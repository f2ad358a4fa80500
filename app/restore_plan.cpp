#include "app/restore_plan.h"

#include <algorithm>

#include "records/field_diff.h"
#include "records/field_walk.h"

namespace kt9 {

namespace {

std::string NameOf(const std::vector<Record>& patches, std::size_t slot) {
  if (slot >= patches.size()) return {};
  return PrintableText(ReadText(patches[slot], kPatchNameOffset, kPatchNameSize));
}

bool Contains(const std::vector<int>& slots, int slot) {
  return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

}  // namespace

std::string RowTitle(int slot) {
  return slot == kSystemRow ? std::string("System settings") : "Patch " + std::to_string(slot + 1);
}

RestorePlan MakeRestorePlan(const RestorePlanInput& input, const std::string& source,
                            const std::optional<std::vector<int>>& only, bool everything) {
  RestorePlan plan;
  plan.source = source;
  plan.fileLayout = input.fileLayout;
  plan.pedalLayout = input.pedal.layout;
  plan.losses = input.losses;
  // Compared as `kt9 diff` compares: value by value, in the pedal's layout.
  const BackupDiff diff = DiffBackups(input.pedal, input.file);
  PlanRow system;
  system.changes = diff.system.size();
  plan.rows.push_back(system);
  const std::size_t slots = std::min<std::size_t>(input.file.patches.size(), kPatchSlots);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    PlanRow row;
    row.slot = static_cast<int>(slot);
    row.fileName = NameOf(input.file.patches, slot);
    row.pedalName = NameOf(input.pedal.patches, slot);
    plan.rows.push_back(row);
  }
  for (const PatchChanges& patch : diff.patches) {
    if (patch.slot >= slots) continue;
    // A slot the pedal lacks counts as wholly different.
    plan.rows[patch.slot + 1].changes = std::max<std::size_t>(patch.changes.size(), 1);
  }
  for (PlanRow& row : plan.rows) {
    const bool asked = !only || (row.slot != kSystemRow && Contains(*only, row.slot));
    row.ticked = asked && (everything || row.changes > 0);
  }
  return plan;
}

RestoreSelection RestorePlan::Ticked() const {
  RestoreSelection selection;
  selection.system = false;
  for (const PlanRow& row : rows) {
    if (!row.ticked) continue;
    if (row.slot == kSystemRow) {
      selection.system = true;
    } else {
      selection.patchSlots.push_back(row.slot);
    }
  }
  return selection;
}

void RestorePlan::SetTicked(int slot, bool ticked) {
  for (PlanRow& row : rows) {
    if (row.slot == slot) row.ticked = ticked;
  }
}

const PlanRow* RestorePlan::Row(int slot) const {
  for (const PlanRow& row : rows) {
    if (row.slot == slot) return &row;
  }
  return nullptr;
}

std::vector<std::string> RestoreResultLines(const RestorePlan& plan, const RestoreReport& report) {
  std::vector<std::string> lines;
  for (const PlanRow& row : plan.rows) {
    if (!row.ticked) continue;
    const bool system = row.slot == kSystemRow;
    const bool written = system ? report.systemWritten : Contains(report.written, row.slot);
    const bool verified = system ? report.systemVerified : Contains(report.verified, row.slot);
    std::string line = RowTitle(row.slot);
    if (!system) line += " \"" + row.fileName + "\"";
    line += !written ? ": not written" : verified ? ": written and verified" : ": written, but does not read back as written";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace kt9
