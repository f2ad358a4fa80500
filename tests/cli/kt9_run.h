// kt9 run as a user runs it, in a folder of the test's choosing, with what it
// wrote to standard output and to standard error kept apart.
#pragma once

#include <string>

#include "backup/file_io.h"
#include "tests/support/sim_process.h"

namespace kt9::test {

struct Kt9Run {
  int status = -1;
  std::string out, err;
};

// Standard input is no terminal, and KT9_PORT and KT9_TRACE are unset.
inline Kt9Run RunKt9In(const TempDir& dir, const std::string& args) {
  const std::string errFile = dir.File(".stderr");
  const ToolRun run = RunCommand("cd '" + dir.Path() + "' && env -u KT9_PORT -u KT9_TRACE " + KT9_BINARY + " " +
                                 args + " 2>'" + errFile + "' </dev/null");
  return {run.status, run.output, ReadWholeFile(errFile).value_or("")};
}

inline bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace kt9::test
