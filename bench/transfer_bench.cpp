// Backup, restore and firmware update against kt9-sim, timed end to end. The
// restore is the whole of it: the safety backup of what the pedal held, the
// writes, and the read-back of what was written.
//
// Paced: kt9-sim carries the line at 115200 baud both ways, and each job's
// time is set against the wire time of the bytes it exchanged (10 bits a
// byte, both directions, as the simulator counted them): what is left over is
// waiting of our own. Unpaced: the same jobs as fast as the pseudo-terminal
// goes, at today's pace and at the classic pace of the first programs for the
// pedal (bench/classic_pace.h), and the speed-up between the two. These
// restores write every record (RestoreOptions::writeMatching), as all
// restores once did.
//
// USB: kt9-sim --usb plays the pedal as the USB device it is (sim/usb_model.h):
// no baud rate, each reply on the next 1 ms frame after the request and the
// pedal's own work. Each job's time is set against its floor: a frame for
// every exchange the job cannot do without, plus the pedal's work on them
// (storing a record, erasing a page, programming a block). The restores
// start from a pedal that holds a backup and restore one differing in some
// patches; the update writes a whole-flash image shaped like the tool
// chain's (code, then erased words to the end of code memory).
//
//   transfer_bench             the update writes a 64 KiB main program
//   transfer_bench --maximal   the update writes the largest image the chip takes
//   transfer_bench --usb       only the USB rows
//   transfer_bench backup ...  only the jobs named (backup, restore, update);
//                              a paced or unpaced restore restores the file a
//                              backup of the same run saved, so it needs the
//                              backup too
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

#include "bench/classic_pace.h"
#include "link/communicator.h"
#include "operations/backup_operation.h"
#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "operations/restore_operation.h"
#include "protocol/bootloader_frame.h"
#include "firmware/program_folder.h"
#include "operations/update_procedure.h"
#include "sim/test_firmware.h"
#include "sim/usb_model.h"
#include "tests/support/silent_ui.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBaud = 115200;
constexpr double kBitsPerByte = 10;

// Saves and opens `file`; answers No to every question (no restart).
class BenchUi : public kt9::test::SilentUi {
 public:
  explicit BenchUi(std::string file) : file(std::move(file)) {}
  void ShowMessage(const std::string& text) override { last = text; }
  std::optional<std::string> AskSavePath(const std::string&) override { return file; }
  std::optional<std::string> AskOpenPath() override { return file; }
  std::string file;
  std::string last;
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

// Where a job's operations talk: the simulator's port, at today's pace or
// the classic one. Each operation opens the port anew, as the programs do.
struct PedalPort {
  kt9::LinkOptions options;
  bool classic = false;

