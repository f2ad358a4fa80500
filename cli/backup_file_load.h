// A backup file read for the commands that look at files (show, convert,
// diff): its records, or a message on standard error saying why not.
#pragma once

#include <optional>
#include <string>

#include "backup/backup_reader.h"

namespace kt9::cli {

std::optional<BackupContents> LoadBackupFile(const std::string& path);

}  // namespace kt9::cli
