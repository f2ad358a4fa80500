#include "backup/restore_operation.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

constexpr const char* kNotAllWritten = "Failed: Not all data could be written to the KT-9 Device";

// What became of the records.
struct WriteReport {
  enum class Stop { kNone, kLinkGone, kStillBusy };
  bool systemWritten = false;
  std::vector<int> written;     // patch slots written
  std::vector<int> notWritten;  // patch slots tried and failed, or never tried
  Stop stop = Stop::kNone;
  int stoppedAt = -1;  // the slot being written when the writing stopped; -1: the system record

  bool Complete() const { return systemWritten && notWritten.empty(); }
};

// Patch numbers as the owner counts them, from 1, runs joined: "patches 1
// to 12, 14", "patch 3".
std::string PatchNumbers(const std::vector<int>& slots) {
  std::string text = slots.size() == 1 ? "patch " : "patches ";
  const std::size_t start = text.size();
  for (std::size_t i = 0; i < slots.size();) {
    std::size_t last = i;
    while (last + 1 < slots.size() && slots[last + 1] == slots[last] + 1) ++last;
    if (text.size() > start) text += ", ";
    text += std::to_string(slots[i] + 1);
    if (last > i) text += " to " + std::to_string(slots[last] + 1);
    i = last + 1;
  }
  return text;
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

// The system record, then the patches in slot order. A failed record is
// noted and the next goes on, so the pedal ends up holding as much of the
// file as it took, unless the pedal is gone or stays busy (GoesOn).
WriteReport WriteRecords(DeviceRequests& requests, OperationUi& ui, const BackupContents& contents) {
  WriteReport report;
  const int patches = static_cast<int>(contents.patches.size());
  const WriteOutcome system = requests.WriteSystemRecord(contents.system);
  report.systemWritten = system == WriteOutcome::kStored;
  ui.ProgressAdvance();
  ui.PumpMessages();
  int slot = 0;
  if (GoesOn(system, requests, report, -1)) {
    ui.ProgressSetStatus("Writing PATCH data");
    for (; slot < patches; ++slot) {
      const WriteOutcome outcome = requests.WritePatchRecord(contents.patches[slot], static_cast<uint16_t>(slot));
      (outcome == WriteOutcome::kStored ? report.written : report.notWritten).push_back(slot);
      ui.ProgressAdvance();
      ui.PumpMessages();
      if (!GoesOn(outcome, requests, report, slot)) {
        ++slot;
        break;
      }
    }
  }
  for (; slot < patches; ++slot) report.notWritten.push_back(slot);
  return report;
}

// Why the writing stopped and where the pedal stands now.
std::string DescribeStop(const WriteReport& report, const LinkOptions& options) {
  const std::string record =
      report.stoppedAt < 0 ? std::string("the system settings") : "patch " + std::to_string(report.stoppedAt + 1);
  std::string text = kNotAllWritten;
  std::string advice;
  if (report.stop == WriteReport::Stop::kLinkGone) {
    text += "\r\nThe KT-9 stopped answering while " + record + (report.stoppedAt < 0 ? " were" : " was") + " written.";
    advice = "Check the USB connection, then restore the backup again.";
  } else {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(options.pacing.busyLimit).count());
    text += "\r\nThe KT-9 was still busy storing " + record + " after " + seconds + " seconds.";
    advice = "Switch the KT-9 off and on again, then restore the backup again.";
  }
  text += "\r\nWritten: ";
  if (report.systemWritten) text += "the system settings";
  if (!report.written.empty()) text += std::string(report.systemWritten ? " and " : "") + PatchNumbers(report.written);
  if (!report.systemWritten && report.written.empty()) text += "nothing";
  text += ".\r\nNot written: ";
  if (!report.systemWritten) text += "the system settings";
  if (!report.notWritten.empty()) {
    text += std::string(report.systemWritten ? "" : " and ") + PatchNumbers(report.notWritten);
  }
  return text + ".\r\n" + advice;
}

}  // namespace

OperationOutcome RunRestore(OperationUi& ui, const LinkOptions& options, std::string& lastBackupPath) {
  Communicator link(options);
  OperationOutcome outcome;
  if (!OpenPedalLink(link, ui, outcome)) return outcome;
  DeviceRequests requests(link);
  const std::optional<RecordLayout> layout = ChoosePedalLayout(requests, link, ui, outcome);
  if (!layout) return outcome;
  const std::optional<std::string> path = ui.AskOpenPath();
  if (!path) return OperationOutcome{OperationError::Cancelled, {}};
  lastBackupPath = *path;
  const std::optional<BackupContents> contents = LoadForPedal(*path, *layout, ui, outcome);
  if (!contents) return outcome;
  const ProgressWindow progress(ui, "Writing SYSTEM data");
  const WriteReport report = WriteRecords(requests, ui, *contents);
  if (report.stop != WriteReport::Stop::kNone) {
    const OperationError error =
        report.stop == WriteReport::Stop::kLinkGone ? OperationError::NoAnswer : OperationError::WriteFailed;
    return Fail(ui, error, DescribeStop(report, options));
  }
  if (!report.Complete()) return Fail(ui, OperationError::WriteFailed, kNotAllWritten);
  ui.ShowMessage("Completed: All data written ok!");
  return {};
}

}  // namespace kt9
