#include "operations/restore_operation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_acceptance.h"
#include "backup/backup_check.h"
#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "records/layout_conversion.h"
#include "operations/operation_steps.h"
#include "operations/pedal_records.h"
#include "operations/restore_messages.h"
#include "operations/restore_reports.h"
#include "backup/safety_store.h"
#include "common/next_steps.h"
#include "protocol/device_requests.h"

namespace kt9 {

namespace {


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
                   "Failed: The backup file could not be read.\r\n" + error + "\r\n" + kNothingWritten + "\r\n" +
                       kRefusedFileNextStep);
    return std::nullopt;
  }
  AcceptedBackup accepted = AcceptBackupText(path, *text);
  if (!accepted.contents) {
    failure = Fail(ui, OperationError::RefusedFile,
                   "Failed: " + accepted.refusal + " " + kNothingWritten + "\r\n" + kRefusedFileNextStep);
    return std::nullopt;
  }
  std::optional<BackupContents>& contents = accepted.contents;
  std::vector<std::string> losses = ConversionLosses(contents->layout, pedal);
  const RecordLayout fileLayout = contents->layout;
  RestoreContents restore{std::move(*contents), std::move(losses), fileLayout};
  ConvertContents(restore.records, pedal);
  return restore;
}

// What the pedal holds before anything is overwritten: its records and the
// text of its safety backup.
struct PedalBefore {
  PedalRecords records;
  std::string text;
};

// The pedal read and checked as a backup is, or nothing (with a message and
// `failure` filled) when no safety backup can be made of it.
std::optional<PedalBefore> ReadPedalBefore(DeviceRequests& requests, OperationUi& ui, RecordLayout layout,
                                           OperationOutcome& failure) {
  ui.ProgressSetStatus("Reading SYSTEM data");
  PedalRecords records = ReadPedalRecords(requests, ui, layout);
  if (records.stopped) {
    failure = Fail(ui, OperationError::Stopped,
                   "Stopped: the restore was stopped while the safety backup was being read. " +
                       std::string(kNothingWritten));
    return std::nullopt;
  }
  if (!AllRead(records)) {
    failure = Fail(ui, OperationError::ReadFailed, "Failed: The safety backup could not be made: the KT-9 did not give " +
                   std::string(records.systemRead ? "" : "its system settings and ") + "all its patches (" +
                   std::to_string(records.patches.size()) + " of 99 read). " + kNothingWritten + "\r\n" +
                   RetryThenCheckCable("restore"));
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
                   kNothingWritten + "\r\n" +
                   (check.readable ? "Rename that patch on the KT-9, then run the restore again."
                                   : RetryThenCheckCable("restore")));
    return std::nullopt;
  }
  return PedalBefore{std::move(records), std::move(text)};
}

// The safety backup saved: its path, or nothing (with a message and
// `failure` filled) when it could not be saved.
std::optional<std::string> StoreSafetyText(const std::string& text, OperationUi& ui, OperationOutcome& failure) {
  std::string error;
  std::optional<std::string> path;
  if (const std::optional<std::string> folder = SafetyBackupFolder(&error)) {
    path = StoreSafetyBackup(*folder, text, std::chrono::system_clock::now(), &error);
  }
  if (!path) {
    failure = Fail(ui, OperationError::SaveFailed,
                   "Failed: The safety backup could not be saved.\r\n" + error + "\r\n" + kNothingWritten +
                       "\r\nMake that folder writable, or free space on its disk, then run the restore again.");
  }
  return path;
}


// Whether the writing goes on after a record's write ended as `outcome`,
// noting why it stops. A write the pedal did not acknowledge is followed by
// one status poll: a pedal that answers it is still there and the next record
// goes on, one that does not is gone, and every further record would only
// wait out its time-outs.
bool GoesOn(WriteOutcome outcome, DeviceRequests& requests, WriteReport& report, int slot) {
  if (outcome == WriteOutcome::kStillBusy) {
    report.stop = WriteReport::Stop::kStillBusy;
  } else if (outcome == WriteOutcome::kNotAcknowledged && !requests.ReadStatus()) {
    report.stop = WriteReport::Stop::kLinkGone;
  } else {
    return true;
  }
  report.stoppedAt = slot;
  return false;
}

