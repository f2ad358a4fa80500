// The backup: reads the pedal's system record and its 99 patch records and
// saves them in a KT-9 Backup file.
#pragma once

#include <cstddef>
#include <string>

#include "records/records.h"
#include "common/operation_outcome.h"
#include "common/operation_ui.h"
#include "link/communicator.h"

namespace kt9 {

// What a completed backup saved.
struct BackupSummary {
  std::string path;
  RecordLayout layout = RecordLayout::Legacy;
  std::size_t patches = 0;
};

// Runs one backup over `link`, an open stream to the pedal, released before
// the save prompt. `lastBackupPath` starts the save prompt and becomes the
// chosen path. The text is first read back in memory as a restore would read
// it and compared with the pedal's records; only a text that passes is
// written, replacing an older file only once it is complete on the disk, and
// the file is read back before the backup counts as completed. `summary`
// (when given) is filled on completion.
OperationOutcome RunBackup(ByteStream& link, OperationUi& ui, std::string& lastBackupPath,
                           BackupSummary* summary = nullptr);

// Said when the save prompt was closed after the pedal was read.
inline constexpr const char* kBackupNotSaved =
    "The backup was not saved: the save prompt was closed. The KT-9 was only read and is unchanged; run the backup "
    "again to save one.";

// What a completed backup saved, as kt9 and the window say it: "Saved the
// system settings and 99 patches (extended layout) to PATH".
std::string SavedBackupMessage(const BackupSummary& summary);

// The same on a port of its own, opened from `options` ("Device not found"
// when it cannot be).
OperationOutcome RunBackup(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath,
                           BackupSummary* summary = nullptr);

}  // namespace kt9
