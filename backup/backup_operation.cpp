#include "backup/backup_operation.h"

#include "backup/backup_check.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "backup/operation_steps.h"
#include "backup/pedal_records.h"
#include "link/device_requests.h"

namespace kt9 {

namespace {

// Nothing but a complete set is saved: a backup without a patch would
// restore an empty slot over the owner's patch.
bool JudgeRecords(const PedalRecords& records, OperationUi& ui) {
  if (!records.systemRead) {
    ui.ShowMessage("Failed: Could not read the System settings from the KT-9 Device");
    return false;
  }
  if (records.patches.size() < kPatchSlots) {
    ui.ShowMessage("Failed: Not all patches could be read from the KT-9 Device");
    return false;
  }
  return true;
}

// Checks the text as a restore would read it before anything touches the
// disk, so a text that would not restore never replaces an older backup;
// then writes it so that an older one survives any failure, and reads the
// file back. A backup only counts once all three hold.
bool SaveBackup(const std::string& path, const PedalRecords& records, OperationUi& ui) {
  std::string text;
  WriteBackupText(records.layout, records.system, records.patches, text);
  const BackupCheck check = CheckBackupText(text, records.layout, records.system, records.patches);
  if (!check.Good(records.patches.size())) {
    ui.ShowMessage(DescribeBackupDamage(path, check, records.patches));
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(path, text, &error)) {
    ui.ShowMessage("Failed: The backup could not be saved.\r\n" + error +
                   "\r\nA file that was there before is unchanged.");
    return false;
  }
  const std::optional<std::string> saved = ReadWholeFile(path, &error);
  if (!saved || *saved != text) {
    ui.ShowMessage("Warning: The backup was saved to " + path + ", but it does not read back as written" +
                   (saved ? std::string(".") : ": " + error + ".") + " Make the backup again, to another place.");
    return false;
  }
  return true;
}

}  // namespace

OperationResult RunBackup(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath,
                          BackupSummary* summary) {
  Communicator link(options);
  if (!link.Open(&ui)) {
    ui.ShowMessage(kNoContactMessage);
    return OperationResult::Failed;
  }
  OpenProgress(ui, "Reading SYSTEM data");
  const std::optional<RecordLayout> layout = ChoosePedalLayout(link, ui);
  if (!layout) {
    link.Close();
    ui.ProgressClose();
    return OperationResult::Failed;
  }
  const PedalRecords records = ReadPedalRecords(link, ui, *layout);
  const bool complete = JudgeRecords(records, ui);
  link.Close();  // the pedal is free again before the user is asked anything
  if (!complete) {
    ui.ProgressClose();
    return OperationResult::Failed;
  }
  const std::optional<std::string> path = ui.AskSavePath(lastBackupPath);
  if (!path) {
    ui.ProgressClose();
    return OperationResult::Cancelled;
  }
  lastBackupPath = *path;
  const bool saved = SaveBackup(*path, records, ui);
  ui.ProgressClose();
  if (!saved) return OperationResult::Failed;
  if (summary) *summary = BackupSummary{*path, records.layout, records.patches.size()};
  return OperationResult::Completed;
}

}  // namespace kt9
