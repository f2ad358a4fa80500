// Reading the pedal's records, as the backup does and as the restore does for
// its safety backup and for the read-back of what it wrote.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "backup/records.h"
#include "common/operation_ui.h"
#include "link/device_requests.h"

namespace kt9 {

struct PedalRecords {
  RecordLayout layout = RecordLayout::Legacy;
  Record system;
  bool systemRead = false;
  std::vector<Record> patches;  // those read, in slot order
  bool stopped = false;         // the user asked to stop; the patches after the last read were not tried
  // The same patches byte for byte as the pedal holds them, names not
  // cleaned: what a restore compares with the file's records.
  std::vector<Record> storedPatches;
};

// The system record, then every patch slot, one request each, each patch
// name cleaned as it arrives; the bar advances on each record read. The
// first record that cannot be read ends the reading: only a complete set is
// of use, and a pedal that has stopped answering would cost every further
// slot its time-outs. A stop the user asks for ends the reading between two
// records.
PedalRecords ReadPedalRecords(DeviceRequests& requests, OperationUi& ui, RecordLayout layout);

// True when the system record and all 99 patches were read.
bool AllRead(const PedalRecords& records);

}  // namespace kt9
