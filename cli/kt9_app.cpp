// The kt9 command line as a whole: the global options, every subcommand, and
// the parse with its exit statuses.
#include <CLI/CLI.hpp>

#include "cli/commands.h"

namespace kt9::cli {

LinkOptions CliContext::Link() const {
  LinkOptions options = LinkOptions::FromEnvironment();
  if (!port.empty()) options.port = port;
  if (trace) options.trace = true;
  return options;
}

void AddGlobalOptions(CLI::App& app, CliContext& ctx) {
  // Subcommands hand options they do not know to the app, so the global
  // options work after the subcommand too (kt9 info --port P). This must be
  // set before the subcommands are added: they copy it when made.
  app.fallthrough();
  app.add_option("--port", ctx.port,
                 "Serial port of the pedal: a path, or usb:VID:PID[:SERIAL] (default: $KT9_PORT, then the one "
                 "serial device on the pedal's driver)");
  app.add_flag("--trace", ctx.trace,
               "Write every frame sent and received to standard error, decoded, then in hex (as $KT9_TRACE=1)");
  auto* quiet = app.add_flag("-q,--quiet", ctx.quiet, "No progress; only results and errors");
  auto* verbose = app.add_flag("-v,--verbose", ctx.verbose, "Say more: the port used and why, each step");
  quiet->excludes(verbose);
}

void AddEverything(CLI::App& app, CliContext& ctx) {
  app.set_version_flag("--version", std::string("kt9 ") + KT9_VERSION);
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);
  // CLI11 takes "/x" for an option on Windows by default: "kt9 show /Users/x/a.kt9"
  // must name a file there as everywhere. Set before the subcommands, which copy it.
  app.allow_windows_style_options(false);
  AddGlobalOptions(app, ctx);
  AddPortsCommand(app, ctx);
  AddDoctorCommand(app, ctx);
  AddLinkCommands(app, ctx);
  AddFileCommands(app, ctx);
  AddDiffCommand(app, ctx);
  AddBackupCommands(app, ctx);
  AddFirmwareCommands(app, ctx);
}

int RunKt9(CLI::App& app, CliContext& ctx, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }
  return ctx.exitCode;
}

}  // namespace kt9::cli
