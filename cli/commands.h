// The kt9 subcommands. Each group registers its subcommands on the CLI11 app;
// a subcommand's callback leaves its exit status in the context.
//
// Every command writes what a script consumes (a listing, a result line) to
// standard output, and messages, questions and progress to standard error.
#pragma once

#include <string>

#include "common/operation_outcome.h"
#include "link/communicator.h"

namespace CLI {
class App;
}

namespace kt9::cli {

// Exit statuses of the tool. Scripts rely on them: keep the numbers.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;       // a failed operation, a bad file; for diff: the backups differ
inline constexpr int kExitUsage = 2;         // the command line itself is wrong; for diff: a file cannot be read
inline constexpr int kExitNoDevice = 3;      // no pedal port found, or it cannot be opened
inline constexpr int kExitVerification = 4;  // written, but what was read back differs
inline constexpr int kExitWrongMode = 5;      // the pedal answers in the other mode (normal or programming)
inline constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C (as a shell reports SIGINT)

// The exit statuses as --help and the man page list them.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 success (diff: the backups are equal), 1 failure (diff: they differ), "
    "2 usage error or unreadable file, 3 no pedal found, 4 verification failed, 5 the pedal is in the other mode "
    "(programming mode for backup, restore and info; normal mode for boot-info and update), 130 stopped by Ctrl-C.";

enum class Verbosity { Quiet, Normal, Verbose };

// The exit status of an operation's outcome: the one place that maps them.
int ExitStatus(const OperationOutcome& outcome);

struct CliContext {
  std::string port;  // --port PATH or usb:VID:PID[:SERIAL]; empty: KT9_PORT, then discovery
  bool trace = false;
  bool quiet = false;
  bool verbose = false;
  int exitCode = kExitOk;

  // The link options every operation of this run uses.
  LinkOptions Link() const;
  Verbosity Level() const { return quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal; }
};

// The global options (--port, --trace, -q, -v), accepted before or after the
// subcommand.
void AddGlobalOptions(CLI::App& app, CliContext& ctx);

void AddLinkCommands(CLI::App& app, CliContext& ctx);      // info
void AddPortsCommand(CLI::App& app, CliContext& ctx);      // ports
void AddDoctorCommand(CLI::App& app, CliContext& ctx);     // doctor
void AddFileCommands(CLI::App& app, CliContext& ctx);      // show, convert
void AddDiffCommand(CLI::App& app, CliContext& ctx);       // diff
void AddBackupCommands(CLI::App& app, CliContext& ctx);    // backup, restore
void AddFirmwareCommands(CLI::App& app, CliContext& ctx);  // boot-info, update

// The whole kt9 command line: the app with every option and subcommand.
void AddEverything(CLI::App& app, CliContext& ctx);
// Parses `argv` and runs the subcommand; the exit status.
int RunKt9(CLI::App& app, CliContext& ctx, int argc, const char* const* argv);

}  // namespace kt9::cli
