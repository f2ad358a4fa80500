// kt9 backup and kt9 restore: the page's operations with the file from the
// command line in place of the file prompts.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_name.h"
#include "operations/backup_operation.h"
#include "backup/file_io.h"
#include "operations/restore_operation.h"
#include "cli/commands.h"
#include "cli/terminal_ui.h"

namespace kt9::cli {

namespace {

int Backup(const CliContext& ctx, std::string file) {
  TerminalUi ui(ctx.Level());
  if (file.empty()) {
    file = UnusedDefaultBackupPath();
    ui.Detail("No file given: the backup goes to " + file);
  }
  // Reading the pedal takes a while; a folder that cannot take the file is
  // said before, not after.
  std::string error;
  if (!CanWriteBeside(file, &error)) {
    std::fprintf(stderr, "%s. Nothing was read from the KT-9.\n", error.c_str());
    return kExitFailure;
  }
  ui.savePath = file;
  ui.DetailPort(ctx.Link().port);
  std::string lastBackupPath = file;
  BackupSummary summary;
  const OperationOutcome outcome = RunBackup(ui, ctx.Link(), lastBackupPath, &summary);
  if (outcome.Completed()) {
    std::printf("%s\n", SavedBackupMessage(summary).c_str());
  }
  return ExitStatus(outcome);
}

struct RestoreArguments {
  std::string file;
  std::string patches;  // --patches LIST; empty: every patch
  bool system = false;
  bool noSafetyBackup = false;
  bool all = false;
};

// Without --patches and --system everything is written; with either, only
// what they name.
int Restore(const CliContext& ctx, const RestoreArguments& arguments) {
  RestoreOptions options;
  options.safetyBackup = !arguments.noSafetyBackup;
  options.writeMatching = arguments.all;
  if (!arguments.patches.empty() || arguments.system) {
    options.selection.system = arguments.system;
    options.selection.patchSlots.clear();
    if (!arguments.patches.empty()) {
      std::string error;
      const std::optional<std::vector<int>> slots = ParsePatchNumbers(arguments.patches, &error);
      if (!slots) {
        std::fprintf(stderr, "--patches: %s\n", error.c_str());
        return kExitUsage;
      }
      options.selection.patchSlots = *slots;
    }
  }
  TerminalUi ui(ctx.Level());
  ui.openPath = arguments.file;
  ui.DetailPort(ctx.Link().port);
  std::string lastBackupPath;
  const OperationOutcome outcome = RunRestore(ui, ctx.Link(), lastBackupPath, options);
  if (outcome.Completed()) std::printf("Restored %s into the pedal\n", arguments.file.c_str());
  return ExitStatus(outcome);
}

}  // namespace

void AddBackupCommands(CLI::App& app, CliContext& ctx) {
  auto backupFile = std::make_shared<std::string>();
  auto* backup = app.add_subcommand("backup", "Read the pedal's system settings and 99 patches into a KT-9 Backup file");
  backup->add_option("FILE", *backupFile,
                     "The backup file to write (replaced once the new one is complete); default: "
                     "\"KT-9 backup YYYY-MM-DD HHMM.kt9\" in the current folder");
  backup->callback([&ctx, backupFile] { ctx.exitCode = Backup(ctx, *backupFile); });

  auto restoreArguments = std::make_shared<RestoreArguments>();
  auto* restore = app.add_subcommand("restore", "Write a KT-9 Backup file into the pedal, overwriting what is there");
  restore->add_option("FILE", restoreArguments->file, "The backup file to read")->required();
  restore
      ->add_option("--patches", restoreArguments->patches,
                   "Write only these patches, numbered as the pedal shows them (e.g. 1-10,17); the system "
                   "settings only with --system")
      ->type_name("LIST");
  restore->add_flag("--system", restoreArguments->system,
                    "Write the system settings (with --patches, or alone to write nothing else)");
  restore->add_flag("--no-safety-backup", restoreArguments->noSafetyBackup,
                    "Do not save what the pedal holds before overwriting it");
  restore->add_flag("--all", restoreArguments->all,
                    "Write every record named, even those the pedal already holds as the file has them (by "
                    "default only the records that differ are written)");
  restore->callback([&ctx, restoreArguments] { ctx.exitCode = Restore(ctx, *restoreArguments); });
}

}  // namespace kt9::cli
