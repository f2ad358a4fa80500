#include "records/field_diff.h"

#include "records/field_walk.h"

namespace kt9 {

namespace {

std::string PatchName(const Record& patch) {
  FieldLocation name{kPatchNameOffset, FieldKind::Text, kPatchNameSize};
  return ValueText(patch, name);
}

}  // namespace

std::vector<FieldChange> DiffRecords(const RecordType& type, RecordLayout layout, std::span<const uint8_t> a,
                                     std::span<const uint8_t> b) {
  std::vector<FieldChange> changes;
  ForEachFileValue(type, layout, [&](const FieldPath& path, const FieldLocation& where) {
    if (!SameValue(a, b, where)) changes.push_back({path.Dotted(), ValueText(a, where), ValueText(b, where)});
  });
  return changes;
}

BackupDiff DiffBackups(const BackupContents& first, const BackupContents& second) {
  const RecordLayout layout = first.layout;
  BackupDiff diff;
  diff.system = DiffRecords(SystemRecordType(), layout, first.system, second.system);
  const std::size_t slots = std::max(first.patches.size(), second.patches.size());
  for (std::size_t slot = 0; slot < slots; ++slot) {
    PatchChanges patch;
    patch.slot = slot;
    if (slot >= second.patches.size()) {
      patch.onlyInFirst = true;
      patch.name = PatchName(first.patches[slot]);
    } else if (slot >= first.patches.size()) {
      patch.onlyInSecond = true;
      patch.name = PatchName(second.patches[slot]);
    } else {
      patch.name = PatchName(first.patches[slot]);
      patch.changes = DiffRecords(PatchRecordType(), layout, first.patches[slot], second.patches[slot]);
      if (patch.changes.empty()) continue;
    }
    diff.patches.push_back(std::move(patch));
  }
  return diff;
}

std::vector<std::string> BackupDiff::Lines() const {
  std::vector<std::string> lines;
  for (const FieldChange& change : system) {
    lines.push_back("system: " + change.path + " " + change.before + " -> " + change.after);
  }
  for (const PatchChanges& patch : patches) {
    const std::string head = "patch " + std::to_string(patch.slot + 1) + " " + patch.name + ": ";
    if (patch.onlyInFirst) lines.push_back(head + "only in the first");
    if (patch.onlyInSecond) lines.push_back(head + "only in the second");
    for (const FieldChange& change : patch.changes) {
      lines.push_back(head + change.path + " " + change.before + " -> " + change.after);
    }
  }
  return lines;
}

}  // namespace kt9
