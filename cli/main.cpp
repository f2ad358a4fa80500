// kt9: the command-line face of KT-9 Assistant.
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/utf8_arguments.h"
#include "protocol/trace_decode.h"

int main(int argc, char** argv) {
  using namespace kt9::cli;
  InstallInterruptHandler();
  kt9::RegisterTraceDecoding();
  CLI::App app{"KT-9 Assistant: backup, restore and firmware update of the KT-9 pedal", "kt9"};
  CliContext ctx;
  AddEverything(app, ctx);
  // On Windows the arguments come from the UTF-16 command line, so paths
  // with letters outside the ANSI code page keep their names.
  const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return RunKt9(app, ctx, static_cast<int>(pointers.size()), pointers.data());
}
