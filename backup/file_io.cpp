#include "backup/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kt9 {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    if (error) *error = "Cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    if (error) *error = "Cannot read " + path + ": " + std::strerror(reason);
    return std::nullopt;
  }
  return bytes;
}

bool CanWriteBeside(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path target(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::u8string shown = folder.u8string();
  const std::string name(reinterpret_cast<const char*>(shown.data()), shown.size());
  std::error_code status;
  if (!fs::exists(folder, status)) {
    if (error) *error = "The folder " + name + " does not exist";
    return false;
  }
  if (!fs::is_directory(folder, status)) {
    if (error) *error = name + " is not a folder";
    return false;
  }
  // Permissions alone do not tell (a read-only mount, an ACL): try it. The
  // path type carries the name to the platform as it is, wide on Windows.
  errno = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path probe = folder / (".kt9-write-test-" + std::to_string(attempt));
    if (fs::exists(probe, status)) continue;
    if (std::ofstream(probe, std::ios::binary)) {
      std::error_code ignored;
      fs::remove(probe, ignored);
      return true;
    }
    break;
  }
  if (error)
    *error = "Cannot write in the folder " + name + (errno != 0 ? ": " + std::string(std::strerror(errno)) : "");
  return false;
}

}  // namespace kt9
