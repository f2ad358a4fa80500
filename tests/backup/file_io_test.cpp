#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "backup/file_io.h"
#include "common/utf8_path.h"

namespace kt9 {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kt9-file-io-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  fs::path folder_;
};

TEST_F(FileIo, WritesReplacesAndReadsBackExactBytes) {
  const std::string path = (folder_ / "a.kt9").string();
  const std::string bytes("line\r\n\0\xFF end", 12);
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << error;
  EXPECT_EQ(ReadWholeFile(path), bytes);
  ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind
  ASSERT_TRUE(WriteFileAtomically(path, "", &error));
  EXPECT_EQ(ReadWholeFile(path), "");
}

TEST_F(FileIo, FailuresSayWhatAndLeaveTheOldFile) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomically((folder_ / "missing" / "a.kt9").string(), "x", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;

  // A folder in the way of the rename: the temporary file is removed again.
  fs::create_directories(folder_ / "busy.kt9" / "inside");
  EXPECT_FALSE(WriteFileAtomically((folder_ / "busy.kt9").string(), "x", &error));
  EXPECT_TRUE(fs::is_directory(folder_ / "busy.kt9"));
  EXPECT_EQ(FilesInFolder(), 1u);

  EXPECT_EQ(ReadWholeFile((folder_ / "none.kt9").string(), &error), std::nullopt);
  EXPECT_NE(error.find("none.kt9"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(folder_.string(), &error), std::nullopt);  // a folder is no file
}

// Asked before a backup reads the pedal for a minute: the folder must be
// there and take a file, and the probe leaves nothing behind.
TEST_F(FileIo, CanWriteBesideNamesTheFolderThatCannotTakeTheFile) {
  std::ofstream((folder_ / "plain").string()) << "x";
  const fs::path locked = folder_ / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Root writes anywhere, and Windows takes a read-only folder's mode for
  // its own attribute, not a lock on new files: ask the folder itself.
  bool takesFiles = false;
  {
    const fs::path trial = locked / "trial";
    takesFiles = static_cast<bool>(std::ofstream(trial));
    fs::remove(trial);
  }
  const struct {
    std::string path;
    bool writable;
    std::string error;
  } cases[] = {
      {(folder_ / "b.kt9").string(), true, ""},
      {(folder_ / "missing" / "b.kt9").string(), false, "The folder " + (folder_ / "missing").string() + " does not exist"},
      {(folder_ / "plain" / "b.kt9").string(), false, (folder_ / "plain").string() + " is not a folder"},
      {(locked / "b.kt9").string(), takesFiles, takesFiles ? "" : "Cannot write in the folder " + locked.string() + ": Permission denied"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(CanWriteBeside(c.path, &error), c.writable) << c.path;
    EXPECT_EQ(error, c.error);
  }
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(locked));
  EXPECT_EQ(FilesInFolder(), 2u);
}

// An owner's profile folder may hold any letter. Paths are UTF-8 in the
// program; on Windows they must reach the system as UTF-16, not through the
// ANSI code page, where "ü" and "é" became U+FFFD or no file at all.
TEST_F(FileIo, PathsWithLettersOutsideAsciiKeepTheirName) {
  const std::u8string base = folder_.generic_u8string();
  const std::string folder = std::string(base.begin(), base.end()) + "/Caf\xC3\xA9";
  ASSERT_TRUE(fs::create_directories(PathFromUtf8(folder)));
  const std::string path = folder + "/Ne\xC3\xBC.kt9";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "patches", &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path, "patches again", &error)) << error;
  EXPECT_EQ(ReadWholeFile(path, &error), "patches again") << error;

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PathFromUtf8(folder))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Ne\xC3\xBC.kt9"});
}

}  // namespace
}  // namespace kt9
