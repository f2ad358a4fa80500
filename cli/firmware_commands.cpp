// kt9 boot-info and kt9 update: the update page's Verify and Upgrade on the
// terminal, for a pedal started in programming mode.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/terminal_ui.h"
#include "operations/verify.h"
#include "firmware/program_folder.h"
#include "protocol/pedal_mode.h"
#include "operations/update_procedure.h"

namespace kt9::cli {
namespace {

struct UpdateOptions {
  std::string hexFile;
  bool list = false;
  bool restart = false;
  bool noRestart = false;
  bool verifyAnyhow = false;
  bool noVerify = false;
};

// The page's Verify: open the link, ask the bootloader, print the status.
std::optional<VerifyResult> Verify(Communicator& link, TerminalUi& ui) {
  ui.DetailPort(link.Options().port);
  if (!link.Open()) {
    ui.ShowDeviceNotFound(link.OpenHint());
    ui.ShowMessage(kCommunicationClosed);
    return std::nullopt;
  }
  const VerifyResult found = RunVerify(link);
  // The versions are the result; a status that says what went wrong is a
  // message.
  std::FILE* to = found.Found() ? stdout : stderr;
  std::fprintf(to, "%s\n", VerifyStatusText(found).c_str());
  std::fflush(to);
  if (found.mode == FoundMode::kNormal) ui.ShowMessage(kInNormalModeMessage);
  return found;
}

int ShowBootInfo(const CliContext& ctx) {
  TerminalUi ui(ctx.Level());
  Communicator link(ctx.Link());
  const std::optional<VerifyResult> found = Verify(link, ui);
  if (!found) return kExitNoDevice;
  if (found->mode == FoundMode::kNormal) return kExitWrongMode;
  return found->Found() ? kExitOk : kExitFailure;
}

// The firmware files the update page offers, one path a line.
int ListFirmwareFiles() {
  const std::vector<std::string> files = FirmwareFiles();
  for (const std::string& file : files) std::printf("%s\n", file.c_str());
  if (files.empty()) {
    std::string folders;
    for (const std::string& folder : FirmwareFolders()) folders += "\n  " + folder;
    std::fprintf(stderr, "No firmware files (*.hex) in:%s\n", folders.c_str());
  }
  return kExitOk;
}

// The update's questions are answered from the options; one without an
// option is asked on the terminal (No when there is none).
int Update(const CliContext& ctx, const UpdateOptions& options) {
  if (options.list) return ListFirmwareFiles();
  if (options.hexFile.empty()) {
    std::fprintf(stderr, "kt9 update needs the firmware file (HEXFILE); kt9 update --list shows those offered.\n");
    return kExitUsage;
  }
  TerminalUi ui(ctx.Level());
  if (options.restart || options.noRestart) {
    ui.answers[Question::RestartNow] = options.restart;
    ui.answers[Question::Restart] = options.restart;
  }
  if (options.verifyAnyhow) ui.answers[Question::VerifyAnyhow] = true;
  Communicator link(ctx.Link());
  const std::optional<VerifyResult> found = Verify(link, ui);
  if (!found) return kExitNoDevice;
  // A pedal in normal mode has been told how to start programming mode.
  if (found->mode == FoundMode::kNormal) return kExitWrongMode;
  UpdateRequest request;
  request.verified = *found;  // the update refuses unless it found the bootloader
  request.firmwarePath = options.hexFile;
  request.verifyProgram = !options.noVerify;
  ui.ProgressOpen();  // the update names each of its steps on the bar
  const OperationOutcome outcome = RunUpdate(link, request, ui);
  ui.ProgressClose();
  return ExitStatus(outcome);
}

}  // namespace

void AddFirmwareCommands(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("boot-info", "Ask the bootloader of a pedal in programming mode for its versions")
      ->callback([&ctx] { ctx.exitCode = ShowBootInfo(ctx); });

  auto options = std::make_shared<UpdateOptions>();
  CLI::App* update = app.add_subcommand("update", "Program the pedal's firmware from an Intel HEX file");
  auto* hexFile = update->add_option("HEXFILE", options->hexFile, "The firmware file");
  update->add_flag("--list", options->list, "List the firmware files offered (beside the program and in its data folder)")
      ->excludes(hexFile);
  CLI::Option* restart = update->add_flag("--restart", options->restart, "Restart the pedal when the update is done");
  CLI::Option* noRestart = update->add_flag("--no-restart", options->noRestart, "Leave the pedal in programming mode");
  restart->excludes(noRestart);
  update->add_flag("--verify-anyhow", options->verifyAnyhow,
                   "After a failure, declare the firmware verified all the same");
  update->add_flag("--no-verify", options->noVerify,
                   "Do not read the main program back before declaring it verified (saves one read per block)");
  update->callback([&ctx, options] { ctx.exitCode = Update(ctx, *options); });
}

}  // namespace kt9::cli
