// The restore against kt9-sim: what the pedal's memory holds afterwards, in
// every combination of file and pedal layout, and the files and faults that
// must leave it alone.
#include "operations/restore_operation.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "operations/backup_operation.h"
#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "records/field_table.h"
#include "backup/file_io.h"
#include "records/layout_conversion.h"
#include "operations/operation_steps.h"
#include "protocol/pedal_mode.h"
#include "backup/safety_store.h"
#include "common/next_steps.h"
#include "tests/backup/pedal_image.h"
#include "tests/backup/scripted_ui.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::PedalImage;
using test::ScriptedUi;

constexpr uint16_t VersionOf(RecordLayout layout) { return layout == RecordLayout::Legacy ? 0x0104 : 0x0105; }

// The text of a backup file of `count` random patches in `layout`.
std::string BackupFileText(RecordLayout layout, int count, uint32_t seed) {
  const PedalImage source = PedalImage::Random(VersionOf(layout), seed);
  std::vector<Record> patches = source.CleanPatches(layout);
  patches.resize(count);
  std::string text;
  WriteBackupText(layout, source.System(layout), patches, text);
  return text;
}

// The memory a pedal of `layout` must hold after the restore of `text`: what
// the reader and the conversion give, at the system's and the first slots'
// places; every other byte as it was.
PedalImage AfterRestore(PedalImage image, RecordLayout layout, const std::string& text) {
  const BackupContents contents = *ReadBackupText(text);
  const bool same = contents.layout == layout;
  const bool extended = layout == RecordLayout::Extended;
  image.Put(kSystemAddress, same ? contents.system
                                 : extended ? SystemToExtended(contents.system) : SystemToLegacy(contents.system));
  const std::vector<Record> patches = same ? contents.patches
                                      : extended ? PatchListToExtended(contents.patches)
                                                 : PatchListToLegacy(contents.patches);
  for (std::size_t slot = 0; slot < patches.size(); ++slot) image.Put(*PatchAddress(slot), patches[slot]);
  return image;
}

// The safety backup a restore makes of `image`, as its text.
std::string SafetyText(const PedalImage& image, RecordLayout layout) {
  std::string text;
  WriteBackupText(layout, image.System(layout), image.CleanPatches(layout), text);
  return text;
}

class RestoreTest : public testing::Test {
 protected:
  // Safety backups go to a data folder of the test's own.
  RestoreTest() { ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1); }
  ~RestoreTest() override { ::unsetenv("XDG_DATA_HOME"); }
  std::string SafetyFolder() const { return dir_.File("data") + "/kt9-assistant/safety"; }

  void StartPedal(const PedalImage& image, std::vector<std::string> extra = {}) {
    image.Save(Memory());
    std::vector<std::string> args{"--memory", Memory()};
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = std::make_unique<test::SimProcess>(args);
    ASSERT_TRUE(sim_->Started());
    options_ = test::FastLinkOptions(sim_->Port());
  }
  std::string Memory() const { return dir_.File("pedal.bin"); }
  // The memory file once the simulator has saved it on its way out.
  std::vector<uint8_t> MemoryAfterStop() {
    sim_->Stop();
    return test::ReadFileBytes(Memory());
  }
  std::string WriteBackupFile(const std::string& text) {
    const std::string path = dir_.File("backup.kt9");
    EXPECT_TRUE(WriteFileAtomically(path, text));
    return path;
  }

  test::TempDir dir_;
  std::unique_ptr<test::SimProcess> sim_;
  LinkOptions options_;
  ScriptedUi ui_;
  std::string lastBackupPath_;
};