// Every selected record is tried; a failed one is counted and the next goes
// on, so the pedal ends up holding as much of the file as it took, unless the
// pedal is gone or stays busy (GoesOn). A stop the user asks for is honoured
// between two records, never inside one.
WriteReport WriteRecords(DeviceRequests& requests, OperationUi& ui, const BackupContents& contents,
                         const RestoreSelection& selection) {
  WriteReport report;
  ui.ProgressSetStatus("Writing SYSTEM data");
  if (ui.CancelRequested()) {
    report.userStopped = true;
    return report;
  }
  bool goesOn = true;
  if (selection.system) {
    const WriteOutcome outcome = requests.WriteSystemRecord(contents.system);
    report.systemWritten = outcome == WriteOutcome::kStored;
    if (!report.systemWritten) ++report.errors;
    ui.ProgressAdvance();
    goesOn = GoesOn(outcome, requests, report, -1);
  }
  ui.PumpMessages();
  ui.ProgressSetStatus("Writing PATCH data");
  for (const int slot : selection.patchSlots) {
    if (!goesOn) {
      report.notWritten.push_back(slot);
      continue;
    }
    if (ui.CancelRequested()) {
      report.userStopped = true;
      return report;
    }
    const auto index = static_cast<std::size_t>(slot);
    const WriteOutcome outcome = index < contents.patches.size()
                                     ? requests.WritePatchRecord(contents.patches[index], static_cast<uint16_t>(slot))
                                     : WriteOutcome::kRefused;
    (outcome == WriteOutcome::kStored ? report.written : report.notWritten).push_back(slot);
    if (outcome != WriteOutcome::kStored) ++report.errors;
    ++report.patchesTried;
    ui.ProgressAdvance();
    ui.PumpMessages();
    goesOn = GoesOn(outcome, requests, report, slot);
  }
  return report;
}

enum class ReadBackResult { kSame, kDiffers, kUnanswered, kGone };

// A record that cannot be read is followed by one status poll, as a write
// is: a pedal that does not answer that either is gone, and every further
// record would only wait out its time-outs. Either way the record was not
// read back, which says nothing about whether it differs.
ReadBackResult ReadsBackAs(DeviceRequests& requests, int slot, const Record& written) {
  Record read(written.size(), 0);
  if (requests.ReadRecord(slot, read)) {
    return read == written ? ReadBackResult::kSame : ReadBackResult::kDiffers;
  }
  return requests.ReadStatus() ? ReadBackResult::kUnanswered : ReadBackResult::kGone;
}

// The records that did not read back as written (or were not read), by slot.
struct ReadBackMarks {
  bool system = false;
  std::vector<int> patches;
};

// Every record written, read back and compared byte for byte; `marks` gets
// the slots that did not come back as written. Once the pedal is gone the
// rest are named together, unread.
ReadBackReport ReadBack(DeviceRequests& requests, OperationUi& ui, const BackupContents& contents,
                        const RestoreSelection& selection, ReadBackMarks& marks) {
  ReadBackReport report;
  ui.ProgressSetStatus("Reading the data back");
  if (selection.system) {
    const ReadBackResult result = ReadsBackAs(requests, DeviceRequests::kSystemSlot, contents.system);
    ui.ProgressAdvance();
    marks.system = result != ReadBackResult::kSame;
    if (result == ReadBackResult::kGone) {
      marks.patches = selection.patchSlots;
      report.unread.push_back(selection.patchSlots.empty()
                                  ? "the system settings"
                                  : "the system settings and " + PatchNumbers(selection.patchSlots));
      report.pedalGone = true;
      return report;
    }
    if (result == ReadBackResult::kDiffers) report.differing.push_back("the system settings");
    if (result == ReadBackResult::kUnanswered) report.unread.push_back("the system settings");
  }
  for (std::size_t i = 0; i < selection.patchSlots.size(); ++i) {
    const int slot = selection.patchSlots[i];
    const auto index = static_cast<std::size_t>(slot);
    const ReadBackResult result = index < contents.patches.size()
                                      ? ReadsBackAs(requests, slot, contents.patches[index])
                                      : ReadBackResult::kDiffers;
    ui.ProgressAdvance();
    ui.PumpMessages();
    if (result != ReadBackResult::kSame) marks.patches.push_back(slot);
    if (result == ReadBackResult::kGone) {
      marks.patches.insert(marks.patches.end(), selection.patchSlots.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           selection.patchSlots.end());
      const std::vector<int> rest(selection.patchSlots.begin() + static_cast<std::ptrdiff_t>(i),
                                  selection.patchSlots.end());
      report.unread.push_back(PatchNumbers(rest));
      report.pedalGone = true;
      return report;
    }
    if (result == ReadBackResult::kDiffers) report.differing.push_back("patch " + std::to_string(slot + 1));
    if (result == ReadBackResult::kUnanswered) report.unread.push_back("patch " + std::to_string(slot + 1));
  }
  return report;
}

