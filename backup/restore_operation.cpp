#include "backup/restore_operation.h"

#include <chrono>
#include <optional>
#include <vector>

#include "backup/backup_acceptance.h"
#include "backup/backup_check.h"
#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "backup/layout_conversion.h"
#include "backup/operation_steps.h"
#include "backup/pedal_records.h"
#include "backup/safety_store.h"
#include "link/device_requests.h"

namespace kt9 {

namespace {

constexpr const char* kNothingWritten = "Nothing was written to the KT-9 Device.";

// The file's records in the pedal's layout, and what the conversion left out.
struct RestoreContents {
  BackupContents records;
  std::vector<std::string> losses;
};

// The file's records in the pedal's layout, or nothing (with a message and
// `failure` filled) when the file must not be written. Everything is settled
// before the first write, so a bad file never leaves the pedal half
// overwritten.
std::optional<RestoreContents> LoadForPedal(const std::string& path, RecordLayout pedal, OperationUi& ui,
                                            OperationOutcome& failure) {
  std::string error;
  const std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) {
    failure = Fail(ui, OperationError::RefusedFile,
                   "Failed: The backup file could not be read.\r\n" + error + "\r\n" + kNothingWritten);
    return std::nullopt;
  }
  AcceptedBackup accepted = AcceptBackupText(path, *text);
  if (!accepted.contents) {
    failure = Fail(ui, OperationError::RefusedFile, "Failed: " + accepted.refusal + " " + kNothingWritten);
    return std::nullopt;
  }
  std::optional<BackupContents>& contents = accepted.contents;
  std::vector<std::string> losses = ConversionLosses(contents->layout, pedal);
  RestoreContents restore{std::move(*contents), std::move(losses)};
  ConvertContents(restore.records, pedal);
  return restore;
}

// What the pedal holds now, saved before anything is overwritten. Its path,
// or nothing (with a message and `failure` filled) when it could not be made.
std::optional<std::string> MakeSafetyBackup(Communicator& link, OperationUi& ui, RecordLayout layout,
                                            OperationOutcome& failure) {
  ui.ProgressSetStatus("Reading SYSTEM data");
  const PedalRecords records = ReadPedalRecords(link, ui, layout);
  if (records.stopped) {
    failure = Fail(ui, OperationError::Stopped,
                   "Stopped: the restore was stopped while the safety backup was being read. " +
                       std::string(kNothingWritten));
    return std::nullopt;
  }
  if (!AllRead(records)) {
    failure = Fail(ui, OperationError::ReadFailed, "Failed: The safety backup could not be made: the KT-9 did not give " +
                   std::string(records.systemRead ? "" : "its system settings and ") + "all its patches (" +
                   std::to_string(records.patches.size()) + " of 99 read). " + kNothingWritten);
    return std::nullopt;
  }
  std::string text;
  WriteBackupText(layout, records.system, records.patches, text);
  const BackupCheck check = CheckBackupText(text, layout, records.system, records.patches);
  if (!check.Good(records.patches.size())) {
    failure = Fail(ui, OperationError::ReadFailed, std::string("Failed: The safety backup could not be made: ") +
                   (check.readable ? "a name on the KT-9 holds a tag such as </PATCH>, which a backup file cannot "
                                     "hold. "
                                   : "the KT-9's system settings do not mark the record layout its firmware version "
                                     "selected (did it answer the version read?). ") +
                   kNothingWritten);
    return std::nullopt;
  }
  std::string error;
  std::optional<std::string> path;
  if (const std::optional<std::string> folder = SafetyBackupFolder(&error)) {
    path = StoreSafetyBackup(*folder, text, std::chrono::system_clock::now(), &error);
  }
  if (!path) {
    failure = Fail(ui, OperationError::SaveFailed,
                   "Failed: The safety backup could not be saved.\r\n" + error + "\r\n" + kNothingWritten);
  }
  return path;
}

struct WriteCount {
  int errors = 0;
  bool stopped = false;        // the user asked to stop
  std::size_t patchesTried = 0;  // of selection.patchSlots, in order
};

// Every selected record is tried; a failed one is counted and the next goes
// on, so the pedal ends up holding as much of the file as it took. A stop the
// user asks for is honoured between two records, never inside one.
WriteCount WriteRecords(Communicator& link, OperationUi& ui, const BackupContents& contents,
                        const RestoreSelection& selection) {
  WriteCount count;
  int& errors = count.errors;
  ui.ProgressSetStatus("Writing SYSTEM data");
  if (ui.CancelRequested()) {
    count.stopped = true;
    return count;
  }
  if (selection.system) {
    if (!WriteSystemRecord(link, contents.system)) ++errors;
    ui.ProgressAdvance();
  }
  ui.PumpMessages();
  ui.ProgressSetStatus("Writing PATCH data");
  for (const int slot : selection.patchSlots) {
    if (ui.CancelRequested()) {
      count.stopped = true;
      return count;
    }
    const auto index = static_cast<std::size_t>(slot);
    if (index >= contents.patches.size() ||
        !WritePatchRecord(link, contents.patches[index], static_cast<uint16_t>(slot))) {
      ++errors;
    }
    ++count.patchesTried;
    ui.ProgressAdvance();
    ui.PumpMessages();
  }
  return count;
}

// What a stopped restore left in the pedal, and what to do about it.
std::string StoppedMessage(const WriteCount& count, const RestoreSelection& selection,
                           const std::optional<std::string>& safetyPath) {
  std::string text = "Stopped: ";
  const std::size_t total = selection.patchSlots.size();
  if (count.patchesTried == 0 && !selection.system) {
    text += std::string(kNothingWritten);
  } else if (count.patchesTried == 0) {
    text += "the system settings were written, no patch yet; the patches still hold what the KT-9 held before.";
  } else {
    const int last = selection.patchSlots[count.patchesTried - 1] + 1;
    text += std::string(selection.system ? "the system settings and " : "") +
            (count.patchesTried == static_cast<std::size_t>(last) ? "patches 1 to " + std::to_string(last)
                                                                  : std::to_string(count.patchesTried) +
                                                                        " patches, up to patch " + std::to_string(last)) +
            " were written; the other " + std::to_string(total - count.patchesTried) +
            " patches to restore still hold what the KT-9 held before.";
  }
  text += " Run the restore again to write the whole backup.";
  if (safetyPath) text += "\r\nWhat the KT-9 held before is saved in " + *safetyPath;
  return text;
}

bool ReadsBackAs(Communicator& link, uint16_t address, const Record& written) {
  Record read(written.size(), 0);
  return ReadBlock(link, CMD_READ, REPLY_READ, address, read) && read == written;
}

// Every record written, read back and compared byte for byte: the names of
// those that do not come back as written (or not at all).
std::vector<std::string> ReadBack(Communicator& link, OperationUi& ui, const BackupContents& contents,
                                  const RestoreSelection& selection) {
  std::vector<std::string> differing;
  ui.ProgressSetStatus("Reading the data back");
  if (selection.system) {
    if (!ReadsBackAs(link, kSystemAddress, contents.system)) differing.push_back("the system settings");
    ui.ProgressAdvance();
  }
  for (const int slot : selection.patchSlots) {
    const auto index = static_cast<std::size_t>(slot);
    if (index >= contents.patches.size() || !ReadsBackAs(link, *PatchAddress(slot), contents.patches[index])) {
      differing.push_back("patch " + std::to_string(slot + 1));
    }
    ui.ProgressAdvance();
    ui.PumpMessages();
  }
  return differing;
}

std::string JoinedList(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

std::string WrittenRecords(const RestoreSelection& selection) {
  const std::string patches =
      std::to_string(selection.patchSlots.size()) + (selection.patchSlots.size() == 1 ? " patch" : " patches");
  return selection.system ? "The system settings and " + patches : patches;
}

// The closing message: the quoted verdict first, then what was checked,
// where the safety backup lies and what the conversion left out.
std::string ClosingMessage(int errors, const std::vector<std::string>& differing, const RestoreSelection& selection,
                           const std::optional<std::string>& safetyPath, const RestoreContents& contents) {
  std::string text;
  if (errors == 0 && differing.empty()) {
    text = "Completed: All data written ok!\r\n" + WrittenRecords(selection) + " were written and verified.";
  } else {
    text = errors > 0 ? "Failed: Not all data could be written to the KT-9 Device"
                      : "Failed: Not all data reads back as it was written";
    if (!differing.empty()) text += "\r\nRead back different from the file: " + JoinedList(differing, ", ") + ".";
  }
  if (safetyPath) text += "\r\nWhat the KT-9 held before is saved in " + *safetyPath;
  if (!contents.losses.empty()) {
    text += std::string("\r\nThe ") + LayoutName(contents.records.layout) +
            " layout of this KT-9 cannot hold these settings of the file, so they were left out: " +
            JoinedList(contents.losses, "; ") + ".";
  }
  return text;
}

int Steps(const RestoreSelection& selection, bool safetyBackup) {
  const int written = (selection.system ? 1 : 0) + static_cast<int>(selection.patchSlots.size());
  return (safetyBackup ? 1 + kPatchSlots : 0) + 2 * written;
}

}  // namespace

OperationOutcome RunRestore(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath,
                            const RestoreOptions& restore) {
  Communicator link(options);
  OperationOutcome outcome;
  if (!OpenPedalLink(link, ui, outcome)) return outcome;
  const std::optional<RecordLayout> layout = ChoosePedalLayout(link, ui, outcome);
  if (!layout) return outcome;
  const std::optional<std::string> path = ui.AskOpenPath();
  if (!path) return OperationOutcome{OperationError::Cancelled, {}};
  lastBackupPath = *path;
  const std::optional<RestoreContents> contents = LoadForPedal(*path, *layout, ui, outcome);
  if (!contents) return outcome;
  const ProgressWindow progress(ui, "Writing SYSTEM data");
  ui.ProgressSetRange(0, Steps(restore.selection, restore.safetyBackup));
  std::optional<std::string> safetyPath;
  if (restore.safetyBackup) {
    safetyPath = MakeSafetyBackup(link, ui, *layout, outcome);
    if (!safetyPath) return outcome;
  }
  const WriteCount count = WriteRecords(link, ui, contents->records, restore.selection);
  if (count.stopped) return Fail(ui, OperationError::Stopped, StoppedMessage(count, restore.selection, safetyPath));
  const int errors = count.errors;
  const std::vector<std::string> differing = ReadBack(link, ui, contents->records, restore.selection);
  const std::string message = ClosingMessage(errors, differing, restore.selection, safetyPath, *contents);
  if (errors > 0) return Fail(ui, OperationError::WriteFailed, message);
  if (!differing.empty()) return Fail(ui, OperationError::VerificationFailed, message);
  ui.ShowMessage(message);
  return {};
}

}  // namespace kt9
