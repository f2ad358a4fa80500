#include "operations/pedal_records.h"

#include "operations/operation_steps.h"
#include "link/communicator.h"
#include "protocol/device_requests.h"

namespace kt9 {

PedalRecords ReadPedalRecords(DeviceRequests& requests, OperationUi& ui, RecordLayout layout) {
  PedalRecords records{layout, MakeSystemRecord(layout), false, {}, false, {}};
  records.systemRead = requests.ReadSystemRecord(records.system);
  if (!records.systemRead) return records;
  ui.ProgressAdvance();
  ui.PumpMessages();
  ui.ProgressSetStatus("Reading PATCH data");
  for (int slot = 0; slot < kPatchSlots; ++slot) {
    if (ui.CancelRequested()) {
      records.stopped = true;
      break;
    }
    Record patch = MakePatchRecord(layout);
    if (!requests.ReadPatchRecord(slot, patch)) break;
    records.storedPatches.push_back(patch);
    SanitizePatchName(patch);
    records.patches.push_back(std::move(patch));
    ui.ProgressAdvance();
    ui.PumpMessages();
  }
  return records;
}

bool AllRead(const PedalRecords& records) {
  return records.systemRead && records.patches.size() == static_cast<std::size_t>(kPatchSlots);
}

std::optional<BackupContents> ReadWholePedal(OperationUi& ui, const LinkOptions& options, OperationOutcome& failure,
                                             std::string* port) {
  Communicator link(options);
  if (!OpenPedalLink(link, ui, failure)) return std::nullopt;
  if (port != nullptr) *port = link.PortName();
  DeviceRequests requests(link);
  const std::optional<RecordLayout> layout = ChoosePedalLayout(requests, link, ui, failure);
  if (!layout) return std::nullopt;
  const ProgressWindow progress(ui, "Reading SYSTEM data");
  PedalRecords records = ReadPedalRecords(requests, ui, *layout);
  if (records.stopped || !AllRead(records)) {
    failure = OperationOutcome{records.stopped ? OperationError::Stopped : OperationError::ReadFailed, {}};
    return std::nullopt;
  }
  return BackupContents{*layout, std::move(records.system), std::move(records.patches)};
}

}  // namespace kt9
