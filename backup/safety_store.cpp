#include "backup/safety_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "backup/data_folder.h"
#include "backup/file_io.h"

namespace kt9 {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "before-restore-";
constexpr std::string_view kExtension = ".kt9";
// Enough to step past every name a burst of restores in one millisecond took.
constexpr int kNameAttempts = 1000;

// Paths are UTF-8 throughout the program; the platform's path type is not.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

bool IsSafetyBackupName(std::string_view name) {
  return name.size() > kPrefix.size() + kExtension.size() && name.starts_with(kPrefix) && name.ends_with(kExtension);
}

}  // namespace

std::optional<std::string> SafetyBackupFolder(std::string* error) {
  const std::optional<std::string> data = UserDataFolder(error);
  if (!data) return std::nullopt;
  return Utf8Of(PathOf(*data) / "kt9-assistant" / "safety");
}

std::string SafetyBackupName(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto millis = floor<milliseconds>(when);
  const auto day = floor<days>(millis);
  const year_month_day date{day};
  const hh_mm_ss time{millis - day};
  char name[64];
  std::snprintf(name, sizeof name, "%.*s%04d-%02u-%02uT%02d-%02d-%02d.%03dZ%.*s", static_cast<int>(kPrefix.size()),
                kPrefix.data(), static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()), static_cast<int>(kExtension.size()), kExtension.data());
  return name;
}

std::vector<std::string> ListSafetyBackups(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end; it.increment(error)) {
    const std::string name = Utf8Of(it->path().filename());
    if (IsSafetyBackupName(name) && it->is_regular_file(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = Utf8Of(PathOf(folder) / PathOf(name));
  return names;
}

std::optional<std::string> StoreSafetyBackup(const std::string& folder, std::string_view text,
                                             std::chrono::system_clock::time_point when, std::string* error) {
  std::error_code made;
  fs::create_directories(PathOf(folder), made);
  if (made) {
    if (error) *error = "Cannot make the folder " + folder + ": " + made.message();
    return std::nullopt;
  }
  std::string path;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    path = Utf8Of(PathOf(folder) / SafetyBackupName(when + std::chrono::milliseconds(attempt)));
    std::error_code probe;
    if (!fs::exists(PathOf(path), probe) && !probe) break;
    path.clear();
  }
  if (path.empty()) {
    if (error) *error = "No free name for a safety backup in " + folder;
    return std::nullopt;
  }
  if (!WriteFileAtomically(path, text, error)) return std::nullopt;
  // Pruning is housekeeping: a file that cannot be removed costs disk space,
  // not the restore.
  const std::vector<std::string> backups = ListSafetyBackups(folder);
  for (std::size_t i = 0; i + kSafetyBackupsKept < backups.size(); ++i) {
    std::error_code ignored;
    fs::remove(PathOf(backups[i]), ignored);
  }
  return path;
}

}  // namespace kt9
