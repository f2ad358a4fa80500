// kt9 info: what firmware the pedal runs.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "cli/terminal_ui.h"
#include "records/records.h"
#include "protocol/pedal_mode.h"
#include "protocol/device_requests.h"

namespace kt9::cli {
namespace {

// The record layout a version word selects, in the words kt9 info prints.
const char* LayoutName(uint16_t versionWord) {
  const std::optional<RecordLayout> layout = LayoutForVersion(versionWord);
  if (!layout) return "not supported (Sorry this program does not suport your firmware version)";
  return kt9::LayoutName(*layout);
}

int ShowInfo(const CliContext& ctx) {
  TerminalUi ui(ctx.Level());
  ui.DetailPort(ctx.Link().port);
  Communicator link(ctx.Link());
  if (!link.Open()) {
    ui.ShowDeviceNotFound(link.OpenHint());
    return kExitNoDevice;
  }
  DeviceRequests requests(link);
  std::optional<uint16_t> version = requests.ReadVersionWord();
  // One lost or garbled reply is asked again, as the backup and restore do.
  if (!version) version = requests.ReadVersionWord();
  if (!version) {
    if (AnswersAsBootloader(link)) {
      ui.ShowMessage(kInProgrammingModeMessage);
      return kExitWrongMode;
    }
    std::fprintf(stderr, "Could not read the firmware version word from the pedal on %s.\n",
                 link.PortName().c_str());
    return kExitFailure;
  }
  std::printf("Port: %s\n", link.PortName().c_str());
  std::printf("Firmware version word: 0x%04X\n", *version);
  std::printf("Record layout: %s\n", LayoutName(*version));
  return kExitOk;
}

}  // namespace

void AddLinkCommands(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("info", "Show the pedal's firmware version word and the record layout it selects")
      ->callback([&ctx] { ctx.exitCode = ShowInfo(ctx); });
}

}  // namespace kt9::cli
