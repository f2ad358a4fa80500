#include "backup/backup_operation.h"

#include <vector>

#include "backup/backup_check.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "backup/operation_steps.h"
#include "link/device_requests.h"

namespace kt9 {

namespace {

struct PedalRecords {
  RecordLayout layout;
  Record system;
  bool systemRead = false;
  std::vector<Record> patches;  // those read, in slot order
};

// The system record, then every patch slot, one request each. The first
// record that cannot be read ends the reading: only a complete set is saved,
// and a pedal that has stopped answering would cost each slot its time-out.
PedalRecords ReadPedalRecords(DeviceRequests& requests, OperationUi& ui, RecordLayout layout) {
  PedalRecords records{layout, MakeSystemRecord(layout), false, {}};
  records.systemRead = requests.ReadBlock(CMD_READ, REPLY_READ, kSystemAddress, records.system);
  if (!records.systemRead) return records;
  ui.ProgressAdvance();
  ui.PumpMessages();
  ui.ProgressSetStatus("Reading PATCH data");
  for (int slot = 0; slot < kPatchSlots; ++slot) {
    Record patch = MakePatchRecord(layout);
    if (!requests.ReadBlock(CMD_READ, REPLY_READ, *PatchAddress(slot), patch)) break;
    SanitizePatchName(patch);
    records.patches.push_back(std::move(patch));
    ui.ProgressAdvance();
    ui.PumpMessages();
  }
  return records;
}

// Nothing but a complete set is saved: a backup without a patch would
// restore an empty slot over the owner's patch.
OperationOutcome JudgeRecords(const PedalRecords& records, OperationUi& ui) {
  if (!records.systemRead) {
    return Fail(ui, OperationError::ReadFailed, "Failed: Could not read the System settings from the KT-9 Device");
  }
  if (records.patches.size() < kPatchSlots) {
    return Fail(ui, OperationError::ReadFailed, "Failed: Not all patches could be read from the KT-9 Device");
  }
  return {};
}

// Writes the file so that an older one at the path survives any failure,
// then reads it back as a restore would. A backup only counts once both
// hold.
OperationOutcome SaveBackup(const std::string& path, const PedalRecords& records, OperationUi& ui) {
  std::string text;
  WriteBackupText(records.layout, records.system, records.patches, text);
  std::string error;
  if (!WriteFileAtomically(path, text, &error)) {
    return Fail(ui, OperationError::SaveFailed,
                "Failed: The backup could not be saved.\r\n" + error + "\r\nA file that was there before is unchanged.");
  }
  const std::optional<std::string> saved = ReadWholeFile(path, &error);
  if (!saved || *saved != text) {
    return Fail(ui, OperationError::SaveFailed,
                "Warning: The backup was saved to " + path + ", but it does not read back as written" +
                    (saved ? std::string(".") : ": " + error + ".") + " Make the backup again, to another place.");
  }
  const BackupCheck check = CheckBackupText(*saved, records.layout, records.system, records.patches);
  if (!check.Good(records.patches.size())) {
    return Fail(ui, OperationError::VerificationFailed, DescribeBackupDamage(path, check, records.patches));
  }
  return {};
}

}  // namespace

OperationOutcome RunBackup(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath,
                           BackupSummary* summary) {
  Communicator link(options);
  OperationOutcome outcome;
  if (!OpenPedalLink(link, ui, outcome)) return outcome;
  const ProgressWindow progress(ui, "Reading SYSTEM data");
  DeviceRequests requests(link);
  const std::optional<RecordLayout> layout = ChoosePedalLayout(requests, link, ui, outcome);
  if (!layout) return outcome;
  const PedalRecords records = ReadPedalRecords(requests, ui, *layout);
  outcome = JudgeRecords(records, ui);
  link.Close();  // the pedal is free again before the user is asked anything
  if (!outcome.Completed()) return outcome;
  const std::optional<std::string> path = ui.AskSavePath(lastBackupPath);
  if (!path) return OperationOutcome{OperationError::Cancelled, {}};
  lastBackupPath = *path;
  outcome = SaveBackup(*path, records, ui);
  if (outcome.Completed() && summary) *summary = BackupSummary{*path, records.layout, records.patches.size()};
  return outcome;
}

}  // namespace kt9
