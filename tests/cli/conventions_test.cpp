// What every kt9 command shares: global options before or after the
// subcommand, results on standard output and messages on standard error,
// progress lines when standard error is no terminal, the exit statuses, and
// the backup's default file name.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/kt9_run.h"

namespace kt9 {
namespace {

using test::Holds;
using test::Kt9Run;
using test::RunKt9In;

TEST(Conventions, GlobalOptionsWorkBeforeAndAfterTheSubcommand) {
  test::TempDir dir;
  test::SimProcess sim;
  ASSERT_TRUE(sim.Started());
  const std::string port = "--port " + sim.Port();
  for (const std::string& args : {port + " info", "info " + port, "-q info " + port, "info -v " + port,
                                  "info --trace " + port}) {
    SCOPED_TRACE(args);
    const Kt9Run run = RunKt9In(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Holds(run.out, "Firmware version word: 0x0105")) << run.out;
  }
  const Kt9Run traced = RunKt9In(dir, "info --trace " + port);
  EXPECT_TRUE(Holds(traced.err, "send 9: READ 0xFF00 len 2 ok\n")) << traced.err;
  const Kt9Run verbose = RunKt9In(dir, "info -v " + port);
  EXPECT_TRUE(Holds(verbose.err, "Port " + sim.Port() + " (named with --port or KT9_PORT)\n")) << verbose.err;
  EXPECT_EQ(RunKt9In(dir, "info -q -v " + port).status, 2);  // one or the other
}

TEST(Conventions, ResultsOnStandardOutputMessagesOnStandardError) {
  test::TempDir dir;
  test::SimProcess sim;
  ASSERT_TRUE(sim.Started());
  const std::string port = "--port " + sim.Port();
  const std::string fixture = std::string(KT9_BACKUP_FIXTURES) + "/hand_edited_legacy.kt9";
  struct Case {
    std::string args;
    int status;
    std::string out;  // a part of standard output; empty: nothing there
    std::string err;  // a part of standard error; empty: nothing there
  };
  const Case cases[] = {
      {port + " info", 0, "Record layout: extended", ""},
      {port + " boot-info", 5, "", "ERROR"},  // a normal-mode pedal: the status is no result
      {"--port /dev/kt9-none info", 3, "", "/dev/kt9-none does not exist"},
      {"show " + fixture, 0, "Patches: 2", "A restore would refuse it"},  // two patches: a cut file
      {"show missing.kt9 --system", 1, "", "missing.kt9"},
      {"frobnicate", 2, "", "Run with --help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Kt9Run run = RunKt9In(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    }
    if (!c.out.empty()) {
      EXPECT_TRUE(Holds(run.out, c.out)) << run.out;
    }
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
    if (!c.err.empty()) {
      EXPECT_TRUE(Holds(run.err, c.err)) << run.err;
    }
  }
}

TEST(Conventions, NoPedalAndTheHelpsExitStatuses) {
  test::TempDir dir;
  // The device list is a result even when no port is chosen; why not is a message.
  const Kt9Run ports = RunKt9In(dir, "--port usb:1209:0001:nothing ports");
  EXPECT_EQ(ports.status, 3);
  EXPECT_TRUE(Holds(ports.err, "No serial device looks like the pedal (no device matches usb:1209:0001:nothing)"))
      << ports.err;

  const Kt9Run run = RunKt9In(dir, "--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Holds(run.out, "3 no pedal found, 4 verification failed")) << run.out;
}

// A backup without a file name goes to the dated default in the current
// folder; its progress goes to a log as plain lines, never as a bar, and
// not at all with -q.
TEST(Conventions, BackupWithoutANameAndItsProgressOffATerminal) {
  test::TempDir dir;
  test::SimProcess sim;
  ASSERT_TRUE(sim.Started());
  const Kt9Run run = RunKt9In(dir, "backup --port " + sim.Port());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".kt9")) made.push_back(name);
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0].starts_with("KT-9 backup 20")) << made[0];
  EXPECT_TRUE(Holds(run.out, dir.File(made[0]))) << run.out;

  EXPECT_FALSE(Holds(run.err, "\r")) << run.err;
  EXPECT_TRUE(Holds(run.err, "Reading SYSTEM data: 0%\n")) << run.err;
  EXPECT_TRUE(Holds(run.err, "Reading PATCH data: 50%\n")) << run.err;
  EXPECT_TRUE(Holds(run.err, "Reading PATCH data: 100%\n")) << run.err;
  const auto lines = std::count(run.err.begin(), run.err.end(), '\n');
  EXPECT_GE(lines, 10);
  EXPECT_LE(lines, 30);  // every ten percent, not every record

  const Kt9Run quiet = RunKt9In(dir, "-q backup --port " + sim.Port());
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace kt9
