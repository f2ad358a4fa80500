// Ctrl-C during a backup or a restore: the exchange under way is finished,
// then the operation stops and says what the pedal holds; a second Ctrl-C
// quits at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <thread>

#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "tests/backup/pedal_image.h"
#include "tests/cli/kt9_run.h"

namespace kt9 {
namespace {

using test::Holds;
using test::PedalImage;

// The simulated line is paced so that a job lasts long enough to be
// interrupted in the middle, whatever the machine's speed.
const std::vector<std::string> kPacedLine{"--line-rate", "230400"};

// kt9 started with `args`, interrupted `signals` times (10 ms apart) once its
// standard error shows `mark` (a progress line); its exit status and
// standard error.
test::Kt9Run Interrupt(const test::TempDir& dir, std::vector<std::string> args, const std::string& mark,
                       int signals) {
  const std::string errFile = dir.File(".stderr");
  std::remove(errFile.c_str());  // the mark must come from this run
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDWR);
    dup2(err, STDERR_FILENO);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(KT9_BINARY)};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    unsetenv("KT9_PORT");
    unsetenv("KT9_TRACE");
    setenv("XDG_DATA_HOME", (dir.Path() + "/data").c_str(), 1);  // safety backups in the test's folder
    execv(KT9_BINARY, argv.data());
    _exit(127);
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Holds(ReadWholeFile(errFile).value_or(""), mark) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (int i = 0; i < signals; ++i) {
    kill(child, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ReadWholeFile(errFile).value_or("")};
}

TEST(Interrupt, ARestoreStopsBetweenTwoPatchesAndSaysWhatWasWritten) {
  test::TempDir dir;
  const PedalImage before = PedalImage::Random(0x0104, 5);
  before.Save(dir.File("pedal.bin"));
  const PedalImage other = PedalImage::Random(0x0104, 6);
  std::string text;
  WriteBackupText(RecordLayout::Legacy, other.System(RecordLayout::Legacy), other.CleanPatches(RecordLayout::Legacy),
                  text);
  ASSERT_TRUE(WriteFileAtomically(dir.File("other.kt9"), text));
  std::vector<std::string> simArgs = kPacedLine;
  simArgs.insert(simArgs.end(), {"--memory", dir.File("pedal.bin")});
  test::SimProcess sim(simArgs);
  ASSERT_TRUE(sim.Started());

  // Stopped while the safety backup is being read: nothing was written.
  const test::Kt9Run early =
      Interrupt(dir, {"restore", "other.kt9", "--port", sim.Port()}, "Reading PATCH data: 20%", 1);
  EXPECT_EQ(early.status, 130) << early.err;
  EXPECT_TRUE(Holds(early.err, "Stopped: the restore was stopped while the safety backup was being read. Nothing was "
                               "written to the KT-9 Device.\n"))
      << early.err;

  const test::Kt9Run run = Interrupt(dir, {"restore", "other.kt9", "--no-safety-backup", "--port", sim.Port()},
                                     "Writing PATCH data: 40%", 1);
  EXPECT_EQ(run.status, 130) << run.err;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.err, match, std::regex("Stopped: the system settings and patches 1 to (\\d+) "
                                                           "were written; the other (\\d+) patches to restore still "
                                                           "hold what the KT-9 held before")))
      << run.err;
  EXPECT_TRUE(Holds(run.err, "Run the restore again")) << run.err;
  EXPECT_EQ(std::stoi(match[1]) + std::stoi(match[2]), 99);
  EXPECT_FALSE(Holds(run.err, "Completed")) << run.err;

  // What the message says is what the pedal holds: the file's patches up to
  // the stop, its own after it.
  sim.Stop();
  PedalImage after;
  after.bytes = test::ReadFileBytes(dir.File("pedal.bin"));
  ASSERT_EQ(after.bytes.size(), 0x10000u);
  const int written = std::stoi(match[1]);
  ASSERT_GT(written, 0) << run.err;
  ASSERT_LT(written, 99);
  const auto file = *ReadBackupText(text);
  EXPECT_EQ(after.Patch(RecordLayout::Legacy, written - 1), file.patches[written - 1]);
  EXPECT_EQ(after.Patch(RecordLayout::Legacy, written), before.Patch(RecordLayout::Legacy, written));
}

TEST(Interrupt, ABackupStopsWithoutSavingAndASecondCtrlCQuitsAtOnce) {
  test::TempDir dir;
  test::SimProcess sim(kPacedLine);
  ASSERT_TRUE(sim.Started());
  const test::Kt9Run stopped = Interrupt(dir, {"backup", "b.kt9", "--port", sim.Port()}, "Reading PATCH data: 30%", 1);
  EXPECT_EQ(stopped.status, 130) << stopped.err;
  EXPECT_TRUE(Holds(stopped.err, "Ctrl-C: stopping once the exchange with the pedal under way is done")) << stopped.err;
  EXPECT_TRUE(Holds(stopped.err, "Stopped: the backup was stopped before all patches were read, so nothing was saved"))
      << stopped.err;
  EXPECT_FALSE(ReadWholeFile(dir.File("b.kt9")));

  const auto start = std::chrono::steady_clock::now();
  const test::Kt9Run quit = Interrupt(dir, {"backup", "b.kt9", "--port", sim.Port()}, "Reading PATCH data: 30%", 2);
  EXPECT_EQ(quit.status, 130);
  EXPECT_FALSE(Holds(quit.err, "Stopped:")) << quit.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(ReadWholeFile(dir.File("b.kt9")));
}

}  // namespace
}  // namespace kt9