// The selected records the pedal does not already hold byte for byte as the
// file has them: writing only these leaves the pedal as writing all would.
// `held` is what the safety backup read (names as the pedal holds them, not
// cleaned); without it each selected record is read now. A record that
// cannot be read is taken as differing; once the pedal is gone, or the user
// asks to stop, so is every record not yet compared, and the writing finds
// out and says so.
RestoreSelection RecordsToWrite(DeviceRequests& requests, OperationUi& ui, const BackupContents& contents,
                                const RestoreSelection& selection, const PedalRecords* held) {
  bool reading = held == nullptr;
  if (reading) ui.ProgressSetStatus("Comparing the backup with the KT-9");
  const auto differs = [&](int slot, const Record& record, const Record* heldRecord) {
    if (heldRecord != nullptr) return *heldRecord != record;
    if (!reading || ui.CancelRequested()) {
      reading = false;
      return true;
    }
    const ReadBackResult result = ReadsBackAs(requests, slot, record);
    ui.ProgressAdvance();
    ui.PumpMessages();
    reading = result != ReadBackResult::kGone;
    return result != ReadBackResult::kSame;
  };
  RestoreSelection toWrite;
  toWrite.system = selection.system && differs(DeviceRequests::kSystemSlot, contents.system, held ? &held->system : nullptr);
  for (const int slot : selection.patchSlots) {
    const auto index = static_cast<std::size_t>(slot);
    // A slot the file does not fill goes to the writing, which refuses it.
    if (index >= contents.patches.size() ||
        differs(slot, contents.patches[index], held ? &held->storedPatches[index] : nullptr)) {
      toWrite.patchSlots.push_back(slot);
    }
  }
  return toWrite;
}


// The bar: a step for every record read before the writing (the safety
// backup's or the comparison's), then a write and a read-back for every
// record written.
int Steps(int reads, const RestoreSelection& written) { return reads + 2 * static_cast<int>(Records(written)); }

void Report(RestoreReport* report, const WriteReport& writing, const ReadBackMarks* marks) {
  if (report == nullptr) return;
  report->systemWritten = writing.systemWritten;
  report->written = writing.written;
  report->systemVerified = marks != nullptr && writing.systemWritten && !marks->system;
  report->verified.clear();
  if (marks == nullptr) return;
  for (const int slot : writing.written) {
    if (std::find(marks->patches.begin(), marks->patches.end(), slot) == marks->patches.end()) {
      report->verified.push_back(slot);
    }
  }
}

// The pedal read before anything is written: the safety backup it makes,
// and, for a front end that asks, the plan the owner confirms. `selection`
// becomes the owner's choice; `held` gets what the pedal holds.
OperationOutcome ReadAndPlan(DeviceRequests& requests, OperationUi& ui, const RestoreContents& contents,
                             const RestoreOptions& restore, RestoreSelection& selection,
                             std::optional<std::string>& safetyPath, std::optional<PedalRecords>& held) {
  OperationOutcome outcome;
  std::optional<PedalBefore> before = ReadPedalBefore(requests, ui, contents.records.layout, outcome);
  if (!before) return outcome;
  if (restore.choose) {
    const BackupContents pedal{contents.records.layout, before->records.system, before->records.patches};
    std::optional<RestoreSelection> chosen =
        restore.choose(RestorePlanInput{contents.records, pedal, contents.fileLayout, contents.losses});
    if (!chosen) return OperationOutcome{OperationError::Cancelled, {}};
    selection = std::move(*chosen);
    ui.ProgressSetRange(0, Steps(1 + kPatchSlots, selection));
    ui.ProgressSetPosition(1 + kPatchSlots);
  }
  if (restore.safetyBackup) {
    safetyPath = StoreSafetyText(before->text, ui, outcome);
    if (!safetyPath) return outcome;
  }
  held = std::move(before->records);
  return {};
}

}  // namespace