  // Runs `operation` on the open port; false when it does not open.
  bool With(const std::function<bool(kt9::ByteStream&)>& operation) const {
    kt9::Communicator port(options);
    if (!port.Open()) return false;
    if (!classic) return operation(port);
    kt9::bench::ClassicPace paced(port);
    return operation(paced);
  }
};

// One job: given the simulator's port and the front end, its success.
using Job = std::function<bool(const PedalPort&, BenchUi&)>;

// `prepare`, when given, runs first on the same pedal, untimed.
Run Time(const Job& job, std::vector<std::string> simArgs, bool classic, const std::string& folder,
         const Job& prepare = {}) {
  const std::string stats = folder + "transfer-bench.stats";
  std::remove(stats.c_str());
  simArgs.insert(simArgs.end(), {"--stats", stats});
  Run run;
  kt9::test::SimProcess sim(simArgs);
  if (!sim.Started()) {
    run.message = "kt9-sim did not start";
    return run;
  }
  PedalPort link;
  link.options.port = sim.Port();
  link.classic = classic;
  BenchUi ui(folder + "transfer-bench.kt9");
  if (prepare && !prepare(link, ui)) {
    run.message = "preparing the pedal failed: " + ui.last;
    sim.Stop();
    return run;
  }
  const Clock::time_point start = Clock::now();
  run.ok = job(link, ui);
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

// The least a job takes on the USB model: the frames of the exchanges it
// cannot do without. A reply leaves on the first frame after its request
// and the pedal's work on it, so an exchange costs one frame more than the
// whole frames its work takes.
struct Floor {
  int exchanges = 0;
  int frames = 0;
  std::chrono::microseconds work{};  // the pedal's own, inside the frames

  // `count` times `each` exchanges, over which the pedal works `work` once.
  Floor& Add(int count, std::chrono::microseconds workEach = {}, int each = 1) {
    exchanges += count * each;
    frames += count * static_cast<int>(workEach / kt9::sim::kUsbFrame + 1);
    work += count * workEach;
    return *this;
  }
  double Seconds() const { return std::chrono::duration<double>(kt9::sim::kUsbFrame * frames).count(); }
};

// A backup: the version word, the system record and the 99 patches.
Floor BackupFloor() { return Floor{}.Add(1 + 1 + 99); }

// A restore into a pedal whose records differ from the file's in `records`:
// the backup's reads (for the safety backup), then for each record that
// differs its write and the status poll that finds it stored, the pedal
// storing it meanwhile, and its read-back.
Floor RestoreFloor(int records) { return BackupFloor().Add(records, kt9::sim::kRecordStore, 2).Add(records); }

// An update: the eight saved heads; the main program's erase, a write for
// each block that holds code and a read-back of every block; the vector
// area's erase, and its blocks written and read back; VerifyOK. The
// bootloader erases each page and programs each block written.
Floor UpdateFloor(int codeBlocks, int mainBlocks, int vectorBlocks) {
  const int mainPages = static_cast<int>((mainBlocks * kt9::kBlockBytes + kt9::kPageBytes - 1) / kt9::kPageBytes);
  return Floor{}
      .Add(8)
      .Add(1, kt9::sim::kPageErase * mainPages)
      .Add(codeBlocks, kt9::sim::kRowProgram)
      .Add(mainBlocks)
      .Add(1, kt9::sim::kPageErase)
      .Add(vectorBlocks, kt9::sim::kRowProgram)
      .Add(vectorBlocks)
      .Add(1);
}

// The backup at `from` with the patches of `slots` renamed, saved at `to`.
bool WriteVariant(const std::string& from, const std::vector<int>& slots, const std::string& to) {
  const std::optional<std::string> text = kt9::ReadWholeFile(from);
  std::optional<kt9::BackupContents> contents = text ? kt9::ReadBackupText(*text) : std::nullopt;
  if (!contents) return false;
  for (const int slot : slots) {
    kt9::WriteText(contents->patches[static_cast<std::size_t>(slot)], kt9::kPatchNameOffset, kt9::kPatchNameSize,
                   "Bench " + std::to_string(slot + 1));
  }
  std::string out;
  kt9::WriteBackupText(contents->layout, contents->system, contents->patches, out);
  return kt9::WriteFileAtomically(to, out);
}

// The line of a closing message that says what was written.
std::string WhatWasWritten(const std::string& message) {
  const std::size_t start = message.find("\r\n");
  if (start == std::string::npos) return {};
  return message.substr(start + 2, message.find("\r\n", start + 2) - start - 2);
}

struct UsbRow {
  const char* name;  // the job's name on the command line
  const char* what;
  Job prepare;  // untimed, on the same pedal
  Job job;
  std::vector<std::string> simArgs;
  Floor floor;
};

constexpr double kUsbTarget = 1.25;  // at most this many times the floor
// The jobs take a fraction of a second to a few seconds, so a busy machine
// (another build, a disk flush) shows in a single run: each is run this many
// times, on a fresh pedal each, and the best run counts.
constexpr int kUsbRuns = 3;

// The USB rows; false when one missed its target.
bool RunUsbRows(const std::vector<UsbRow>& rows, const std::function<bool(const char*)>& wanted,
                const std::string& folder) {
  bool allMet = true;
  std::printf("USB model (kt9-sim --usb): the best of %d runs against the job's floor, the %lld ms frames of the "
              "exchanges it needs, the pedal's own work included\n",
              kUsbRuns,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(kt9::sim::kUsbFrame).count()));
  for (const UsbRow& row : rows) {
    if (!wanted(row.name)) continue;
    std::vector<std::string> args = row.simArgs;
    args.push_back("--usb");
    Run run = Time(row.job, args, false, folder, row.prepare);
    for (int again = 1; again < kUsbRuns && run.ok; ++again) {
      const Run next = Time(row.job, args, false, folder, row.prepare);
      if (!next.ok || next.seconds < run.seconds) run = next;
    }
    const double floor = row.floor.Seconds();
    const double ratio = run.seconds / floor;
    const bool met = run.ok && ratio <= kUsbTarget;
    allMet = allMet && met;
    std::printf("  %-31s %s %6.3f s, floor %6.3f s (%4d exchanges, %5.3f s of it the pedal's work): %.2fx (target "
                "%.2fx) %s\n",
                row.what, run.ok ? "ok    " : "FAILED", run.seconds, floor, row.floor.exchanges,
                std::chrono::duration<double>(row.floor.work).count(), ratio, kUsbTarget, met ? "met" : "MISSED");
    const std::string written = WhatWasWritten(run.message);
    if (!run.ok || written.rfind("Wrote", 0) == 0) std::printf("           %s\n", run.ok ? written.c_str() : run.message.c_str());
  }
  return allMet;
}

}  // namespace

