#include "cli/doctor_checks.h"

#include <cstdio>

#include "cli/commands.h"

namespace kt9::cli {
namespace {

using Level = Finding::Level;

Finding PortFinding(const DoctorFacts& facts) {
  if (!facts.choice.port.empty()) {
    const std::string device = facts.pedal ? DescribeDevice(*facts.pedal) : facts.choice.port;
    return {Level::Ok, "port", device + " (" + facts.choice.rule + ")", {}};
  }
  if (!facts.choice.candidates.empty()) {
    return {Level::Problem, "port", facts.choice.rule,
            "Name the pedal's port with --port PATH or --port usb:VID:PID:SERIAL (or KT9_PORT); `kt9 ports` "
            "shows the serial numbers."};
  }
  std::string fix = "Connect the pedal with a USB data cable and switch it on; `kt9 ports` should then list it.";
  if (facts.brlttyRunning) fix += " brltty is running and may be taking the port away (see below).";
  return {Level::Problem, "port", "no serial port looks like the pedal (" + facts.choice.rule + ")", fix};
}

Finding AccessFinding(const PortNode& node) {
  if (!node.exists) return {Level::Problem, "access", node.path + " does not exist", "Check the path given with --port."};
  if (node.canOpen) {
    std::string how = node.udevRuleGrants ? "a udev rule grants access" : "group " + node.group;
    return {Level::Ok, "access", "you can open " + node.path + " (" + node.mode + ", " + how + ")", {}};
  }
  std::string text = node.path + " belongs to group " + node.group + " (" + node.mode + ") and you are not in it";
  std::string fix;
  if (!node.groupMayUse) {
    // Joining the group would not help: only the owner may use the node.
    text = "you may not open " + node.path + " (" + node.mode + ", group " + node.group + ")";
    fix = "Install the udev rule for the pedal (kt9 doctor --udev-rule), which gives whoever is logged in access.";
  } else if (node.listedInGroup) {
    text = node.path + " belongs to group " + node.group + " (" + node.mode +
           "); you were added to it, but this session started before that";
    fix = "Log out and in again (or reboot).";
  } else {
    fix = "Either install the udev rule for the pedal (kt9 doctor --udev-rule), or add yourself to the group: "
          "sudo usermod -aG " + node.group + " $USER, then log out and in again.";
  }
  return {Level::Problem, "access", text, fix};
}

Finding ModemManagerFinding(const DoctorFacts& facts) {
  if (!facts.modemManagerRunning) return {Level::Ok, "ModemManager", "not running", {}};
  if (facts.node && facts.node->modemManagerIgnores) {
    return {Level::Ok, "ModemManager", "running, and told to leave the pedal alone", {}};
  }
  return {Level::Warning, "ModemManager",
          "running; it probes new ACM ports and can disturb the pedal for several seconds after it is plugged in",
          "Install the udev rule (kt9 doctor --udev-rule), which tells ModemManager to leave the pedal alone; or, "
          "without a modem, stop it: sudo systemctl disable --now ModemManager"};
}

Finding HolderFinding(const PortNode& node) {
  if (node.holders.empty()) return {Level::Ok, "in use", "no other process has " + node.path + " open", {}};
  std::string names;
  for (const PortNode::Holder& holder : node.holders) {
    if (!names.empty()) names += ", ";
    names += holder.name + " (pid " + std::to_string(holder.pid) + ")";
  }
  return {Level::Problem, "in use", node.path + " is open in " + names,
          "Close that program first; its reads would take the pedal's replies."};
}

Finding BrlttyFinding(const DoctorFacts& facts) {
  if (facts.brlttyClaimsPedal) {
    return {Level::Problem, "brltty", "brltty's udev rules claim the pedal's USB ids and take its port away",
            "Without a braille display: sudo apt remove brltty (or sudo systemctl mask brltty-udev.service), "
            "then unplug and replug the pedal."};
  }
  if (facts.brlttyRunning) {
    return {Level::Warning, "brltty", "running; it grabs some USB serial devices it takes for braille displays",
            "If the pedal's port comes and goes, remove brltty unless you use a braille display."};
  }
  return {Level::Ok, "brltty", "not running", {}};
}

const char* Tag(Level level) {
  switch (level) {
    case Level::Ok:
      return "[ok]  ";
    case Level::Warning:
      return "[warn]";
    case Level::Problem:
      return "[fail]";
  }
  return "";
}

}  // namespace

std::vector<Finding> Diagnose(const DoctorFacts& facts) {
  std::vector<Finding> findings{PortFinding(facts)};
  if (facts.node) {
    findings.push_back(AccessFinding(*facts.node));
    if (facts.node->exists) findings.push_back(HolderFinding(*facts.node));
  }
  findings.push_back(ModemManagerFinding(facts));
  findings.push_back(BrlttyFinding(facts));
  return findings;
}

int DoctorExitStatus(const DoctorFacts& facts, const std::vector<Finding>& findings) {
  if (facts.choice.port.empty()) return kExitNoDevice;
  for (const Finding& finding : findings) {
    if (finding.level == Level::Problem) return kExitFailure;
  }
  return kExitOk;
}

std::string FormatFindings(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) {
    text += std::string(Tag(finding.level)) + " " + finding.check + ": " + finding.text + "\n";
    if (!finding.fix.empty()) text += "       fix: " + finding.fix + "\n";
  }
  return text;
}

std::string UdevRule(const UsbInfo& usb) {
  char ids[96];
  std::snprintf(ids, sizeof ids, "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\"", usb.vendorId,
                usb.productId);
  std::string match = std::string("SUBSYSTEM==\"tty\", ") + ids;
  // A serial number that holds a quote or a backslash cannot be matched
  // safely in a rule; the ids alone still name the pedal's model.
  if (!usb.serial.empty() && usb.serial.find_first_of("\"\\\n") == std::string::npos) {
    match += ", ATTRS{serial}==\"" + usb.serial + "\"";
  }
  // The file sorts before 73-seat-late.rules, which turns the uaccess tag
  // into an access list entry for the user at the seat.
  return "# KT-9 pedal: the logged-in user may open it, and ModemManager leaves it alone.\n" + match +
         ", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";
}

std::string UdevInstallCommand() {
  return std::string("kt9 doctor --udev-rule | sudo tee ") + kUdevRulePath +
         " && sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=tty";
}

}  // namespace kt9::cli
