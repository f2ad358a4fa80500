// kt9 ports: every serial device with what the system knows of it, and the
// one the pedal would be taken to be on, with the rule that chose it.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "link/port_list.h"

namespace kt9::cli {
namespace {

int ShowPorts(const CliContext& ctx) {
  const LinkOptions options = ctx.Link();
  std::string listFailure;
  const std::vector<SerialDevice> devices = ListSerialPorts(&listFailure);
  if (!listFailure.empty()) std::fprintf(stderr, "%s\n", listFailure.c_str());
  const PortChoice choice = ChoosePedalPort(devices, options.port);
  if (devices.empty()) std::printf("No serial devices found.\n");
  for (const SerialDevice& device : devices) {
    std::printf("%s %s\n", device.portName == choice.port ? "*" : " ", DescribeDevice(device).c_str());
  }
  if (!choice.port.empty()) {
    std::printf("* the pedal's port: %s (%s)\n", choice.port.c_str(), choice.rule.c_str());
    return kExitOk;
  }
  if (!choice.candidates.empty()) {
    std::fprintf(stderr, "No port chosen: %s\n", choice.rule.c_str());
  } else {
    std::fprintf(stderr, "No serial device looks like the pedal (%s).\n", choice.rule.c_str());
  }
  return kExitNoDevice;
}

}  // namespace

void AddPortsCommand(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("ports",
                     "List the serial devices (driver, USB ids and strings) and mark the one the pedal would use")
      ->callback([&ctx] { ctx.exitCode = ShowPorts(ctx); });
}

}  // namespace kt9::cli
