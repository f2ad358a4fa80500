// A patch through time: for one slot, the backups in a folder and the safety
// backups, oldest to newest by the files' dates, keeping each one in which
// the slot holds something other than in the one before, with what changed.
#pragma once

#include <QDateTime>
#include <string>
#include <vector>

#include "records/field_diff.h"
#include "records/records.h"

namespace kt9 {

struct PatchVersion {
  std::string path;
  QDateTime when;
  bool safety = false;  // a safety backup a restore made
  std::string name;     // the patch's name in this version
  // From the version listed before; empty for the first.
  std::vector<FieldChange> changes;
};

// `files`: every backup file to look at (others and unreadable ones are
// passed over). Compared in `layout` (the files of the other generation
// converted, as `kt9 diff` compares). Newest first.
std::vector<PatchVersion> PatchHistory(const std::vector<std::string>& files, const std::vector<std::string>& safety,
                                       int slot, RecordLayout layout);

// The backup files (*.kt9) in `folder`.
std::vector<std::string> BackupFilesIn(const std::string& folder);

// "3 values: patch_name "Lead" -> "Solo", ..." or "first version".
std::string DescribeChanges(const std::vector<FieldChange>& changes);

}  // namespace kt9
