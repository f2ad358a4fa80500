// Every way a restore or an update fails, as a user meets it: kt9 at the
// link's real time-outs against kt9-sim with a fault, or with a backup file
// that must be refused. Each ends with a message that says what happened and,
// last, what to do next, with the exit status scripts rely on, and the
// simulator's request log shows what reached the pedal: a refused file
// nothing but the version read, a pedal that is gone nothing more after the
// one question that found it gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "common/next_steps.h"
#include "sim/test_firmware.h"
#include "tests/backup/pedal_image.h"
#include "tests/cli/kt9_run.h"

namespace kt9 {
namespace {

using test::Holds;
using test::PedalImage;

// A whole backup of a pedal, and files made from it the way they go wrong.
struct Fixtures {
  std::string whole;

  Fixtures() {
    const PedalImage image = PedalImage::Random(0x0105, 91);
    WriteBackupText(RecordLayout::Extended, image.System(RecordLayout::Extended),
                    image.CleanPatches(RecordLayout::Extended), whole);
  }
  // Where the n-th (from 1) start tag `tag` begins.
  std::size_t Nth(const std::string& tag, int n) const {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = whole.find(tag, at + 1);
    return at;
  }
  // A copy, a download or a disk that ran out after patch 98.
  std::string CutAfterPatch98() const { return whole.substr(0, Nth("<PATCH>", 99)); }
  // 300 patches, more than the reader reads.
  std::string ThreeHundredPatches() const {
    const std::size_t last = whole.rfind("<PATCH>"), end = whole.find("</PATCH_VEC>");
    std::string text = whole;
    for (int i = 99; i < 300; ++i) text.insert(end, whole.substr(last, end - last));
    return text;
  }
  // Patch 5's name edited to hold </PATCH>, which ends that patch early.
  std::string NameHoldingPatchEnd() const {
    std::string text = whole;
    return text.insert(Nth("<patch_name>", 5) + std::string_view("<patch_name>").size(), "AB</PATCH>CD");
  }
};

struct Row {
  const char* what;
  std::vector<std::string> simArgs;  // --bootloader first for an update
  std::string command;               // after --port; FILE is the backup file, HEX the firmware
  std::string file;                  // the backup file's text
  int status;
  std::vector<std::string> words;   // on standard error
  std::vector<std::string> absent;  // not on standard error
  std::vector<std::string> tail;    // the request log's last lines
  std::vector<std::string> never;   // lines the request log must not hold
  std::size_t requests = 0;         // the whole log's length; 0: not counted
};

TEST(FailureMessages, EveryFailureTellsTheTruthAndTheWayOut) {
  const Fixtures files;
  const std::string goneStep = kPedalGoneStep;
  const char* versionRead = "read 0xFF00 2";
  const char* anotherFile = "Nothing was written to the KT-9 Device.\nRestore another backup file instead.\n";
  const char* busyNextStep = "\nSwitch the KT-9 off and on again, then run the restore again to finish it";
  const char* notFinished =
      "\nThe update did not finish: the KT-9 stays in programming mode. Run the update again without switching it "
      "off.\n";
  const Row rows[] = {
      // Refused files: nothing but the version read reaches the pedal.
      {"a file cut after patch 98", {}, "restore FILE", files.CutAfterPatch98(), 1,
       {"holds only 98 of the 99 patches", anotherFile}, {}, {versionRead}, {}, 1},
      {"a file of 300 patches", {}, "restore FILE", files.ThreeHundredPatches(), 1,
       {"holds 300 patches, more than the 99", anotherFile}, {}, {versionRead}, {}, 1},
      {"a name holding </PATCH>", {}, "restore FILE", files.NameHoldingPatchEnd(), 1,
       {"patch 5 lacks fields that every backup holds (patch_name, patch_bpm_local, patch_bpm and 15 more)",
        anotherFile},
       {}, {versionRead}, {}, 1},
      // Written and stored, then the pedal fell silent during the read-back
      // (the version, then the system record and patch 1 read back): not
      // read back, which is not "different". Every record is written, so no
      // comparison reads them before.
      {"a read-back not answered", {"--fault", "go-silent:read@4"},
       "restore FILE --no-safety-backup --all --patches 1-3 --system", files.whole, 1,
       {"Failed: Not all data could be read back from the KT-9 Device\nNot read back (the KT-9 stopped answering): "
        "patches 2, 3.",
        "\n" + goneStep + "; then run the restore again to write and check those records once more.\n"},
       {"Read back different"}, {"read 0x1400 506", "status 0x0000 1"}, {"read 0x1600 506"}},
      // Busy for ever: given up after the busy limit, the record named, the
      // write neither called written nor not written.
      {"busy for ever storing the system settings", {"--fault", "busy-forever:write@1"},
       "restore FILE --no-safety-backup", files.whole, 1,
       {"still busy storing the system settings after 5 seconds.\nNot confirmed stored: the system settings.\n"
        "Not written: patches 1 to 99.",
        busyNextStep},
       {"Written: nothing"}, {"status 0x0000 1"}, {"write 0x1200 506"}},
      {"busy for ever storing patch 2", {"--fault", "busy-forever:write@3"}, "restore FILE --patches 1-3 --system",
       files.whole, 1,
       {"Written: the system settings and patch 1.\nNot confirmed stored: patch 2.\nNot written: patch 3.",
        "What the KT-9 held before is saved in ", std::string(busyNextStep) + ", or restore the safety backup"},
       {}, {"status 0x0000 1"}, {"write 0x1600 506"}},
      // Gone in the middle of the writes: one status poll finds it gone.
      {"the pedal gone while restoring", {"--fault", "go-silent:write@3"}, "restore FILE --no-safety-backup",
       files.whole, 1,
       {"The KT-9 stopped answering while patch 2 was written.",
        "\n" + goneStep + "; then run the restore again to finish it.\n"},
       {}, {"write 0x1400 506", "status 0x0000 1"}, {"write 0x1600 506"}},
      // Updates: a pedal gone is not asked "Verify anyhow?".
      {"the pedal gone during the update", {"--bootloader", "--fault", "go-silent:write@0x1880"}, "update HEX", "", 1,
       {"KT-9 Update FAILED:\nError: Failed writing to flash memory at adress [1880h]\t\n"
        "The KT-9 stopped answering, so nothing more was sent to it.\n" +
        goneStep + "; then run the update again. Until the update has run to its end, the KT-9 can only start in "
                   "programming mode.\n"},
       {"Verify anyhow?"}, {"write 0x001880", "version"}, {"verify"}},
      {"unplugged during the update", {"--bootloader", "--fault", "hang-up:write@0x1880"}, "update HEX", "", 1,
       {"The KT-9 stopped answering, so nothing more was sent to it.\n" + goneStep}, {"Verify anyhow?"},
       {"write 0x001880"}, {"verify"}},
      // A block the pedal does not take, the pedal still there: asked, and
      // told to run the update again without switching off.
      {"a block refused", {"--bootloader", "--fault", "no-answer:write@0x1880"}, "update HEX", "", 1,
       {"Error: Failed writing to flash memory at adress [1880h]\t\nVerify anyhow? [y/N] n (not a terminal)" +
        std::string(notFinished)},
       {}, {"write 0x001880", "version"}, {"verify"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    PedalImage::Random(0x0105, 92).Save(dir.File("pedal.bin"));
    std::vector<std::string> simArgs{"--log", dir.File("requests.log"), "--memory", dir.File("pedal.bin")};
    simArgs.insert(simArgs.end(), row.simArgs.begin(), row.simArgs.end());
    test::SimProcess sim(simArgs);
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(WriteFileAtomically(dir.File("backup.kt9"), row.file));
    {
      std::ofstream hex(dir.File("firmware.hex"), std::ios::binary);
      sim::TestFirmwareOptions firmware;
      firmware.mainBytes = 0x800;
      sim::WriteTestFirmware(firmware, hex);
    }
    std::string command = row.command;
    for (const auto& [name, file] : {std::pair<std::string_view, std::string>{"FILE", dir.File("backup.kt9")},
                                     {"HEX", dir.File("firmware.hex")}}) {
      if (const auto at = command.find(name); at != std::string::npos) command.replace(at, name.size(), file);
    }
    const auto start = std::chrono::steady_clock::now();
    const test::Kt9Run run = test::RunKt9In(dir, "-q --port " + sim.Port() + " " + command);
    // The busy limit is 5 s, a pedal's silence costs seconds: each of these
    // ends well within ten.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.status, row.status) << run.err;
    for (const std::string& word : row.words) EXPECT_TRUE(Holds(run.err, word)) << word << "\n---\n" << run.err;
    for (const std::string& word : row.absent) EXPECT_FALSE(Holds(run.err, word)) << word << "\n---\n" << run.err;
    sim.Stop();
    const std::vector<std::string> requests = test::ReadLines(dir.File("requests.log"));
    ASSERT_GE(requests.size(), row.tail.size());
    EXPECT_EQ(std::vector<std::string>(requests.end() - static_cast<std::ptrdiff_t>(row.tail.size()), requests.end()),
              row.tail);
    for (const std::string& line : row.never) {
      EXPECT_EQ(std::find(requests.begin(), requests.end(), line), requests.end()) << line;
    }
    if (row.requests != 0) {
      EXPECT_EQ(requests.size(), row.requests);
    }
  }
}

}  // namespace
}  // namespace kt9