int main(int argc, char** argv) {
  bool maximal = false;
  bool usbOnly = false;
  std::vector<std::string> only;  // job names given; none: all
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--maximal") {
      maximal = true;
    } else if (std::string(argv[i]) == "--usb") {
      usbOnly = true;
    } else {
      only.emplace_back(argv[i]);
    }
  }
  const auto wanted = [&](const char* name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
  };
  const auto wantedOnLine = [&](const char* name) { return !usbOnly && wanted(name); };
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
  // The USB update's whole-flash image: this many of the main program's
  // 1316 blocks hold code, as in a firmware the tool chain made.
  constexpr int kCodeBlocks = 353;
  const std::string usbHex = folder + "transfer-bench-usb.hex";
  const std::string makeUsb = "'" + folder + "kt9-mkhex' --whole-flash --main-bytes " +
                              std::to_string(kCodeBlocks * kt9::kBlockBytes) + " --out '" + usbHex + "'";
  if (std::system(makeUsb.c_str()) != 0) {
    std::fprintf(stderr, "could not write %s\n", usbHex.c_str());
    return 1;
  }
  const auto update = [](const std::string& file) -> Job {
    return [file](const PedalPort& pedal, BenchUi& ui) {
      return pedal.With([&](kt9::ByteStream& link) {
        kt9::UpdateRequest request{kt9::VerifyResult{kt9::FoundMode::kProgramming, {1, 2, 2, 3}}, file};
        return kt9::RunUpdate(link, request, ui).Completed();
      });
    };
  };
  std::string lastBackupPath;
  const Named jobs[] = {
      {"backup",
       [&](const PedalPort& pedal, BenchUi& ui) {
         return pedal.With([&](kt9::ByteStream& link) { return kt9::RunBackup(link, ui, lastBackupPath).Completed(); });
       },
       {}, 1.15, 10},
      {"restore",
       [&](const PedalPort& pedal, BenchUi& ui) {
         kt9::RestoreOptions everything;
         everything.writeMatching = true;
         return pedal.With(
             [&](kt9::ByteStream& link) { return kt9::RunRestore(link, ui, lastBackupPath, everything).Completed(); });
       },
       {}, 1.3, 10, 100 * 0.010 + 0.5},
      {"update", update(hex), {"--bootloader"}, 1.15, 20},
  };
  bool allMet = true;
  if (!usbOnly) {
    std::printf("paced at %u baud: job time against the wire time of its bytes (10 bits a byte, both ways)\n", kBaud);
  }
  for (const Named& j : jobs) {
    if (!wantedOnLine(j.name)) continue;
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
  if (!usbOnly) std::printf("unpaced: today's pace against the classic pace\n");
  for (const Named& j : jobs) {
    if (!wantedOnLine(j.name)) continue;
    const Run now = Time(j.job, j.simArgs, false, folder);
    const Run classic = Time(j.job, j.simArgs, true, folder);
    const double speedUp = now.seconds > 0 ? classic.seconds / now.seconds : 0;
    const bool met = now.ok && classic.ok && speedUp >= j.speedUpTarget;
    allMet = allMet && met;
    std::printf("  %-8s now %7.3f s%s, classic %7.2f s%s (%llu bytes each): %.1fx faster (target %.0fx) %s\n", j.name,
                now.seconds, now.ok ? "" : " FAILED", classic.seconds, classic.ok ? "" : " FAILED",
                static_cast<unsigned long long>(now.bytes), speedUp, j.speedUpTarget, met ? "met" : "MISSED");
  }
  if (!usbOnly) std::printf("update image: %s\n", maximal ? "maximal" : "64 KiB main program");

  // A pedal that holds a backup (made, then restored, so the pedal holds its
  // records byte for byte), and the backup with the patches of `slots`
  // renamed ready to restore.
  const std::string base = folder + "transfer-bench-base.kt9";
  const std::string variant = folder + "transfer-bench-variant.kt9";
  const auto holdingBackup = [&](std::vector<int> slots) -> Job {
    return [&, slots](const PedalPort& pedal, BenchUi& ui) {
      std::string last;
      ui.file = base;
      const bool held =
          pedal.With([&](kt9::ByteStream& link) { return kt9::RunBackup(link, ui, last).Completed(); }) &&
          pedal.With([&](kt9::ByteStream& link) { return kt9::RunRestore(link, ui, last).Completed(); });
      if (!held) return false;
      ui.file = variant;
      return WriteVariant(base, slots, variant);
    };
  };
  const Job restoreVariant = [](const PedalPort& pedal, BenchUi& ui) {
    std::string last;
    return pedal.With([&](kt9::ByteStream& link) { return kt9::RunRestore(link, ui, last).Completed(); });
  };
  std::vector<int> everySlot(kt9::kPatchSlots);
  for (int slot = 0; slot < kt9::kPatchSlots; ++slot) everySlot[static_cast<std::size_t>(slot)] = slot;
  const int mainBlocks = static_cast<int>((kt9::sim::kMaximalMainBytes + kt9::kBlockBytes - 1) / kt9::kBlockBytes);
  const int vectorBlocks = static_cast<int>((kt9::kVectorSegmentLast + kt9::kBlockBytes) / kt9::kBlockBytes);
  const std::vector<UsbRow> usbRows = {
      {"backup", "backup", {}, jobs[0].job, {}, BackupFloor()},
      {"restore", "restore, 5 patches differ", holdingBackup({2, 16, 39, 40, 98}), restoreVariant, {}, RestoreFloor(5)},
      {"restore", "restore, all 99 patches differ", holdingBackup(everySlot), restoreVariant, {}, RestoreFloor(99)},
      {"update", "update, whole-flash image", {}, update(usbHex), {"--bootloader"},
       UpdateFloor(kCodeBlocks, mainBlocks, vectorBlocks)},
  };
  allMet = RunUsbRows(usbRows, wanted, folder) && allMet;
  std::printf("USB update image: whole flash, %d of its %d main-program blocks hold code\n", kCodeBlocks, mainBlocks);
  for (const std::string& file : {hex, usbHex, folder + "transfer-bench.kt9", base, variant}) std::remove(file.c_str());
  return allMet ? 0 : 1;
}
