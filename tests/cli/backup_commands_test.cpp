// kt9 backup and kt9 restore as a user runs them, at the pedal's real pace:
// the file takes the place of the prompt, messages go to standard error, a
// summary of a saved backup to standard output, and the exit status says
// whether the operation succeeded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "operations/operation_steps.h"
#include "backup/safety_store.h"
#include "tests/backup/pedal_image.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::PedalImage;

// What the tool printed, its messages apart.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Quiet: standard error holds the operations' messages alone, no progress.
ToolRun RunKt9(const test::TempDir& dir, const std::string& args) {
  const std::string errFile = dir.File("stderr.txt");
  // Safety backups go to the test's own data folder.
  const test::ToolRun run = test::RunCommand(std::string("env -u KT9_PORT -u KT9_TRACE XDG_DATA_HOME=") +
                                             dir.File("data") + " " + KT9_BINARY + " -q " +
                                             args + " 2>" + errFile + " </dev/null");
  return {run.status, run.output, ReadWholeFile(errFile).value_or("")};
}

TEST(BackupCommands, BackupThenRestoreThroughTheTool) {
  test::TempDir dir;
  const PedalImage image = PedalImage::Random(0x0104, 61);
  image.Save(dir.File("pedal.bin"));
  test::SimProcess sim({"--memory", dir.File("pedal.bin")});
  ASSERT_TRUE(sim.Started());

  const ToolRun backup = RunKt9(dir, "--port " + sim.Port() + " backup " + dir.File("b.kt9"));
  EXPECT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(backup.out, "Saved the system settings and 99 patches (legacy layout) to " + dir.File("b.kt9") + "\n");
  EXPECT_EQ(backup.err, "");
  std::string expected;
  WriteBackupText(RecordLayout::Legacy, image.System(RecordLayout::Legacy), image.CleanPatches(RecordLayout::Legacy),
                  expected);
  EXPECT_TRUE(ReadWholeFile(dir.File("b.kt9")) == expected);

  // Three patches and the system settings keep the real pace short; the
  // safety backup of the pedal is the backup just made.
  const ToolRun restore = RunKt9(dir, "--port " + sim.Port() + " restore " + dir.File("b.kt9") + " --patches 3,1-2 --system");
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(restore.out, "Restored " + dir.File("b.kt9") + " into the pedal\n");
  const std::vector<std::string> safety = ListSafetyBackups(dir.File("data") + "/kt9-assistant/safety");
  ASSERT_EQ(safety.size(), 1u);
  EXPECT_TRUE(ReadWholeFile(safety[0]) == expected);
  EXPECT_EQ(restore.err, "Completed: All data written ok!\nThe system settings and 3 patches were written and "
                         "verified.\nWhat the KT-9 held before is saved in " + safety[0] + "\n");

  // Again: the pedal now holds those records as the file has them; --all
  // writes them anyway.
  const std::string again = "--port " + sim.Port() + " restore " + dir.File("b.kt9") + " --patches 1-3 --system " +
                            "--no-safety-backup";
  const ToolRun same = RunKt9(dir, again);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.err, "Completed: All data written ok!\nNothing was written: the system settings and the 3 patches "
                      "already matched the file.\n");
  const ToolRun all = RunKt9(dir, again + " --all");
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.err, "Completed: All data written ok!\nThe system settings and 3 patches were written and verified.\n");

  const ToolRun wrong = RunKt9(dir, "--port " + sim.Port() + " restore " + dir.File("b.kt9") + " --patches 0-3");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "--patches: \"0-3\" names no patches: give numbers from 1 to 99 or ranges such as 1-10\n");
}

TEST(BackupCommands, FailuresExitWithTheirStatusAndMessage) {
  test::TempDir dir;
  test::SimProcess sim({"--version-word", "0x0300"});
  ASSERT_TRUE(sim.Started());
  std::FILE* junk = std::fopen(dir.File("junk.kt9").c_str(), "w");
  std::fputs("not a backup", junk);
  std::fclose(junk);
  const std::string tooNew =
      "Sorry this program does not suport your firmware version\nNothing was changed on the KT-9. Back it up or "
      "restore it with a newer version of this program.\n";
  struct Case {
    std::string args;
    int status;
    std::string err;
  } const cases[] = {
      {"--port " + sim.Port() + " backup " + dir.File("x.kt9"), 1, tooNew},
      {"--port " + sim.Port() + " restore " + dir.File("junk.kt9"), 1, tooNew},
      {"--port " + dir.File("nowhere") + " restore " + dir.File("junk.kt9"), 3,
       "Device not found\n" + dir.File("nowhere") + " does not exist.\nSorry could not contact the KT-9. Check the USB "
       "connection.\n"},
      // Said before the pedal is asked anything (its firmware would be refused).
      {"--port " + sim.Port() + " backup " + dir.File("missing/x.kt9"), 1,
       "The folder " + dir.File("missing") + " does not exist. Nothing was read from the KT-9.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = RunKt9(dir, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(ReadWholeFile(dir.File("x.kt9")));
}

// With the real time-outs: a silent pedal ends the job within a few seconds
// (the version word asked twice, the bootloader once, the layout marker once).
TEST(BackupCommands, ASilentPedalEndsTheBackupQuickly) {
  test::TempDir dir;
  test::SimProcess sim({"--fault", "no-answer"});
  ASSERT_TRUE(sim.Started());
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = RunKt9(dir, "--port " + sim.Port() + " backup " + dir.File("x.kt9"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string(kNoContactMessage) + "\n");
  EXPECT_FALSE(ReadWholeFile(dir.File("x.kt9")));
}

}  // namespace
}  // namespace kt9
