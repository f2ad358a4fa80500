// Safety backups: before a restore overwrites the pedal, what the pedal held
// is saved in a dated file of the user's data folder, so a restore of the
// wrong file can be undone by restoring that one. The newest few are kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt9 {

inline constexpr std::size_t kSafetyBackupsKept = 20;

// <user's data folder>/kt9-assistant/safety; nothing, with `error`, when the
// system names no data folder.
std::optional<std::string> SafetyBackupFolder(std::string* error = nullptr);

// The file name of a safety backup made at `when`:
// "before-restore-2026-12-12T12-40-00.123Z.kt9". The time is UTC with
// fixed-width fields, so names sort as the backups were made.
std::string SafetyBackupName(std::chrono::system_clock::time_point when);

// Saves `text` as a new safety backup in `folder` (made when missing),
// named for `when` (a millisecond later when that name is taken), then
// removes the oldest safety backups beyond the newest kSafetyBackupsKept.
// The new file's path, or nothing with `error` naming what failed; other
// files in the folder are never touched.
std::optional<std::string> StoreSafetyBackup(const std::string& folder, std::string_view text,
                                             std::chrono::system_clock::time_point when, std::string* error = nullptr);

// The safety backups in `folder`, oldest first (full paths).
std::vector<std::string> ListSafetyBackups(const std::string& folder);

}  // namespace kt9
