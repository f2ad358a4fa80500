// Backup, restore and firmware update against kt9-sim, timed end to end. The
// restore is the whole of it: the safety backup of what the pedal held, the
// writes, and the read-back of what was written.
//
// Paced: kt9-sim carries the line at 115200 baud both ways, and each job's
// time is set against the wire time of the bytes it exchanged (10 bits a
// byte, both directions, as the simulator counted them): what is left over is
// waiting of our own. Unpaced: the same jobs as fast as the pseudo-terminal
// goes, at today's pace and at the classic pace of the first programs for the
// pedal (LinkOptions::Classic), and the speed-up between the two.
//
//   transfer_bench             the update writes a 64 KiB main program
//   transfer_bench --maximal   the update writes the largest image the chip takes
//   transfer_bench backup ...  only the jobs named (backup, restore, update);
//                              a restore restores the file a backup of the
//                              same run saved, so it needs the backup too
//
// kt9-mkhex is taken from the folder of this program, kt9-sim from the build.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_operation.h"
#include "backup/restore_operation.h"
#include "firmware/program_folder.h"
#include "firmware/update_procedure.h"
#include "tests/support/silent_ui.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBaud = 115200;
constexpr double kBitsPerByte = 10;

// Saves and opens `file`; answers No to every question (no restart).
class BenchUi : public kt9::test::SilentUi {
 public:
  explicit BenchUi(std::string file) : file_(std::move(file)) {}
  void ShowMessage(const std::string& text) override { last = text; }
  std::optional<std::string> AskSavePath(const std::string&) override { return file_; }
  std::optional<std::string> AskOpenPath() override { return file_; }
  std::string last;

 private:
  std::string file_;
};

struct Run {
  bool ok = false;
  double seconds = 0;
  uint64_t bytes = 0;  // both ways
  std::string message;
};

// Bytes the simulator counted, both ways.
uint64_t ReadStats(const std::string& path) {
  std::ifstream in(path);
  uint64_t total = 0;
  std::string word;
  for (uint64_t n = 0; in >> word >> n;) total += n;
  return total;
}

// One job: given link options for the simulator's port and the front end,
// its success.
using Job = std::function<bool(const kt9::LinkOptions&, BenchUi&)>;

Run Time(const Job& job, std::vector<std::string> simArgs, bool classic, const std::string& folder) {
  const std::string stats = folder + "transfer-bench.stats";
  std::remove(stats.c_str());
  simArgs.insert(simArgs.end(), {"--stats", stats});
  Run run;
  kt9::test::SimProcess sim(simArgs);
  if (!sim.Started()) {
    run.message = "kt9-sim did not start";
    return run;
  }
  kt9::LinkOptions options;
  options.port = sim.Port();
  if (classic) options = options.Classic();
  BenchUi ui(folder + "transfer-bench.kt9");
  const Clock::time_point start = Clock::now();
  run.ok = job(options, ui);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.message = ui.last;
  sim.Stop();
  run.bytes = ReadStats(stats);
  std::remove(stats.c_str());
  return run;
}

struct Named {
  const char* name;
  Job job;
  std::vector<std::string> simArgs;
  double wireTarget;     // at most this many times the wire time
  double speedUpTarget;  // at least this much faster than the classic pace
  // Pauses the pedal's storing asks for, part of the job time: kt9-sim
  // answers one busy poll after each write, so each record written waits up
  // to 10 ms for its next poll, and the system record 500 ms more.
  double storingPauses = 0;
};

}  // namespace

int main(int argc, char** argv) {
  bool maximal = false;
  std::vector<std::string> only;  // job names given; none: all
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--maximal") {
      maximal = true;
    } else {
      only.emplace_back(argv[i]);
    }
  }
  const auto wanted = [&](const char* name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
  };
  const std::string folder = kt9::ProgramDirectory();
  // The restore saves what the pedal held first: into a folder of the
  // benchmark's own, not the user's data folder.
  const kt9::test::TempDir data;
  ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  const std::string hex = folder + "transfer-bench.hex";
  const std::string make =
      "'" + folder + "kt9-mkhex' " + (maximal ? "--maximal" : "--main-bytes 65536") + " --out '" + hex + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "could not write %s\n", hex.c_str());
    return 1;
  }
  std::string lastBackupPath;
  const Named jobs[] = {
      {"backup",
       [&](const kt9::LinkOptions& options, BenchUi& ui) {
         return kt9::RunBackup(ui, options, lastBackupPath).Completed();
       },
       {}, 1.15, 10},
      {"restore",
       [&](const kt9::LinkOptions& options, BenchUi& ui) {
         return kt9::RunRestore(ui, options, lastBackupPath).Completed();
       },
       {}, 1.3, 10, 100 * 0.010 + 0.5},
      {"update",
       [&](const kt9::LinkOptions& options, BenchUi& ui) {
         kt9::Communicator link(options);
         if (!link.Open()) return false;
         kt9::UpdateRequest request{kt9::VerifyResult{kt9::FoundMode::kProgramming, {1, 2, 2, 3}}, hex};
         return kt9::RunUpdate(link, request, ui).Completed();
       },
       {"--bootloader"}, 1.15, 20},
  };
  bool allMet = true;
  std::printf("paced at %u baud: job time against the wire time of its bytes (10 bits a byte, both ways)\n", kBaud);
  for (const Named& j : jobs) {
    if (!wanted(j.name)) continue;
    std::vector<std::string> args = j.simArgs;
    args.insert(args.end(), {"--line-rate", std::to_string(kBaud)});
    const Run run = Time(j.job, args, false, folder);
    const double wire = static_cast<double>(run.bytes) * kBitsPerByte / kBaud;
    const double ratio = wire > 0 ? run.seconds / wire : 0;
    const bool met = run.ok && ratio <= j.wireTarget;
    allMet = allMet && met;
    std::printf("  %-8s %s %7.2f s, %8llu bytes, wire %6.2f s: %.3fx (target %.2fx) %s\n", j.name,
                run.ok ? "ok    " : "FAILED", run.seconds, static_cast<unsigned long long>(run.bytes), wire, ratio,
                j.wireTarget, met ? "met" : "MISSED");
    if (j.storingPauses > 0) {
      std::printf("           of which up to %.2f s are pauses for the pedal's storing (%.3fx the wire time)\n",
                  j.storingPauses, j.storingPauses / wire);
    }
    if (!run.ok) std::printf("           %s\n", run.message.c_str());
  }
  std::printf("unpaced: today's pace against the classic pace\n");
  for (const Named& j : jobs) {
    if (!wanted(j.name)) continue;
    const Run now = Time(j.job, j.simArgs, false, folder);
    const Run classic = Time(j.job, j.simArgs, true, folder);
    const double speedUp = now.seconds > 0 ? classic.seconds / now.seconds : 0;
    const bool met = now.ok && classic.ok && speedUp >= j.speedUpTarget;
    allMet = allMet && met;
    std::printf("  %-8s now %7.3f s%s, classic %7.2f s%s (%llu bytes each): %.1fx faster (target %.0fx) %s\n", j.name,
                now.seconds, now.ok ? "" : " FAILED", classic.seconds, classic.ok ? "" : " FAILED",
                static_cast<unsigned long long>(now.bytes), speedUp, j.speedUpTarget, met ? "met" : "MISSED");
  }
  std::printf("update image: %s\n", maximal ? "maximal" : "64 KiB main program");
  std::remove(hex.c_str());
  std::remove((folder + "transfer-bench.kt9").c_str());
  return allMet ? 0 : 1;
}
