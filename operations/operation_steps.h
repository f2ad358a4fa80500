// What the backup and the restore share: the messages of a pedal that cannot
// be reached or runs an unknown firmware, the choice of the record layout by
// the pedal's firmware version word, and the progress window.
#pragma once

#include <optional>

#include "records/records.h"
#include "common/operation_outcome.h"
#include "common/operation_ui.h"
#include "link/communicator.h"
#include "protocol/device_requests.h"

namespace kt9 {

inline constexpr const char* kNoContactMessage = "Sorry could not contact the KT-9. Check the USB connection.";
inline constexpr const char* kUnsupportedFirmwareMessage = "Sorry this program does not suport your firmware version";

// Opens `link`. When that fails, says "Device not found" with the link's
// reason, then that the pedal could not be contacted, fills `failure` and
// returns false.
bool OpenPedalLink(Communicator& link, OperationUi& ui, OperationOutcome& failure);

// Reads the version word and picks the layout; a firmware from 0x0300 on has
// records this program does not know. A version reply that is lost or
// garbled is asked for again with a new request. When the word cannot be
// read at all, nothing is guessed: a pedal whose bootloader answers is in
// programming mode, and otherwise the system record's layout marker
// (sysconfig_id: 1000 legacy, 2000 extended) decides, or nothing does. Each
// failure is said through `ui` and comes back in `failure`.
std::optional<RecordLayout> ChoosePedalLayout(DeviceRequests& requests, ByteStream& link, OperationUi& ui,
                                              OperationOutcome& failure);

// The progress window of a backup or restore for as long as the object
// lives: the first status, range 0-100 at position 0, one step for every
// record. Whatever way the operation ends, the window closes.
class ProgressWindow {
 public:
  ProgressWindow(OperationUi& ui, const char* status);
  ~ProgressWindow() { ui_.ProgressClose(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  OperationUi& ui_;
};

}  // namespace kt9
