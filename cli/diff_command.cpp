// kt9 diff: what differs between two backups, or between a backup and the
// pedal, value by value. Exit statuses as diff's: 0 equal, 1 different, 2
// trouble (a file that cannot be read, a pedal that does not answer).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "records/field_diff.h"
#include "records/layout_conversion.h"
#include "operations/pedal_records.h"
#include "cli/backup_file_load.h"
#include "cli/commands.h"
#include "cli/terminal_ui.h"

namespace kt9::cli {
namespace {

struct DiffOptions {
  std::string first;
  std::string second;
  bool pedal = false;
};

// The pedal's records as a backup reads them (patch names cleaned the same
// way), or nothing with the reason on standard error. `status` gets
// the exit status for the failure.
std::optional<BackupContents> ReadPedal(const CliContext& ctx, int& status) {
  TerminalUi ui(ctx.Level());
  ui.DetailPort(ctx.Link().port);
  OperationOutcome failure;
  std::string port;
  std::optional<BackupContents> contents = ReadWholePedal(ui, ctx.Link(), failure, &port);
  if (contents) return contents;
  if (failure.error == OperationError::NoDevice) {
    status = ExitStatus(failure);
  } else if (failure.error == OperationError::WrongMode) {
    status = kExitWrongMode;
  } else if (failure.error == OperationError::Stopped) {
    ui.ShowMessage("Stopped: nothing was compared. The KT-9 was only read and is unchanged.");
    status = kExitInterrupted;
  } else {
    if (failure.error == OperationError::ReadFailed) {
      ui.ShowMessage("Could not read all of the pedal's records from " + port + ".");
    }
    status = kExitUsage;
  }
  return std::nullopt;
}

int Diff(const CliContext& ctx, const DiffOptions& options) {
  if (options.pedal == !options.second.empty()) {
    std::fprintf(stderr, "kt9 diff compares two backup files (A B) or a file with the pedal (A --pedal).\n");
    return kExitUsage;
  }
  const std::optional<BackupContents> first = LoadBackupFile(options.first);
  if (!first) return kExitUsage;
  int status = kExitUsage;
  std::optional<BackupContents> second = options.pedal ? ReadPedal(ctx, status) : LoadBackupFile(options.second);
  if (!second) return status;
  const std::string secondName = options.pedal ? "the pedal" : options.second;
  if (second->layout != first->layout) {
    // Compared in the first one's layout, as a restore of the second into a
    // pedal of the first one's generation would write it.
    std::fprintf(stderr, "%s is in the %s layout, %s in the %s layout: compared after converting %s.\n",
                 options.first.c_str(), LayoutName(first->layout), secondName.c_str(), LayoutName(second->layout),
                 secondName.c_str());
    ConvertContents(*second, first->layout);
  }
  const BackupDiff diff = DiffBackups(*first, *second);
  for (const std::string& line : diff.Lines()) std::printf("%s\n", line.c_str());
  return diff.Equal() ? kExitOk : kExitFailure;
}

}  // namespace

void AddDiffCommand(CLI::App& app, CliContext& ctx) {
  auto options = std::make_shared<DiffOptions>();
  auto* diff = app.add_subcommand(
      "diff", "Compare two backup files, or a backup file with the pedal (--pedal), value by value");
  diff->add_option("A", options->first, "KT-9 Backup file")->required();
  auto* second = diff->add_option("B", options->second, "KT-9 Backup file to compare with");
  auto* pedal = diff->add_flag("--pedal", options->pedal, "Compare with the pedal's current contents");
  second->excludes(pedal);
  diff->footer("Exit status: 0 equal, 1 different, 2 trouble (a file that cannot be read, a pedal that does not "
               "answer), 3 no pedal found.");
  diff->callback([&ctx, options] { ctx.exitCode = Diff(ctx, *options); });
}

}  // namespace kt9::cli
