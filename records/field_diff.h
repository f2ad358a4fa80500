// What differs between two backups, value by value, as the backup file holds
// them: the system settings and every patch slot, each value named by its
// path in the field table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/backup_contents.h"
#include "records/field_table.h"

namespace kt9 {

struct FieldChange {
  std::string path;    // "GK_SET_VEC[2].RespMode"
  std::string before;  // value text in the first record
  std::string after;   // value text in the second
};

struct PatchChanges {
  std::size_t slot = 0;  // 0-based; shown as patch slot + 1
  std::string name;      // the patch's name in the first backup (or the second, when only there)
  bool onlyInFirst = false;
  bool onlyInSecond = false;
  std::vector<FieldChange> changes;
};

struct BackupDiff {
  std::vector<FieldChange> system;
  std::vector<PatchChanges> patches;  // only the slots that differ, in slot order

  bool Equal() const { return system.empty() && patches.empty(); }
  // One line per difference: `system: bMainMode 0 -> 1`,
  // `patch 12 "Lead": patch_name "Lead" -> "Solo"`, `patch 99 "X": only in the second`.
  std::vector<std::string> Lines() const;
};

// The values that differ between two records of `layout`.
std::vector<FieldChange> DiffRecords(const RecordType& type, RecordLayout layout, std::span<const uint8_t> a,
                                     std::span<const uint8_t> b);

// Both backups must be in the same layout (convert one first).
BackupDiff DiffBackups(const BackupContents& first, const BackupContents& second);

}  // namespace kt9
