// kt9: the command-line face of KT-9 Assistant.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/interrupt.h"

int main(int argc, char** argv) {
  using namespace kt9::cli;
  InstallInterruptHandler();
  CLI::App app{"KT-9 Assistant: backup, restore and firmware update of the KT-9 pedal", "kt9"};
  CliContext ctx;
  AddEverything(app, ctx);
  return RunKt9(app, ctx, argc, argv);
}