// Every combination of file and pedal layout: the pedal holds the converted
// records, the safety backup holds what it held before, and the closing
// message says what was checked, where the safety backup is and, once, what
// the conversion left out.
TEST_F(RestoreTest, ThePedalHoldsWhatTheReaderAndTheConversionGive) {
  struct Case {
    RecordLayout file, pedal;
    const char* losses;  // the closing message's last line; empty when the layouts agree
  } const cases[] = {
      {RecordLayout::Legacy, RecordLayout::Legacy, ""},
      {RecordLayout::Extended, RecordLayout::Extended, ""},
      {RecordLayout::Legacy, RecordLayout::Extended,
       "\r\nThe extended layout of this KT-9 cannot hold these settings of the file, so they were left out: each "
       "patch's patch_fxtarget."},
      {RecordLayout::Extended, RecordLayout::Legacy,
       "\r\nThe legacy layout of this KT-9 cannot hold these settings of the file, so they were left out: input "
       "settings 4 to 10, and the names and set_ values of all ten input settings; the input selections "
       "sys_inp_set0 to sys_inp_set2 (the GK inputs come from input settings 1 to 3); the system's own GK_INP_VEC "
       "and normal guitar input fields; each patch's input selections pat_inp_set0 to pat_inp_set2; each patch's "
       "patch_bpm_local, patch_bpm and patch_depth."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.file)) + " file into a " + LayoutName(c.pedal) + " pedal");
    std::filesystem::remove_all(SafetyFolder());
    const PedalImage before = PedalImage::Random(VersionOf(c.pedal), 11);
    StartPedal(before);
    const std::string text = BackupFileText(c.file, 99, 12);
    ui_ = ScriptedUi{};
    ui_.openPath = WriteBackupFile(text);
    EXPECT_TRUE(RunRestore(ui_, options_, lastBackupPath_).Completed());
    const std::vector<std::string> safety = ListSafetyBackups(SafetyFolder());
    ASSERT_EQ(safety.size(), 1u);
    EXPECT_TRUE(ReadWholeFile(safety[0]) == SafetyText(before, c.pedal));
    EXPECT_EQ(ui_.messages, std::vector<std::string>{
                                "Completed: All data written ok!\r\nThe system settings and 99 patches were written "
                                "and verified.\r\nWhat the KT-9 held before is saved in " +
                                safety[0] + c.losses});
    EXPECT_EQ(ui_.statuses, (std::vector<std::string>{"Writing SYSTEM data", "Reading SYSTEM data", "Reading PATCH data",
                                                      "Writing SYSTEM data", "Writing PATCH data",
                                                      "Reading the data back"}));
    EXPECT_EQ(ui_.advances, 100 + 2 * 100);
    EXPECT_EQ(ui_.closed, 1);
    EXPECT_EQ(lastBackupPath_, dir_.File("backup.kt9"));
    EXPECT_TRUE(MemoryAfterStop() == AfterRestore(before, c.pedal, text).bytes);
  }
}

// A backup made by the backup and restored into another pedal of the same
// firmware gives that pedal the first one's records.
TEST_F(RestoreTest, ABackupRestoredIntoAFreshPedalCarriesEveryFileField) {
  const PedalImage first = PedalImage::Random(0x0105, 21);
  StartPedal(first);
  ui_.savePath = dir_.File("backup.kt9");
  ASSERT_TRUE(RunBackup(ui_, options_, lastBackupPath_).Completed());
  const std::string text = *ReadWholeFile(dir_.File("backup.kt9"));

  const PedalImage second = PedalImage::Random(0x0105, 22);
  StartPedal(second);
  ui_ = ScriptedUi{};
  ui_.openPath = dir_.File("backup.kt9");
  EXPECT_TRUE(RunRestore(ui_, options_, lastBackupPath_).Completed());
  sim_->Stop();
  PedalImage restored;
  restored.bytes = test::ReadFileBytes(Memory());
  std::string again;
  WriteBackupText(RecordLayout::Extended, restored.System(RecordLayout::Extended),
                  restored.CleanPatches(RecordLayout::Extended), again);
  EXPECT_TRUE(again == text);
}

// One write the pedal does not acknowledge (it still stores the bytes, as a
// pedal whose answer goes astray does): every later record is still
// written, and the failure is said once, at the end.
TEST_F(RestoreTest, AFailedPatchWriteIsReportedAfterAllWrites) {
  const PedalImage before = PedalImage::Random(0x0105, 31);
  StartPedal(before, {"--fault", "no-answer:write@3"});  // system, slot 0, then slot 1
  const std::string text = BackupFileText(RecordLayout::Extended, 99, 32);
  ui_.openPath = WriteBackupFile(text);
  EXPECT_EQ(RunRestore(ui_, options_, lastBackupPath_).error, OperationError::WriteFailed);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_TRUE(ui_.messages[0].starts_with("Failed: Not all data could be written to the KT-9 Device\r\nWhat the KT-9 "
                                          "held before is saved in "))
      << ui_.messages[0];
  EXPECT_EQ(ui_.advances, 300);
  EXPECT_TRUE(MemoryAfterStop() == AfterRestore(before, RecordLayout::Extended, text).bytes);
}

