// kt9 doctor: its judgement of what was found, its udev rule, and a run
// against kt9-sim, whose terminal the simulator itself holds open.
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "cli/doctor_checks.h"
#include "tests/cli/kt9_run.h"

namespace kt9::cli {
namespace {

using test::Holds;
using Level = Finding::Level;

const SerialDevice kPedal{"cdc_acm", "/dev/ttyACM0", UsbInfo{0x1209, 0x4B39, "Maker", "KT-9", "A1"}};

DoctorFacts Healthy() {
  DoctorFacts facts;
  facts.user = "ann";
  facts.devices = {kPedal};
  facts.choice = ChoosePedalPort(facts.devices, "");
  facts.pedal = kPedal;
  PortNode node;
  node.path = "/dev/ttyACM0";
  node.exists = node.canOpen = node.inGroupNow = node.listedInGroup = true;
  node.group = "dialout";
  node.mode = "crw-rw----";
  facts.node = node;
  return facts;
}

TEST(Doctor, JudgesWhatItFound) {
  struct Case {
    std::string what;
    void (*change)(DoctorFacts&);
    int status;
    std::string check;  // the finding that must say what is wrong
    Level level;
    std::string fix;  // a part of its fix
  };
  const Case cases[] = {
      {"all well", [](DoctorFacts&) {}, kExitOk, "port", Level::Ok, ""},
      {"no pedal",
       [](DoctorFacts& f) {
         f.devices.clear();
         f.choice = ChoosePedalPort({}, "");
         f.pedal.reset();
         f.node.reset();
         f.brlttyRunning = true;
       },
       kExitNoDevice, "port", Level::Problem, "brltty"},
      {"two candidates",
       [](DoctorFacts& f) {
         f.devices = {kPedal, {"cdc_acm", "/dev/ttyACM1", std::nullopt}};
         f.choice = ChoosePedalPort(f.devices, "");
         f.pedal.reset();
         f.node.reset();
       },
       kExitNoDevice, "port", Level::Problem, "--port usb:VID:PID:SERIAL"},
      {"not in the group",
       [](DoctorFacts& f) { f.node->canOpen = f.node->inGroupNow = f.node->listedInGroup = false; },
       kExitFailure, "access", Level::Problem, "sudo usermod -aG dialout $USER"},
      {"added, not logged in again",
       [](DoctorFacts& f) { f.node->canOpen = f.node->inGroupNow = false; },
       kExitFailure, "access", Level::Problem, "Log out and in again"},
      {"only the owner may use it",
       [](DoctorFacts& f) {
         f.node->canOpen = false;
         f.node->groupMayUse = false;
       },
       kExitFailure, "access", Level::Problem, "which gives whoever is logged in access"},
      {"held by another program", [](DoctorFacts& f) { f.node->holders = {{4242, "minicom"}}; }, kExitFailure,
       "in use", Level::Problem, "Close that program"},
      {"ModemManager unchecked", [](DoctorFacts& f) { f.modemManagerRunning = true; }, kExitOk, "ModemManager",
       Level::Warning, "kt9 doctor --udev-rule"},
      {"ModemManager told off",
       [](DoctorFacts& f) {
         f.modemManagerRunning = true;
         f.node->modemManagerIgnores = true;
       },
       kExitOk, "ModemManager", Level::Ok, ""},
      {"brltty claims the pedal", [](DoctorFacts& f) { f.brlttyClaimsPedal = f.brlttyRunning = true; },
       kExitFailure, "brltty", Level::Problem, "apt remove brltty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoctorFacts facts = Healthy();
    c.change(facts);
    const std::vector<Finding> findings = Diagnose(facts);
    EXPECT_EQ(DoctorExitStatus(facts, findings), c.status);
    const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.check == c.check; });
    ASSERT_NE(found, findings.end());
    EXPECT_EQ(found->level, c.level) << found->text;
    EXPECT_TRUE(Holds(found->fix, c.fix)) << found->fix;
    const std::string report = FormatFindings(findings);
    EXPECT_TRUE(Holds(report, c.level == Level::Ok ? "[ok]   " + c.check : c.check)) << report;
  }
  EXPECT_TRUE(Holds(FormatFindings(Diagnose(Healthy())), "[ok]   access: you can open /dev/ttyACM0"));
}

TEST(Doctor, UdevRuleNamesExactlyThePedal) {
  const std::string rule = UdevRule(*kPedal.usb);
  EXPECT_TRUE(Holds(rule, "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"4b39\", "
                          "ATTRS{serial}==\"A1\", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n"))
      << rule;
  // A serial number that would break out of the rule's quotes is left out.
  UsbInfo odd = *kPedal.usb;
  odd.serial = "A\"1, RUN+=\"/bin/sh";
  EXPECT_FALSE(Holds(UdevRule(odd), "serial")) << UdevRule(odd);
  EXPECT_TRUE(Holds(UdevInstallCommand(), "sudo tee /etc/udev/rules.d/70-kt9.rules && sudo udevadm control --reload"));
}

TEST(Doctor, NamesTheProcessThatHoldsThePort) {
  test::TempDir dir;
  test::SimProcess sim;
  ASSERT_TRUE(sim.Started());
  const test::Kt9Run run = test::RunKt9In(dir, "doctor --port " + sim.Port());
  EXPECT_EQ(run.status, kExitFailure) << run.out << run.err;
  EXPECT_TRUE(Holds(run.out, "[ok]   port: " + sim.Port() + " (named with --port or KT9_PORT)\n")) << run.out;
  EXPECT_TRUE(Holds(run.out, "[ok]   access: you can open " + sim.Port())) << run.out;
  EXPECT_TRUE(Holds(run.out, "[fail] in use: " + sim.Port() + " is open in kt9-sim (pid " +
                                 std::to_string(sim.Pid()) + ")\n"))
      << run.out;

  const test::Kt9Run rule = test::RunKt9In(dir, "doctor --udev-rule --port " + sim.Port());
  EXPECT_EQ(rule.status, kExitNoDevice);
  EXPECT_EQ(rule.out, "");
  EXPECT_TRUE(Holds(rule.err, "is not a USB device")) << rule.err;
}

}  // namespace
}  // namespace kt9::cli
