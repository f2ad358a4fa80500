#include "backup/backup_name.h"

#include <filesystem>

namespace kt9 {

std::string DefaultBackupName(const std::tm& local) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M", &local);
  return std::string("KT-9 backup ") + stamp + ".kt9";
}

std::string UnusedDefaultBackupPath(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime is not reentrant, but everything here runs on one thread.
  if (const std::tm* converted = std::localtime(&now)) local = *converted;
  // Absolute, so the user is told where the file went.
  std::error_code error;
  const std::filesystem::path where = folder.empty() ? std::filesystem::current_path(error) : std::filesystem::path(folder);
  const std::filesystem::path base = where / DefaultBackupName(local);
  std::filesystem::path candidate = base;
  for (int n = 2; std::filesystem::exists(candidate); ++n) {
    candidate = base.parent_path() / (base.stem().string() + " (" + std::to_string(n) + ")" + base.extension().string());
  }
  return candidate.string();
}

}  // namespace kt9
