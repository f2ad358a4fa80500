// Reading the pedal's records, as the backup does and as the restore does for
// its safety backup and for the read-back of what it wrote.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <optional>

#include "backup/backup_reader.h"
#include "records/records.h"
#include "common/operation_outcome.h"
#include "common/operation_ui.h"
#include "protocol/device_requests.h"
#include "link/link_options.h"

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

// The whole pedal read as a backup reads it, on a link of its own, to look
// at or compare with rather than to save. Nothing when it cannot be read
// whole: a missing pedal, a lost version word or an unknown firmware is
// said through `ui` as the backup says it; a stop (failure.error Stopped) and
// records that could not be read (ReadFailed) are left to the caller to say.
// `port` gets the port that was opened.
std::optional<BackupContents> ReadWholePedal(OperationUi& ui, const LinkOptions& link, OperationOutcome& failure,
                                             std::string* port = nullptr);

}  // namespace kt9
