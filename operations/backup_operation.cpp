#include "operations/backup_operation.h"

#include "backup/backup_check.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "operations/operation_steps.h"
#include "operations/pedal_records.h"
#include "common/next_steps.h"
#include "protocol/device_requests.h"

namespace kt9 {

namespace {

// Nothing but a complete set is saved: a backup without a patch would
// restore an empty slot over the owner's patch.
OperationOutcome JudgeRecords(const PedalRecords& records, OperationUi& ui) {
  const std::string wayOut = "\r\nNothing was saved. " + RetryThenCheckCable("backup");
  if (!records.systemRead) {
    return Fail(ui, OperationError::ReadFailed,
                "Failed: Could not read the System settings from the KT-9 Device" + wayOut);
  }
  if (records.patches.size() < kPatchSlots) {
    return Fail(ui, OperationError::ReadFailed, "Failed: Not all patches could be read from the KT-9 Device" + wayOut);
  }
  return {};
}

// Checks the text as a restore would read it before anything touches the
// disk, so a text that would not restore never replaces an older backup;
// then writes it so that an older one survives any failure, and reads the
// file back. A backup only counts once all three hold.
OperationOutcome SaveBackup(const std::string& path, const PedalRecords& records, OperationUi& ui) {
  std::string text;
  WriteBackupText(records.layout, records.system, records.patches, text);
  const BackupCheck check = CheckBackupText(text, records.layout, records.system, records.patches);
  if (!check.Good(records.patches.size())) {
    return Fail(ui, OperationError::VerificationFailed, DescribeBackupDamage(path, check, records.patches));
  }
  std::string error;
  if (!WriteFileAtomically(path, text, &error)) {
    return Fail(ui, OperationError::SaveFailed,
                "Failed: The backup could not be saved.\r\n" + error +
                    "\r\nA file that was there before is unchanged.\r\nRun the backup again and save it to another "
                    "folder.");
  }
  const std::optional<std::string> saved = ReadWholeFile(path, &error);
  if (!saved || *saved != text) {
    return Fail(ui, OperationError::SaveFailed,
                "Warning: The backup was saved to " + path + ", but it does not read back as written" +
                    (saved ? std::string(".") : ": " + error + ".") + " Make the backup again, to another place.");
  }
  return {};
}

}  // namespace

OperationOutcome RunBackup(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath,
                           BackupSummary* summary) {
  Communicator link(options);
  OperationOutcome outcome;
  if (!OpenPedalLink(link, ui, outcome)) return outcome;
  return RunBackup(link, ui, lastBackupPath, summary);
}

OperationOutcome RunBackup(ByteStream& link, OperationUi& ui, std::string& lastBackupPath, BackupSummary* summary) {
  OperationOutcome outcome;
  const ProgressWindow progress(ui, "Reading SYSTEM data");
  DeviceRequests requests(link);
  const std::optional<RecordLayout> layout = ChoosePedalLayout(requests, link, ui, outcome);
  if (!layout) return outcome;
  const PedalRecords records = ReadPedalRecords(requests, ui, *layout);
  if (records.stopped) {
    link.Release();
    return Fail(ui, OperationError::Stopped,
                "Stopped: the backup was stopped before all patches were read, so nothing was saved. The KT-9 was "
                "only read and is unchanged.");
  }
  outcome = JudgeRecords(records, ui);
  link.Release();  // the pedal is free again before the user is asked anything
  if (!outcome.Completed()) return outcome;
  const std::optional<std::string> path = ui.AskSavePath(lastBackupPath);
  if (!path) return OperationOutcome{OperationError::Cancelled, {}};
  lastBackupPath = *path;
  outcome = SaveBackup(*path, records, ui);
  if (outcome.Completed() && summary) *summary = BackupSummary{*path, records.layout, records.patches.size()};
  return outcome;
}

std::string SavedBackupMessage(const BackupSummary& summary) {
  return "Saved the system settings and " + std::to_string(summary.patches) + " patches (" +
         LayoutName(summary.layout) + " layout) to " + summary.path;
}

}  // namespace kt9
