// The user's data folder pointed at a test's own folder for as long as the
// object lives, so safety backups land there and nowhere else: on POSIX
// through XDG_DATA_HOME, on Windows through LOCALAPPDATA (what
// backup/data_folder.h reads on each). The old value comes back at the end.
#pragma once

#include <optional>
#include <string>

namespace kt9::test {

class DataFolderOverride {
 public:
  explicit DataFolderOverride(const std::string& folder);
  ~DataFolderOverride();
  DataFolderOverride(const DataFolderOverride&) = delete;
  DataFolderOverride& operator=(const DataFolderOverride&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace kt9::test
