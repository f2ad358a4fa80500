// kt9 doctor's judgement: from what was found on the system (DoctorFacts,
// gathered per platform by doctor_probe_*.cpp), what stands between the user
// and the pedal, and how to fix each thing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/port_list.h"

namespace kt9::cli {

// The pedal's device node and what touches it.
struct PortNode {
  std::string path;
  bool exists = false;
  bool canOpen = false;            // the user may read and write it
  std::string group;               // the node's group ("dialout")
  std::string mode;                // "crw-rw----"
  bool groupMayUse = true;         // the group has read and write access
  bool inGroupNow = false;         // this session has the group
  bool listedInGroup = false;      // the user is a member, effective after the next log-in
  bool udevRuleGrants = false;     // a udev rule names the device's ids and grants access
  bool modemManagerIgnores = false;  // udev marks it ID_MM_DEVICE_IGNORE=1
  struct Holder {
    int pid = 0;
    std::string name;
  };
  std::vector<Holder> holders;  // other processes that have it open
};

struct DoctorFacts {
  std::string user;
  std::vector<SerialDevice> devices;
  PortChoice choice;
  std::optional<SerialDevice> pedal;  // the chosen device, when it is in the list
  std::optional<PortNode> node;       // of the chosen port
  bool modemManagerRunning = false;
  bool brlttyRunning = false;
  bool brlttyClaimsPedal = false;  // brltty's udev rules name the pedal's ids
};

struct Finding {
  enum class Level { Ok, Warning, Problem };
  Level level = Level::Ok;
  std::string check;  // "port", "access", "ModemManager", ...
  std::string text;   // what was found
  std::string fix;    // what to do; empty when nothing is to be done
};

std::vector<Finding> Diagnose(const DoctorFacts& facts);

// 0 when nothing stands in the way; kExitNoDevice without a pedal port;
// kExitFailure when anything else does.
int DoctorExitStatus(const DoctorFacts& facts, const std::vector<Finding>& findings);

// The report as printed: "[ok]   port: ..." lines, fixes indented below.
std::string FormatFindings(const std::vector<Finding>& findings);

// A udev rule for exactly this device: access for the logged-in user and
// ModemManager told to keep away.
std::string UdevRule(const UsbInfo& usb);
// Where the rule goes and the one command that installs it and reloads udev.
inline constexpr const char* kUdevRulePath = "/etc/udev/rules.d/70-kt9.rules";
std::string UdevInstallCommand();

// Gathers the facts on this system for the port `request` names (as --port).
DoctorFacts GatherDoctorFacts(const std::string& request);

}  // namespace kt9::cli
