#include "backup/restore_operation.h"

#include <optional>

#include "backup/backup_reader.h"
#include "backup/file_io.h"
#include "backup/layout_conversion.h"
#include "backup/operation_steps.h"
#include "link/device_requests.h"

namespace kt9 {

namespace {

constexpr const char* kNothingWritten = "Nothing was written to the KT-9 Device.";

// The file's records in the pedal's layout, or nothing (with a message and
// `failure` filled) when the file must not be written. Everything is settled
// before the first write, so a bad file never leaves the pedal half
// overwritten.
std::optional<BackupContents> LoadForPedal(const std::string& path, RecordLayout pedal, OperationUi& ui,
                                           OperationOutcome& failure) {
  std::string error;
  const std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) {
    failure = Fail(ui, OperationError::RefusedFile,
                   "Failed: The backup file could not be read.\r\n" + error + "\r\n" + kNothingWritten);
    return std::nullopt;
  }
  std::optional<BackupContents> contents = ReadBackupText(*text);
  if (!contents) {
    failure = Fail(ui, OperationError::RefusedFile,
                   "Failed: " + path + " is not a KT-9 Backup file this program can read: " +
                       UnrecognisedBackupReason(*text) + ". " + kNothingWritten);
    return std::nullopt;
  }
  // More PATCH elements than slots is no file the writer makes, but what a
  // name holding "<PATCH>" reads as: the patches would land in the wrong
  // slots, and past the last slot lies memory that is not the patch area.
  if (contents->patches.size() > static_cast<std::size_t>(kPatchSlots)) {
    failure = Fail(ui, OperationError::RefusedFile,
                   "Failed: " + path + " holds " + std::to_string(contents->patches.size()) +
                       " patches, more than the 99 the KT-9 has room for, so the file was refused. " +
                       kNothingWritten);
    return std::nullopt;
  }
  ConvertContents(*contents, pedal);
  return contents;
}

// Every record is tried; a failed one is counted and the next goes on, so
// the pedal ends up holding as much of the file as it took.
int WriteRecords(Communicator& link, OperationUi& ui, const BackupContents& contents) {
  int errors = WriteSystemRecord(link, contents.system) ? 0 : 1;
  ui.ProgressAdvance();
  ui.PumpMessages();
  ui.ProgressSetStatus("Writing PATCH data");
  for (uint16_t slot = 0; slot < contents.patches.size(); ++slot) {
    if (!WritePatchRecord(link, contents.patches[slot], slot)) ++errors;
    ui.ProgressAdvance();
    ui.PumpMessages();
  }
  return errors;
}

}  // namespace

OperationOutcome RunRestore(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath) {
  Communicator link(options);
  OperationOutcome outcome;
  if (!OpenPedalLink(link, ui, outcome)) return outcome;
  const std::optional<RecordLayout> layout = ChoosePedalLayout(link, ui, outcome);
  if (!layout) return outcome;
  const std::optional<std::string> path = ui.AskOpenPath();
  if (!path) return OperationOutcome{OperationError::Cancelled, {}};
  lastBackupPath = *path;
  const std::optional<BackupContents> contents = LoadForPedal(*path, *layout, ui, outcome);
  if (!contents) return outcome;
  const ProgressWindow progress(ui, "Writing SYSTEM data");
  if (WriteRecords(link, ui, *contents) > 0) {
    return Fail(ui, OperationError::WriteFailed, "Failed: Not all data could be written to the KT-9 Device");
  }
  ui.ShowMessage("Completed: All data written ok!");
  return {};
}

}  // namespace kt9