OperationOutcome RunRestore(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath,
                            const RestoreOptions& restore) {
  Communicator link(options);
  OperationOutcome outcome;
  if (!OpenPedalLink(link, ui, outcome)) return outcome;
  return RunRestore(link, ui, lastBackupPath, restore);
}

OperationOutcome RunRestore(ByteStream& link, OperationUi& ui, std::string& lastBackupPath,
                            const RestoreOptions& restore) {
  OperationOutcome outcome;
  DeviceRequests requests(link);
  const std::optional<RecordLayout> layout = ChoosePedalLayout(requests, link, ui, outcome);
  if (!layout) return outcome;
  const std::optional<std::string> path = ui.AskOpenPath();
  if (!path) return OperationOutcome{OperationError::Cancelled, {}};
  lastBackupPath = *path;
  const std::optional<RestoreContents> contents = LoadForPedal(*path, *layout, ui, outcome);
  if (!contents) return outcome;
  const ProgressWindow progress(ui, "Writing SYSTEM data");
  RestoreSelection selection = restore.selection;
  const bool readsPedal = restore.safetyBackup || restore.choose;
  // The owner's ticks in a plan are written as they are, matching or not;
  // otherwise only what differs from the pedal.
  const bool compares = !restore.writeMatching && !restore.choose;
  const int reads = readsPedal ? 1 + kPatchSlots : compares ? static_cast<int>(Records(selection)) : 0;
  ui.ProgressSetRange(0, Steps(reads, selection));
  std::optional<std::string> safetyPath;
  std::optional<PedalRecords> held;
  if (readsPedal) {
    outcome = ReadAndPlan(requests, ui, *contents, restore, selection, safetyPath, held);
    if (!outcome.Completed()) return outcome;
  }
  // Of what the restore was asked for, what the pedal does not already hold:
  // known without a read once the pedal was read, else read for when the
  // restore compares. Without a plan `selection` is what was asked for, so
  // the comparison is made once.
  const RestoreSelection differing =
      held       ? RecordsToWrite(requests, ui, contents->records, restore.selection, &*held)
      : compares ? RecordsToWrite(requests, ui, contents->records, selection, nullptr)
                 : selection;
  const RestoreSelection toWrite = compares ? differing : selection;
  ui.ProgressSetRange(0, Steps(reads, toWrite));
  ui.ProgressSetPosition(reads);
  if (Records(toWrite) == 0) {
    Report(restore.report, WriteReport{}, nullptr);
    ui.ShowMessage(ClosingMessage(0, {}, restore.selection, differing, toWrite, safetyPath, *contents));
    return {};
  }
  const WriteReport report = WriteRecords(requests, ui, contents->records, toWrite);
  Report(restore.report, report, nullptr);
  if (report.userStopped) return Fail(ui, OperationError::Stopped, StoppedMessage(report, toWrite, safetyPath));
  if (report.stop != WriteReport::Stop::kNone) {
    // Nothing more is asked of a pedal that is gone or stuck: no read-back.
    const bool gone = report.stop == WriteReport::Stop::kLinkGone;
    std::string message = DescribeStop(report, toWrite, link.Options());
    if (safetyPath) message += "\r\nWhat the KT-9 held before is saved in " + *safetyPath;
    message += "\r\n" + RestoreNextStep(gone ? PedalAfterRestore::kGone : PedalAfterRestore::kStuckBusy,
                                         RestoreAgain::kFinish, safetyPath.has_value());
    return Fail(ui, gone ? OperationError::NoAnswer : OperationError::WriteFailed, message);
  }
  const int errors = report.errors;
  ReadBackMarks marks;
  const ReadBackReport readBack = ReadBack(requests, ui, contents->records, toWrite, marks);
  Report(restore.report, report, &marks);
  const std::string message =
      ClosingMessage(errors, readBack, restore.selection, differing, toWrite, safetyPath, *contents);
  if (errors > 0) return Fail(ui, OperationError::WriteFailed, message);
  if (!readBack.differing.empty()) return Fail(ui, OperationError::VerificationFailed, message);
  if (!readBack.unread.empty()) return Fail(ui, OperationError::NotReadBack, message);
  ui.ShowMessage(message);
  return {};
}

}  // namespace kt9