// The layout is the pedal's own word, asked twice, or its system record's
// marker; a restore never writes under a guess. A lost version reply once
// made a legacy file go into an extended pedal unconverted.
TEST_F(RestoreTest, NeverWritesUnderAGuessedLayout) {
  const std::string legacyFile = BackupFileText(RecordLayout::Legacy, 99, 61);
  PedalImage odd = PedalImage::Random(0x0105, 62);
  WriteU16(odd.bytes, kSystemAddress, 1500);
  struct Case {
    const char* what;
    PedalImage before;
    std::vector<std::string> args;
    OperationError error;
    std::vector<std::string> messages;
  } const cases[] = {
      {"version reply lost once", PedalImage::Random(0x0105, 63), {"--fault", "no-answer:read@1"},
       OperationError::None, {"Completed: All data written ok!"}},
      {"no version word, marker 2000", PedalImage::Random(0x0105, 64), {"--fault", "no-answer:read@0xFF00"},
       OperationError::None, {"Completed: All data written ok!"}},
      {"no version word, unknown marker", odd, {"--fault", "no-answer:read@0xFF00"}, OperationError::NoAnswer,
       {kNoContactMessage}},
      {"silent", odd, {"--fault", "no-answer"}, OperationError::NoAnswer, {kNoContactMessage}},
      {"programming mode", odd, {"--bootloader"}, OperationError::WrongMode, {kInProgrammingModeMessage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPedal(c.before, c.args);
    ui_ = ScriptedUi{};
    ui_.openPath = WriteBackupFile(legacyFile);
    EXPECT_EQ(RunRestore(ui_, options_, lastBackupPath_).error, c.error);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(ui_.messages[0].starts_with(c.messages[0])) << ui_.messages[0];
    const PedalImage after =
        c.error == OperationError::None ? AfterRestore(c.before, RecordLayout::Extended, legacyFile) : c.before;
    EXPECT_TRUE(MemoryAfterStop() == after.bytes);
  }
}

// A pedal that stops answering, or stays busy, ends the restore at once, and
// the message says what the pedal now holds and, last, what to do next. A
// record the pedal took but never said it had stored is told apart from
// those written and those not written.
TEST_F(RestoreTest, StopsWhenThePedalIsGoneOrStaysBusy) {
  const std::string file = BackupFileText(RecordLayout::Extended, 99, 71);
  const std::string orSafety = " run the restore again to finish it, or restore the safety backup to go back to what "
                               "the KT-9 held before.";
  const std::string gone = std::string(kPedalGoneStep) + "; then" + orSafety;
  const std::string stuck = "Switch the KT-9 off and on again, then" + orSafety;
  struct Case {
    const char* fault;
    int patchesTaken;  // the first patches the pedal holds afterwards, -1: not even the system record
    OperationError error;
    const char* message;
    const std::string& nextStep;
  } const cases[] = {
      {"go-silent:write@1", -1, OperationError::NoAnswer,
       "Failed: Not all data could be written to the KT-9 Device\r\n"
       "The KT-9 stopped answering while the system settings were written.\r\n"
       "Written: nothing.\r\n"
       "Not written: the system settings and patches 1 to 99.", gone},
      {"go-silent:write@5", 3, OperationError::NoAnswer,
       "Failed: Not all data could be written to the KT-9 Device\r\n"
       "The KT-9 stopped answering while patch 4 was written.\r\n"
       "Written: the system settings and patches 1 to 3.\r\n"
       "Not written: patches 4 to 99.", gone},
      {"busy-forever:write@3", 2, OperationError::WriteFailed,
       "Failed: Not all data could be written to the KT-9 Device\r\n"
       "The KT-9 was still busy storing patch 2 after 0.5 seconds.\r\n"
       "Written: the system settings and patch 1.\r\n"
       "Not confirmed stored: patch 2.\r\n"
       "Not written: patches 3 to 99.", stuck},
      {"busy-forever:write@1", 0, OperationError::WriteFailed,
       "Failed: Not all data could be written to the KT-9 Device\r\n"
       "The KT-9 was still busy storing the system settings after 0.5 seconds.\r\n"
       "Not confirmed stored: the system settings.\r\n"
       "Not written: patches 1 to 99.", stuck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const PedalImage before = PedalImage::Random(0x0105, 72);
    StartPedal(before, {"--fault", c.fault});
    ui_ = ScriptedUi{};
    ui_.openPath = WriteBackupFile(file);
    EXPECT_EQ(RunRestore(ui_, options_, lastBackupPath_).error, c.error);
    // The safety backup's place follows, then the way out.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(ui_.messages[0].starts_with(std::string(c.message) + "\r\nWhat the KT-9 held before is saved in "))
        << ui_.messages[0];
    EXPECT_TRUE(ui_.messages[0].ends_with(".kt9\r\n" + c.nextStep)) << ui_.messages[0];
    const PedalImage after = c.patchesTaken < 0 ? before
                             : AfterRestore(before, RecordLayout::Extended,
                                            BackupFileText(RecordLayout::Extended, c.patchesTaken, 71));
    EXPECT_TRUE(MemoryAfterStop() == after.bytes);
  }
}

// A file that cannot be read, is no backup, would reach past the last patch
// slot, or lacks what every backup holds is refused before the first write:
// the pedal keeps every byte. The counts are those of the file.
TEST_F(RestoreTest, FilesThePedalMustNotTakeAreRefusedBeforeAnyWrite) {
  const std::string whole = BackupFileText(RecordLayout::Legacy, 99, 41);
  std::string hundred = whole;
  const std::size_t lastPatch = hundred.rfind("<PATCH>");
  const std::size_t vectorEnd = hundred.find("</PATCH_VEC>");
  const std::string onePatch = hundred.substr(lastPatch, vectorEnd - lastPatch);
  hundred.insert(vectorEnd, onePatch);
  std::string many = whole;
  for (int i = 99; i < 300; ++i) many.insert(many.find("</PATCH_VEC>"), onePatch);
  std::size_t patch51 = 0;
  for (int i = 0; i < 51; ++i) patch51 = whole.find("<PATCH>", patch51 + 1);
  std::string tagged = whole;
  std::size_t name = 0;
  for (int i = 0; i < 5; ++i) name = tagged.find("<patch_name>", name + 1);
  tagged.insert(name + std::string_view("<patch_name>").size(), "AB</PATCH>CD");
  const auto cutShort = [](int patches) {
    return "Failed: BACKUP is not a whole KT-9 Backup file: it ends before its closing </KT-9> tag and holds only " +
           std::to_string(patches) + " of the 99 patches. The file may have been cut short. ";
  };
  struct Case {
    const char* what;
    std::optional<std::string> text;  // nothing: no file at the path
    std::string starts;
  } const cases[] = {
      {"missing file", std::nullopt, "Failed: The backup file could not be read.\r\nCannot open "},
      {"no root element", "<SYSTEM_T><sysconfig_id>1000</sysconfig_id></SYSTEM_T>",
       "Failed: BACKUP is not a KT-9 Backup file this program can read: it has no <KT-9> element. "},
      {"unknown marker", "<KT-9><sysconfig_id>3000</sysconfig_id></KT-9>",
       "Failed: BACKUP is not a KT-9 Backup file this program can read: its sysconfig_id is 3000, where 1000 "
       "(legacy layout) or 2000 (extended layout) is expected. "},
      {"100 patches", hundred,
       "Failed: BACKUP holds 100 patches, more than the 99 the KT-9 has room for, so the file was refused. "},
      // More than the reader reads: the refusal counts them all.
      {"300 patches", many,
       "Failed: BACKUP holds 300 patches, more than the 99 the KT-9 has room for, so the file was refused. "},
      {"cut inside the system record", whole.substr(0, whole.find("<MIDI_ASSIGN_VEC>")), cutShort(0)},
      {"cut between patches", whole.substr(0, patch51), cutShort(50)},
      {"cut inside the last patch", whole.substr(0, whole.size() - 300), cutShort(98)},
      {"50 patches", BackupFileText(RecordLayout::Legacy, 50, 43),
       "Failed: BACKUP is not a whole KT-9 Backup file: it holds only 50 of the 99 patches. The file may have been "
       "cut short. "},
      // A name edited to hold </PATCH> ends patch 5 after its patch_id.
      {"a patch that lacks fields", tagged,
       "Failed: BACKUP is not a whole KT-9 Backup file: patch 5 lacks fields that every backup holds (patch_name, "
       "patch_bpm_local, patch_bpm and 12 more), which a restore would set to zero. A name edited to hold a tag such "
       "as </PATCH> ends its patch early. "},
  };
  const PedalImage before = PedalImage::Random(0x0105, 42);
  StartPedal(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_.File("backup.kt9"));
    if (c.text) WriteBackupFile(*c.text);
    ui_ = ScriptedUi{};
    ui_.openPath = dir_.File("backup.kt9");
    EXPECT_EQ(RunRestore(ui_, options_, lastBackupPath_).error, OperationError::RefusedFile);
    ASSERT_EQ(ui_.messages.size(), 1u);
    std::string starts = c.starts;
    if (const auto at = starts.find("BACKUP"); at != std::string::npos) starts.replace(at, 6, dir_.File("backup.kt9"));
    EXPECT_TRUE(ui_.messages[0].starts_with(starts)) << ui_.messages[0];
    EXPECT_TRUE(ui_.messages[0].ends_with("Nothing was written to the KT-9 Device.\r\nRestore another backup file "
                                          "instead."))
        << ui_.messages[0];
    EXPECT_EQ(ui_.opened, 0);
  }
  EXPECT_TRUE(MemoryAfterStop() == before.bytes);
}

// Both operations stop before touching a record when there is no pedal or
// its firmware is too new; the restore does not even ask for a file.
TEST_F(RestoreTest, NoPedalAndAnUnknownFirmwareStopBothOperations) {
  const std::vector<std::string> noPedal{"Device not found", "Sorry could not contact the KT-9. Check the USB connection."};
  const std::vector<std::string> tooNew{
      "Sorry this program does not suport your firmware version\r\nNothing was changed on the KT-9. Back it up or "
      "restore it with a newer version of this program."};
  const PedalImage before = PedalImage::Random(0x0300, 51);
  StartPedal(before);
  LinkOptions nowhere = options_;
  nowhere.port = dir_.File("no-such-port");
  struct Case {
    const char* what;
    const LinkOptions& options;
    const std::vector<std::string>& messages;
    OperationError error;
    std::vector<std::string> hints;  // the link's reason, beside "Device not found"
  } const cases[] = {
      {"no pedal", nowhere, noPedal, OperationError::NoDevice, {nowhere.port + " does not exist."}},
      {"firmware 0x0300", options_, tooNew, OperationError::UnsupportedFirmware, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool backup : {true, false}) {
      ui_ = ScriptedUi{};
      ui_.savePath = ui_.openPath = WriteBackupFile(BackupFileText(RecordLayout::Extended, 99, 52));
      const OperationOutcome outcome =
          backup ? RunBackup(ui_, c.options, lastBackupPath_) : RunRestore(ui_, c.options, lastBackupPath_);
      EXPECT_EQ(outcome.error, c.error);
      EXPECT_EQ(outcome.messages, c.messages);
      EXPECT_EQ(ui_.messages, c.messages);
      EXPECT_EQ(ui_.hints, c.hints);
      EXPECT_EQ(ui_.savePrompts + ui_.openPrompts, 0);
      EXPECT_EQ(ui_.advances, 0);
      EXPECT_EQ(ui_.opened, ui_.closed);
    }
  }
  EXPECT_TRUE(MemoryAfterStop() == before.bytes);
}

// The safety backup is made before the first write and named in the
// closing message; the newest 20 are kept; a restore that cannot make it
// writes nothing, and one told not to make it makes none.
TEST_F(RestoreTest, TheSafetyBackupComesFirstOrNothingIsWritten) {
  namespace fs = std::filesystem;
  const std::string text = BackupFileText(RecordLayout::Extended, 99, 71);
  struct Case {
    const char* what;
    int olderBackups;                 // already in the folder, older than the new one
    bool dataFolderIsAFile = false;   // the folder cannot be made
    std::vector<std::string> faults;  // kt9-sim's
    bool safetyBackup = true;
    OperationError result = OperationError::None;
    std::size_t kept = 1;  // safety backups in the folder afterwards
    const char* starts = "Completed: All data written ok!";
    bool legacyWord = false;  // the version word names the legacy layout, the records are extended
  } const cases[] = {
      {"first backup", 0, false, {}, true, OperationError::None, 1, "Completed: All data written ok!", false},
      {"pruned to 20", 20, false, {}, true, OperationError::None, 20, "Completed: All data written ok!", false},
      {"folder cannot be made", 0, true, {}, true, OperationError::SaveFailed, 0,
       "Failed: The safety backup could not be saved.\r\nCannot make the folder ", false},
      {"a patch cannot be read", 0, false, {"--fault", "no-answer:read@0x1400"}, true, OperationError::ReadFailed, 0,
       "Failed: The safety backup could not be made: the KT-9 did not give all its patches (1 of 99 read). ", false},
      // Taken for legacy, the extended pedal's records do not make a backup
      // that restores: nothing is written in the wrong layout either.
      {"the version word names the other layout", 0, false, {}, true, OperationError::ReadFailed, 0,
       "Failed: The safety backup could not be made: the KT-9's system settings do not mark the record layout its "
       "firmware version selected (did it answer the version read?). ", true},
      {"switched off", 3, false, {}, false, OperationError::None, 3, "Completed: All data written ok!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_.File("data"));
    if (c.dataFolderIsAFile) std::ofstream(dir_.File("data")) << "x";
    std::vector<std::string> older;
    for (int i = 0; i < c.olderBackups; ++i) {
      older.push_back(*StoreSafetyBackup(SafetyFolder(), "older",
                                         std::chrono::sys_days{std::chrono::year{2020} / 1 / 1} + std::chrono::hours(i)));
    }
    PedalImage before = PedalImage::Random(0x0105, 72);
    if (c.legacyWord) WriteU16(before.bytes, kVersionAddress, 0x0104);
    StartPedal(before, c.faults);
    ui_ = ScriptedUi{};
    ui_.openPath = WriteBackupFile(text);
    RestoreOptions options;
    options.safetyBackup = c.safetyBackup;
    EXPECT_EQ(RunRestore(ui_, options_, lastBackupPath_, options).error, c.result);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(ui_.messages[0].starts_with(c.starts)) << ui_.messages[0];
    const std::vector<uint8_t> after = MemoryAfterStop();
    EXPECT_EQ(after == before.bytes, c.result != OperationError::None) << "written only after the safety backup";
    const std::vector<std::string> kept = ListSafetyBackups(SafetyFolder());
    ASSERT_EQ(kept.size(), c.kept);
    if (c.safetyBackup && c.result == OperationError::None) {
      EXPECT_TRUE(ReadWholeFile(kept.back()) == SafetyText(before, RecordLayout::Extended));
      EXPECT_NE(ui_.messages[0].find("What the KT-9 held before is saved in " + kept.back()), std::string::npos);
      if (c.olderBackups > 0) {
        EXPECT_FALSE(fs::exists(older.front())) << "the oldest goes";
      }
    } else if (!c.safetyBackup) {
      EXPECT_EQ(kept, older);
      EXPECT_EQ(ui_.messages[0].find("held before"), std::string::npos);
    }
  }
}

// Only the chosen records are written and read back; a record the pedal
// stores wrong is named, and the restore fails. Without a safety backup the
// chosen records are read first for the comparison.
TEST_F(RestoreTest, SelectedRecordsAreWrittenAndEveryOneIsReadBack) {
  const std::string text = BackupFileText(RecordLayout::Extended, 99, 81);
  RestoreSelection some;
  some.system = false;
  some.patchSlots = *ParsePatchNumbers("1-10,17");
  const std::string rewrite = "\r\nRun the restore again to write those records once more.";
  const std::string unchecked = " Every record was stored, but these were not checked against the file.\r\n";
  const std::string readAgain = "un the restore again to write and check those records once more.";
  using E = OperationError;
  struct Case {
    const char* what;
    RestoreSelection selection;
    std::vector<std::string> faults;
    std::string message;
    OperationError error;
    bool writeMatching = false;
  } const cases[] = {
      {"patches 1-10 and 17", some, {},
       "Completed: All data written ok!\r\n11 patches were written and verified.", E::None},
      {"a patch stored wrong", RestoreSelection::Everything(), {"--fault", "bad-store:write@0x1400"},
       "Failed: Not all data reads back as it was written\r\nRead back different from the file: patch 2." + rewrite,
       E::VerificationFailed},
      {"the system and a patch stored wrong", RestoreSelection::Everything(),
       {"--fault", "bad-store:write@0x0A00", "--fault", "bad-store:write@0xD600"},
       "Failed: Not all data reads back as it was written\r\nRead back different from the file: the system "
       "settings, patch 99." + rewrite, E::VerificationFailed},
      // A read the pedal did not answer says nothing about what it holds:
      // not read back, apart from what reads back different.
      {"a read-back not answered", RestoreSelection::Everything(), {"--fault", "no-answer:read@0x1400"},
       "Failed: Not all data could be read back from the KT-9 Device\r\nNot read back (the KT-9 did not answer): "
       "patch 2." + unchecked + "R" + readAgain, E::NotReadBack},
      // Nothing more is asked of a pedal that has gone: the rest is named
      // unread instead of each record waiting out its time-outs. Every
      // record is written, so no comparison reads patch 2 before.
      {"the pedal goes silent during the read-back", RestoreSelection::Everything(),
       {"--fault", "go-silent:read@0x1400"},
       "Failed: Not all data could be read back from the KT-9 Device\r\nNot read back (the KT-9 stopped answering): "
       "patches 2 to 99." + unchecked + kPedalGoneStep + "; then r" + readAgain, E::NotReadBack, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PedalImage before = PedalImage::Random(0x0105, 82);
    StartPedal(before, c.faults);
    ui_ = ScriptedUi{};
    ui_.openPath = WriteBackupFile(text);
    RestoreOptions options;
    options.selection = c.selection;
    options.safetyBackup = false;
    options.writeMatching = c.writeMatching;
    EXPECT_EQ(RunRestore(ui_, options_, lastBackupPath_, options).error, c.error);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{c.message});
    const std::size_t records = (c.selection.system ? 1 : 0) + c.selection.patchSlots.size();
    const std::size_t compared = c.writeMatching ? 0 : records;
    const bool gone = c.message.find("stopped answering") != std::string::npos;
    // Written all, read back the system record and patches 1 and 2.
    EXPECT_EQ(ui_.advances, static_cast<int>(compared + (gone ? records + 3 : 2 * records)));
    if (c.faults.empty()) {
      // Every other slot and the system record as they were.
      PedalImage expected = before;
      const PedalImage all = AfterRestore(before, RecordLayout::Extended, text);
      for (const int slot : c.selection.patchSlots) expected.Put(*PatchAddress(slot), all.Patch(RecordLayout::Extended, slot));
      EXPECT_TRUE(MemoryAfterStop() == expected.bytes);
    }
  }
}

// A front end's plan: the owner sees the file (in the pedal's layout) beside
// what the pedal holds, before anything is stored; only the records chosen
// are written, the report says which were written and verified, and a
// declined plan leaves the pedal and the safety folder untouched.
TEST_F(RestoreTest, TheOwnersPlanDecidesWhatIsWritten) {
  const std::string text = BackupFileText(RecordLayout::Legacy, 99, 91);
  const PedalImage before = PedalImage::Random(0x0105, 92);
  struct Case {
    const char* what;
    std::optional<RestoreSelection> answer;
    std::vector<std::string> faults;
    std::vector<int> verified;
  };
  RestoreSelection two;
  two.system = false;
  two.patchSlots = {2, 4};
  const Case cases[] = {
      {"patches 3 and 5", two, {}, {2, 4}},
      {"patch 5 stored wrong", two, {"--fault", "bad-store:write@0x1A00"}, {2}},
      {"declined", std::nullopt, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(SafetyFolder());
    StartPedal(before, c.faults);
    ui_ = ScriptedUi{};
    ui_.openPath = WriteBackupFile(text);
    RestoreReport report;
    RestoreOptions options;
    options.report = &report;
    int asked = 0;
    options.choose = [&](const RestorePlanInput& plan) {
      ++asked;
      EXPECT_EQ(plan.fileLayout, RecordLayout::Legacy);
      EXPECT_EQ(plan.file.layout, RecordLayout::Extended);
      EXPECT_FALSE(plan.losses.empty());
      EXPECT_TRUE(plan.pedal.patches == before.CleanPatches(RecordLayout::Extended));
      // Nothing is stored before the owner has answered.
      EXPECT_FALSE(std::filesystem::exists(SafetyFolder()));
      return c.answer;
    };
    const OperationOutcome outcome = RunRestore(ui_, options_, lastBackupPath_, options);
    EXPECT_EQ(asked, 1);
    PedalImage expected = before;
    if (c.answer) {
      const PedalImage all = AfterRestore(before, RecordLayout::Extended, text);
      for (const int slot : two.patchSlots) expected.Put(*PatchAddress(slot), all.Patch(RecordLayout::Extended, slot));
      EXPECT_EQ(ListSafetyBackups(SafetyFolder()).size(), 1u);
      EXPECT_EQ(report.written, two.patchSlots);
      EXPECT_FALSE(report.systemWritten);
      // Every record differs here: those left out are not said to match.
      ASSERT_EQ(ui_.messages.size(), 1u);
      if (c.faults.empty()) {
        EXPECT_NE(ui_.messages[0].find("Wrote 2 patches (3, 5); the system settings and 97 patches (1, 2, 4, 6 to "
                                       "99) differ from the file but were not chosen."),
                  std::string::npos)
            << ui_.messages[0];
      }
    } else {
      EXPECT_EQ(outcome.error, OperationError::Cancelled);
      EXPECT_TRUE(ui_.messages.empty());
      EXPECT_TRUE(ListSafetyBackups(SafetyFolder()).empty());
    }
    EXPECT_EQ(report.verified, c.verified);
    const std::vector<uint8_t> memory = MemoryAfterStop();
    if (c.faults.empty()) {
      EXPECT_TRUE(memory == expected.bytes);
    }
  }
}

// A backup the pedal already holds record for record is not written again:
// only the records that differ are written and read back, and the pedal
// ends as a restore of every record would leave it. The message says what
// was written and what already matched.
TEST_F(RestoreTest, OnlyTheRecordsThatDifferAreWritten) {
  const RecordLayout layout = RecordLayout::Extended;
  const std::string base = BackupFileText(layout, 99, 91);
  const BackupContents contents = *ReadBackupText(base);
  // The base file with these patch slots renamed and the system settings'
  // main mode changed or not.
  const auto variant = [&](const std::vector<int>& slots, bool system) {
    BackupContents changed = contents;
    for (const int slot : slots) WriteText(changed.patches[slot], kPatchNameOffset, kPatchNameSize, "Changed");
    if (system) {
      const std::size_t mode = LocateField(SystemRecordType(), layout, "bMainMode")->offset;
      WriteU8(changed.system, mode, static_cast<uint8_t>(ReadU8(changed.system, mode) + 1));
    }
    std::string text;
    WriteBackupText(layout, changed.system, changed.patches, text);
    return text;
  };
  const std::vector<int> five{2, 16, 39, 40, 98};
  const std::string fiveWritten = "Wrote 5 patches (3, 17, 40, 41, 99); the system settings and the other 94 "
                                  "patches already matched the file.";
  // A name the pedal holds with a byte its display has no glyph for: the
  // safety backup cleans it, and the pedal's own bytes still differ.
  PedalImage garbled = AfterRestore(PedalImage::Random(0x0105, 92), layout, base);
  garbled.bytes[*PatchAddress(6) + kPatchNameOffset] = 0x01;
  struct Case {
    const char* what;
    std::string file;
    std::optional<PedalImage> pedal;  // nothing: holding the base file
    RestoreOptions options;
    std::vector<std::string> faults;
    std::string message;  // after "Completed: All data written ok!\r\n", up to the safety backup
    int written;          // records written and read back
  };
  RestoreOptions all, noSafety;
  all.writeMatching = true;
  noSafety.safetyBackup = false;
  const Case cases[] = {
      {"the same backup", base, {}, {}, {},
       "Nothing was written: the system settings and the 99 patches already matched the file.", 0},
      {"five patches differ", variant(five, false), {}, {}, {}, fiveWritten, 5},
      {"the system settings and patch 1 differ", variant({0}, true), {}, {}, {},
       "Wrote the system settings and 1 patch (1); the other 98 patches already matched the file.", 2},
      {"only the system settings differ", variant({}, true), {}, {}, {},
       "Wrote the system settings; the 99 patches already matched the file.", 1},
      {"a garbled name on the pedal", base, garbled, {}, {},
       "Wrote 1 patch (7); the system settings and the other 98 patches already matched the file.", 1},
      {"no safety backup: compared all the same", variant(five, false), {}, noSafety, {}, fiveWritten, 5},
      {"everything written on request", variant(five, false), {}, all, {},
       "The system settings and 99 patches were written and verified.", 100},
      // Every write is stored wrong: the read-back names exactly the
      // records written.
      {"every write stored wrong", variant(five, false), {}, {}, {"--fault", "bad-store:write"},
       "Failed: Not all data reads back as it was written\r\nRead back different from the file: patch 3, patch 17, "
       "patch 40, patch 41, patch 99.",
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(SafetyFolder());
    const PedalImage before = c.pedal.value_or(AfterRestore(PedalImage::Random(0x0105, 92), layout, base));
    StartPedal(before, c.faults);
    ui_ = ScriptedUi{};
    ui_.openPath = WriteBackupFile(c.file);
    const OperationError error = RunRestore(ui_, options_, lastBackupPath_, c.options).error;
    EXPECT_EQ(error, c.faults.empty() ? OperationError::None : OperationError::VerificationFailed);
    const std::vector<std::string> safety = ListSafetyBackups(SafetyFolder());
    ASSERT_EQ(safety.size(), c.options.safetyBackup ? 1u : 0u);
    const std::string message = (c.faults.empty() ? "Completed: All data written ok!\r\n" : "") + c.message +
                                (safety.empty() ? "" : "\r\nWhat the KT-9 held before is saved in " + safety[0]) +
                                (c.faults.empty() ? "" : "\r\nRun the restore again to write those records once "
                                                         "more, or restore the safety backup to go back to what "
                                                         "the KT-9 held before.");
    EXPECT_EQ(ui_.messages, std::vector<std::string>{message});
    // The safety backup's or the comparison's reads, then a write and a read-back each.
    EXPECT_EQ(ui_.advances, 100 + 2 * c.written);
    if (c.faults.empty()) {
      EXPECT_TRUE(MemoryAfterStop() == AfterRestore(before, layout, c.file).bytes);
    }
  }
}

}  // namespace
}  // namespace kt9
