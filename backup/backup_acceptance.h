// Whether the text of a backup file may be written into a pedal: the one
// judgement the restore and the file conversion share, so a file the restore
// refuses cannot be turned into one it takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "backup/backup_reader.h"

namespace kt9 {

struct AcceptedBackup {
  std::optional<BackupContents> contents;  // the file's records when it is accepted
  std::string refusal;                     // otherwise why not, a sentence naming `path`
};

// Refuses a text the reader does not recognise, one with more patches than
// the pedal's 99 slots, one that was cut short (see CheckCompleteness), and
// one with a patch that lacks fields every backup holds (missing_fields.h).
AcceptedBackup AcceptBackupText(const std::string& path, std::string_view text);

}  // namespace kt9
