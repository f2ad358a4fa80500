#include "backup/backup_acceptance.h"


namespace kt9 {

AcceptedBackup AcceptBackupText(const std::string& path, std::string_view text) {
  AcceptedBackup accepted;
  std::optional<BackupContents> contents = ReadBackupText(text);
  if (!contents) {
    accepted.refusal =
        path + " is not a KT-9 Backup file this program can read: " + UnrecognisedBackupReason(text) + ".";
    return accepted;
  }
  // More PATCH elements than slots is no file the writer makes: the patches
  // would land in the wrong slots, and past the last slot lies memory that is
  // not the patch area.
  if (contents->patches.size() > static_cast<std::size_t>(kPatchSlots)) {
    accepted.refusal = path + " holds " + std::to_string(contents->patches.size()) +
                       " patches, more than the 99 the KT-9 has room for, so the file was refused.";
    return accepted;
  }
  const FileCompleteness completeness = CheckCompleteness(text, *contents);
  if (!completeness.Complete()) {
    accepted.refusal = path + " is not a whole KT-9 Backup file: " + DescribeIncompleteFile(completeness) +
                       ". The file may have been cut short.";
    return accepted;
  }
  accepted.contents = std::move(contents);
  return accepted;
}

}  // namespace kt9
