// The backup files the owner opened last, newest first, kept between runs
// beside the safety backups in the user's data folder (one path a line).
#pragma once

#include <string>
#include <vector>

namespace kt9 {

inline constexpr std::size_t kRecentFilesKept = 8;

// The list; empty when there is none or no data folder.
std::vector<std::string> LoadRecentFiles();
// Puts `path` first (once) and saves the list; a list that cannot be saved
// is only kept for this run.
std::vector<std::string> RememberRecentFile(const std::string& path);

}  // namespace kt9
