// What reading back costs: a whole restore (system settings and 99 patches)
// and a whole firmware update against kt9-sim under the link's real
// time-outs, with the replies paced at the line's 115200 baud and unpaced.
// The restore's phases are timed from its progress statuses (safety backup,
// writes, read-back); the update is run with and without the read-back of
// the main program and the difference printed.
//
//   readback_bench            maximal firmware image (about 1,300 blocks: many minutes)
//   readback_bench --quick    the demo-sized image
//
// kt9-mkhex is taken from the folder of this program, kt9-sim from the build.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "operations/backup_operation.h"
#include "operations/restore_operation.h"
#include "firmware/program_folder.h"
#include "operations/update_procedure.h"
#include "tests/support/silent_ui.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Notes when each progress status was first set after `Mark`, and answers
// the file prompts.
class TimingUi : public kt9::test::SilentUi {
 public:
  std::string path;
  std::vector<std::pair<std::string, Clock::time_point>> statuses;
  std::vector<std::string> messages;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::optional<std::string> AskSavePath(const std::string&) override { return path; }
  std::optional<std::string> AskOpenPath() override { return path; }
  void ProgressSetStatus(const std::string& text) override { statuses.emplace_back(text, Clock::now()); }

  // The time the n-th status with this text was set (from 0).
  Clock::time_point At(const std::string& text, int n = 0) const {
    for (const auto& [status, when] : statuses) {
      if (status == text && n-- == 0) return when;
    }
    return {};
  }
};

std::vector<std::string> SimArgs(bool paced, std::vector<std::string> more) {
  if (paced) more.insert(more.end(), {"--line-rate", "115200"});
  return more;
}

bool TimeRestore(const std::string& folder, bool paced) {
  kt9::test::SimProcess sim(SimArgs(paced, {}));
  if (!sim.Started()) return false;
  kt9::LinkOptions options;
  options.port = sim.Port();
  TimingUi backup;
  backup.path = folder + "readback-bench.kt9";
  std::string last;
  if (!kt9::RunBackup(backup, options, last).Completed()) return false;
  TimingUi ui;
  ui.path = backup.path;
  const Clock::time_point start = Clock::now();
  const bool restored = kt9::RunRestore(ui, options, last).Completed();
  const Clock::time_point end = Clock::now();
  std::remove(backup.path.c_str());
  if (!restored) {
    for (const std::string& message : ui.messages) std::fprintf(stderr, "message: %s\n", message.c_str());
    return false;
  }
  const double safety = Seconds(ui.At("Writing SYSTEM data", 1) - ui.At("Reading SYSTEM data"));
  const double writes = Seconds(ui.At("Reading the data back") - ui.At("Writing SYSTEM data", 1));
  const double readBack = Seconds(end - ui.At("Reading the data back"));
  std::printf(
      "restore, %s: %.1f s in all; safety backup %.1f s, writes %.1f s, read-back %.1f s (+%.0f%% on the "
      "writes)\n",
      paced ? "paced at 115200" : "unpaced", Seconds(end - start), safety, writes, readBack, 100.0 * readBack / writes);
  return true;
}

double TimeUpdate(const std::string& hex, bool paced, bool verifyProgram) {
  kt9::test::SimProcess sim(SimArgs(paced, {"--bootloader"}));
  if (!sim.Started()) return -1;
  kt9::LinkOptions options;
  options.port = sim.Port();
  kt9::Communicator link(options);
  if (!link.Open()) return -1;
  TimingUi ui;
  kt9::UpdateRequest request{kt9::VerifyResult{kt9::FoundMode::kProgramming, {1, 2, 2, 3}}, hex, verifyProgram};
  const Clock::time_point start = Clock::now();
  const bool completed = kt9::RunUpdate(link, request, ui).Completed();
  const double seconds = Seconds(Clock::now() - start);
  link.Close();
  return completed ? seconds : -1;
}

bool CompareUpdates(const std::string& hex, bool paced) {
  const double without = TimeUpdate(hex, paced, false);
  const double with = TimeUpdate(hex, paced, true);
  if (without < 0 || with < 0) return false;
  std::printf("update, %s: %.1f s without the read-back, %.1f s with it: +%.1f s (+%.0f%%)\n",
              paced ? "paced at 115200" : "unpaced", without, with, with - without, 100.0 * (with - without) / without);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const std::string folder = kt9::ProgramDirectory();
  // The restore's safety backups stay out of the user's own data folder.
  const std::string data = "/tmp/kt9-readback-bench-data";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string hex = "/tmp/kt9-readback-bench.hex";
  const std::string make = "'" + folder + "kt9-mkhex' " + (quick ? "" : "--maximal ") + "--out " + hex;
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "could not write %s\n", hex.c_str());
    return 1;
  }
  std::printf("real link time-outs; %s firmware image\n", quick ? "demo-sized" : "maximal");
  bool ok = true;
  for (const bool paced : {true, false}) ok = TimeRestore("/tmp/", paced) && ok;
  for (const bool paced : {true, false}) ok = CompareUpdates(hex, paced) && ok;
  std::remove(hex.c_str());
  std::system(("rm -rf '" + data + "'").c_str());
  if (!ok) std::fprintf(stderr, "a run failed\n");
  return ok ? 0 : 1;
}
