#include "backup/pedal_records.h"

#include "link/device_requests.h"

namespace kt9 {

PedalRecords ReadPedalRecords(DeviceRequests& requests, OperationUi& ui, RecordLayout layout) {
  PedalRecords records{layout, MakeSystemRecord(layout), false, {}, false, {}};
  records.systemRead = requests.ReadBlock(CMD_READ, REPLY_READ, kSystemAddress, records.system);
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
    if (!requests.ReadBlock(CMD_READ, REPLY_READ, *PatchAddress(slot), patch)) break;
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

}  // namespace kt9
