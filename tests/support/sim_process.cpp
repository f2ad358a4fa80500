// The helpers of sim_process.h that are the same on every platform: link
// options, temporary folders and whole-file reads.
#include "tests/support/sim_process.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "common/utf8_path.h"

namespace kt9::test {

LinkOptions FastLinkOptions(const std::string& port) {
  using std::chrono::milliseconds;
  LinkOptions options;
  options.port = port;
  options.timeouts.interByte = milliseconds(30);
  options.timeouts.perByte = milliseconds(1);
  options.timeouts.constant = milliseconds(60);
  options.timeouts.reply = milliseconds(200);
  options.timeouts.erasePerPage = milliseconds(1);
  options.pacing.afterRequest = milliseconds(0);
  options.pacing.afterSystemWrite = milliseconds(0);
  options.pacing.betweenBusyPolls = milliseconds(1);
  options.pacing.betweenEmptyAcks = milliseconds(0);
  options.pacing.busyLimit = milliseconds(500);
  return options;
}

LinkOptions BootLinkOptions(const std::string& port) {
  LinkOptions options = FastLinkOptions(port);
  options.timeouts.reply = std::chrono::milliseconds(300);
  return options;
}

// A name nobody else holds: creating the folder is the test, so two tests
// drawing the same name cannot share it. Only the owner may enter it, as
// with mkdtemp. Forward slashes on every platform: Windows takes them, and
// they are what Qt's own file prompts give the program there.
TempDir::TempDir() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "kt9-test-%08x", static_cast<unsigned>(random()));
    const fs::path candidate = base / name;
    if (!fs::create_directory(candidate, error)) continue;
    fs::permissions(candidate, fs::perms::owner_all, error);
    const std::u8string text = candidate.generic_u8string();
    path_.assign(reinterpret_cast<const char*>(text.data()), text.size());
    return;
  }
}

TempDir::~TempDir() {
  std::error_code error;
  if (!path_.empty()) std::filesystem::remove_all(PathFromUtf8(path_), error);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(PathFromUtf8(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kt9::test
