#include "app/patch_history.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "app/loaded_backup.h"
#include "records/field_table.h"
#include "records/field_walk.h"
#include "records/layout_conversion.h"

namespace kt9 {

namespace {

// How many changes a line of the history spells out before it only counts.
constexpr std::size_t kChangesSpelledOut = 3;

struct Candidate {
  std::string path;
  QDateTime when;
  bool safety;
  Record patch;
};

void Collect(const std::vector<std::string>& files, bool safety, int slot, RecordLayout layout,
             std::vector<Candidate>& out) {
  for (const std::string& path : files) {
    std::optional<LoadedBackup> loaded = LoadBackupToView(path);
    if (!loaded || static_cast<std::size_t>(slot) >= loaded->contents.patches.size()) continue;
    ConvertContents(loaded->contents, layout);
    out.push_back({path, loaded->when, safety, std::move(loaded->contents.patches[static_cast<std::size_t>(slot)])});
  }
}

}  // namespace

std::vector<std::string> BackupFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  const QDir dir(QString::fromStdString(folder));
  for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.kt9")}, QDir::Files)) {
    files.push_back(file.absoluteFilePath().toStdString());
  }
  return files;
}

std::vector<PatchVersion> PatchHistory(const std::vector<std::string>& files, const std::vector<std::string>& safety,
                                       int slot, RecordLayout layout) {
  std::vector<Candidate> candidates;
  Collect(files, false, slot, layout, candidates);
  Collect(safety, true, slot, layout, candidates);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.when < b.when; });
  std::vector<PatchVersion> versions;
  const Record* previous = nullptr;
  for (const Candidate& candidate : candidates) {
    std::vector<FieldChange> changes;
    if (previous != nullptr) {
      changes = DiffRecords(PatchRecordType(), layout, *previous, candidate.patch);
      if (changes.empty()) continue;
    }
    previous = &candidate.patch;
    versions.push_back({candidate.path, candidate.when, candidate.safety,
                        PrintableText(ReadText(candidate.patch, kPatchNameOffset, kPatchNameSize)),
                        std::move(changes)});
  }
  std::reverse(versions.begin(), versions.end());
  return versions;
}

std::string DescribeChanges(const std::vector<FieldChange>& changes) {
  if (changes.empty()) return "first version";
  std::string text = std::to_string(changes.size()) + (changes.size() == 1 ? " value: " : " values: ");
  for (std::size_t i = 0; i < changes.size() && i < kChangesSpelledOut; ++i) {
    if (i > 0) text += ", ";
    text += changes[i].path + " " + changes[i].before + " -> " + changes[i].after;
  }
  if (changes.size() > kChangesSpelledOut) text += ", ...";
  return text;
}

}  // namespace kt9
