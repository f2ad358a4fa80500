// Safety backups: where they go, how they are named, and that only the
// newest are kept.
#include "backup/safety_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "backup/file_io.h"

namespace kt9 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Sets or unsets an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SafetyStore, TheFolderFollowsTheDataHomeRules) {
  const struct {
    std::optional<std::string> xdg, home, folder;
  } cases[] = {
      {"/data/x", "/home/u", "/data/x/kt9-assistant/safety"},
      {std::nullopt, "/home/u", "/home/u/.local/share/kt9-assistant/safety"},
      {"", "/home/u", "/home/u/.local/share/kt9-assistant/safety"},
      {"relative/x", "/home/u", "/home/u/.local/share/kt9-assistant/safety"},  // only an absolute one counts
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    std::string error;
    EXPECT_EQ(SafetyBackupFolder(&error), c.folder) << c.xdg.value_or("(unset)");
    EXPECT_EQ(error.empty(), c.folder.has_value());
  }
}

TEST(SafetyStore, NamesSortAsTheBackupsWereMade) {
  const system_clock::time_point when = sys_days{2026y / 12 / 3} + 9h + 5min + 7s + 45ms;
  EXPECT_EQ(SafetyBackupName(when), "before-restore-2026-12-03T09-05-07.045Z.kt9");
  EXPECT_LT(SafetyBackupName(when), SafetyBackupName(when + 1ms));
  EXPECT_LT(SafetyBackupName(when + 999ms), SafetyBackupName(when + 1s));
}

// The folder is made on the first backup; the newest 20 stay, a second
// backup in the same millisecond gets a name of its own, and files that are
// no safety backups are left alone.
TEST(SafetyStore, KeepsTheNewestTwenty) {
  const fs::path root = fs::temp_directory_path() / ("kt9-safety-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::string folder = (root / "kt9-assistant" / "safety").string();
  const system_clock::time_point start = sys_days{2026y / 1 / 1};
  std::vector<std::string> made;
  for (int i = 0; i < 24; ++i) {
    std::string error;
    const auto path = StoreSafetyBackup(folder, "backup " + std::to_string(i), start + seconds(i), &error);
    ASSERT_TRUE(path) << error;
    made.push_back(*path);
    if (i == 0) std::ofstream(folder + "/notes.txt") << "mine";
  }
  const auto same = StoreSafetyBackup(folder, "same millisecond", start + 23s);
  ASSERT_TRUE(same);
  EXPECT_EQ(fs::path(*same).filename(), "before-restore-2026-01-01T00-00-23.001Z.kt9");
  made.push_back(*same);

  const std::vector<std::string> kept = ListSafetyBackups(folder);
  EXPECT_EQ(kept, std::vector<std::string>(made.end() - 20, made.end()));
  EXPECT_EQ(ReadWholeFile(kept.front()), "backup 5");
  EXPECT_TRUE(fs::exists(folder + "/notes.txt"));

  // A folder that cannot be made: nothing stored, and the error says where.
  std::ofstream((root / "file").string()) << "x";
  std::string error;
  EXPECT_FALSE(StoreSafetyBackup((root / "file" / "safety").string(), "x", start, &error));
  EXPECT_NE(error.find((root / "file" / "safety").string()), std::string::npos) << error;
  fs::remove_all(root);
}

}  // namespace
}  // namespace kt9
