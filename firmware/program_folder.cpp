#include "firmware/program_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace kt9 {

namespace {

std::string& Override() {
  static std::string folder;
  return folder;
}

bool IsHexFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".hex";
}

}  // namespace

std::vector<std::string> FirmwareFolders() {
  if (!Override().empty()) return {Override()};
  const std::string program = ExecutableDirectory();
  if (program.empty()) return {};
  const std::filesystem::path data =
      (std::filesystem::path(program) / KT9_FIRMWARE_DATA_DIR).lexically_normal();
  std::string dataFolder = data.string();
  if (!dataFolder.empty() && dataFolder.back() != PathSeparator() && dataFolder.back() != '/') {
    dataFolder += PathSeparator();
  }
  return {program, dataFolder};
}

std::vector<std::string> FirmwareFiles() {
  std::vector<std::string> files;
  std::set<std::string> names;
  for (const std::string& folder : FirmwareFolders()) {
    std::vector<std::string> here;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::error_code typeError;
      if (!entry.is_regular_file(typeError) || !IsHexFile(entry.path())) continue;
      if (names.insert(entry.path().filename().string()).second) here.push_back(folder + entry.path().filename().string());
    }
    std::sort(here.begin(), here.end());
    files.insert(files.end(), here.begin(), here.end());
  }
  return files;
}

std::string ProgramDirectory() { return Override().empty() ? ExecutableDirectory() : Override(); }

void OverrideProgramDirectory(const std::string& folder) {
  Override() = folder;
  if (!folder.empty() && folder.back() != PathSeparator() && folder.back() != '/') Override() += PathSeparator();
}

}  // namespace kt9
