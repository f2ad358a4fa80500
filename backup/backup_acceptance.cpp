#include "backup/backup_acceptance.h"

#include "backup/missing_fields.h"

namespace kt9 {

namespace {

// The first few of what a patch lacks, and how many more: a patch cut early
// lacks hundreds of fields, and their names would fill the screen.
std::string FirstFew(const std::vector<std::string>& fields) {
  constexpr std::size_t kNamed = 3;
  std::string text;
  for (std::size_t i = 0; i < fields.size() && i < kNamed; ++i) text += (i == 0 ? "" : ", ") + fields[i];
  if (fields.size() > kNamed) text += " and " + std::to_string(fields.size() - kNamed) + " more";
  return text;
}

}  // namespace

AcceptedBackup AcceptBackupText(const std::string& path, std::string_view text) {
  AcceptedBackup accepted;
  std::optional<BackupContents> contents = ReadBackupText(text);
  if (!contents) {
    accepted.refusal =
        path + " is not a KT-9 Backup file this program can read: " + UnrecognisedBackupReason(text) + ".";
    return accepted;
  }
  // Counted in the text, not in the records read: the reader stops at
  // kMostPatchesRead, and a cut list reads as no patches at all.
  const FileCompleteness completeness = CheckCompleteness(text);
  // More PATCH elements than slots is no file the writer makes: the patches
  // would land in the wrong slots, and past the last slot lies memory that is
  // not the patch area.
  if (completeness.patches > static_cast<std::size_t>(kPatchSlots)) {
    accepted.refusal = path + " holds " + std::to_string(completeness.patches) +
                       " patches, more than the 99 the KT-9 has room for, so the file was refused.";
    return accepted;
  }
  if (!completeness.Complete()) {
    accepted.refusal = path + " is not a whole KT-9 Backup file: " + DescribeIncompleteFile(completeness) +
                       ". The file may have been cut short.";
    return accepted;
  }
  if (const std::optional<PatchLackingFields> lacking = FirstPatchLackingFields(text, contents->layout)) {
    accepted.refusal = path + " is not a whole KT-9 Backup file: patch " + std::to_string(lacking->patch + 1) +
                       " lacks fields that every backup holds (" + FirstFew(lacking->fields) +
                       "), which a restore would set to zero. A name edited to hold a tag such as </PATCH> ends "
                       "its patch early.";
    return accepted;
  }
  accepted.contents = std::move(contents);
  return accepted;
}

}  // namespace kt9
