// kt9 doctor: what stands between the user and the pedal, with a fix for
// each; --udev-rule prints a rule for exactly the pedal found.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/doctor_checks.h"

namespace kt9::cli {
namespace {

int Doctor(const CliContext& ctx) {
  const DoctorFacts facts = GatherDoctorFacts(ctx.Link().port);
  const std::vector<Finding> findings = Diagnose(facts);
  std::fputs(FormatFindings(findings).c_str(), stdout);
  return DoctorExitStatus(facts, findings);
}

int PrintUdevRule(const CliContext& ctx) {
  const DoctorFacts facts = GatherDoctorFacts(ctx.Link().port);
  if (!facts.pedal || !facts.pedal->usb) {
    std::fprintf(stderr, "%s\n",
                 facts.choice.port.empty()
                     ? ("No pedal found to write a rule for: " + facts.choice.rule +
                        ". Connect it and switch it on, or name it with --port.")
                           .c_str()
                     : (facts.choice.port + " is not a USB device; a rule is made for the pedal's USB ids.").c_str());
    return kExitNoDevice;
  }
  std::fputs(UdevRule(*facts.pedal->usb).c_str(), stdout);
  std::fprintf(stderr, "Install it and reload udev with:\n  %s\nthen unplug and replug the pedal.\n",
               UdevInstallCommand().c_str());
  return kExitOk;
}

}  // namespace

void AddDoctorCommand(CLI::App& app, CliContext& ctx) {
  auto udevRule = std::make_shared<bool>(false);
  auto* doctor = app.add_subcommand(
      "doctor",
      "Check what stands between you and the pedal (port, permissions, ModemManager, other programs, brltty)");
  doctor->add_flag("--udev-rule", *udevRule,
                   "Print a udev rule for the pedal found (access for the logged-in user, ModemManager kept away) "
                   "and the command that installs it");
  doctor->footer("Exit status: 0 nothing stands in the way, 1 something does, 3 no pedal found.");
  doctor->callback([&ctx, udevRule] { ctx.exitCode = *udevRule ? PrintUdevRule(ctx) : Doctor(ctx); });
}

}  // namespace kt9::cli
