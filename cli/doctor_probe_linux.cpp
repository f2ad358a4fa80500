// What kt9 doctor looks at on Linux: the device node's owner and mode, the
// user's groups, udev's rules and its database entry for the node, and the
// processes under /proc.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/doctor_checks.h"

namespace kt9::cli {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const fs::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

std::string ModeText(mode_t mode) {
  std::string text = S_ISCHR(mode) ? "c" : "-";
  const char* letters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) text += (mode & (0400 >> bit)) ? letters[bit] : '-';
  return text;
}

bool SessionHasGroup(gid_t group) {
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  return std::find(groups.begin(), groups.begin() + std::max(got, 0), group) != groups.begin() + std::max(got, 0);
}

bool ListedInGroup(const group& entry, const std::string& user) {
  for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (user == *member) return true;
  }
  return false;
}

// Processes by their pid folders; unreadable ones (other users') are skipped.
template <typename Visit>
void ForEachProcess(Visit visit) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    int pid = 0;
    const auto [end, parseError] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (name.empty() || parseError != std::errc{} || end != name.data() + name.size()) continue;
    visit(pid, entry.path());
  }
}

bool FileHasLineWith(const fs::path& path, const std::vector<std::string>& needles) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::all_of(needles.begin(), needles.end(), [&](const std::string& n) { return lower.find(n) != std::string::npos; }))
      return true;
  }
  return false;
}

// A rules file in any of udev's folders with a line that names both ids
// (and, for `also`, holds that too).
bool RuleNames(const UsbInfo& usb, const std::string& filePart, const std::vector<std::string>& also) {
  char vendor[8], product[8];
  std::snprintf(vendor, sizeof vendor, "%04x", usb.vendorId);
  std::snprintf(product, sizeof product, "%04x", usb.productId);
  std::vector<std::string> needles{vendor, product};
  needles.insert(needles.end(), also.begin(), also.end());
  for (const char* folder : {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (entry.path().filename().string().find(filePart) == std::string::npos) continue;
      if (FileHasLineWith(entry.path(), needles)) return true;
    }
  }
  return false;
}

bool UdevMarksIgnored(dev_t device) {
  const fs::path entry = "/run/udev/data/c" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::ifstream file(entry);
  std::string line;
  while (std::getline(file, line)) {
    if (line == "E:ID_MM_DEVICE_IGNORE=1") return true;
  }
  return false;
}

PortNode InspectNode(const std::string& path, const std::optional<SerialDevice>& device, const std::string& user) {
  PortNode node;
  node.path = path;
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return node;
  node.exists = true;
  node.canOpen = access(path.c_str(), R_OK | W_OK) == 0;
  node.mode = ModeText(info.st_mode);
  node.groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  if (const group* entry = getgrgid(info.st_gid)) {
    node.group = entry->gr_name;
    node.listedInGroup = ListedInGroup(*entry, user);
  } else {
    node.group = std::to_string(info.st_gid);
  }
  node.inGroupNow = SessionHasGroup(info.st_gid);
  if (device && device->usb) node.udevRuleGrants = RuleNames(*device->usb, ".rules", {"uaccess"});
  node.modemManagerIgnores = S_ISCHR(info.st_mode) && UdevMarksIgnored(info.st_rdev);

  std::error_code error;
  const fs::path target = fs::canonical(path, error);
  const int self = static_cast<int>(getpid());
  ForEachProcess([&](int pid, const fs::path& folder) {
    if (pid == self) return;
    std::error_code listError;
    for (const auto& fd : fs::directory_iterator(folder / "fd", listError)) {
      std::error_code linkError;
      if (fs::read_symlink(fd.path(), linkError) == target && !linkError) {
        node.holders.push_back({pid, FirstLine(folder / "comm")});
        return;
      }
    }
  });
  return node;
}

}  // namespace

DoctorFacts GatherDoctorFacts(const std::string& request) {
  DoctorFacts facts;
  if (const passwd* entry = getpwuid(getuid())) facts.user = entry->pw_name;
  facts.devices = ListSerialPorts();
  facts.choice = ChoosePedalPort(facts.devices, request);
  for (const SerialDevice& device : facts.devices) {
    if (device.portName == facts.choice.port) facts.pedal = device;
  }
  if (!facts.choice.port.empty()) facts.node = InspectNode(facts.choice.port, facts.pedal, facts.user);
  ForEachProcess([&](int, const fs::path& folder) {
    const std::string name = FirstLine(folder / "comm");
    if (name == "ModemManager") facts.modemManagerRunning = true;
    if (name == "brltty") facts.brlttyRunning = true;
  });
  if (facts.pedal && facts.pedal->usb) facts.brlttyClaimsPedal = RuleNames(*facts.pedal->usb, "brltty", {});
  return facts;
}

}  // namespace kt9::cli
