// What the backup and the restore share: the messages of a pedal that cannot
// be reached or runs an unknown firmware, the choice of the record layout by
// the pedal's firmware version word, and the progress window.
#pragma once

#include <optional>

#include "backup/records.h"
#include "common/operation_outcome.h"
#include "common/operation_ui.h"
#include "link/communicator.h"

namespace kt9 {

inline constexpr const char* kNoContactMessage = "Sorry could not contact the KT-9. Check the USB connection.";
inline constexpr const char* kUnsupportedFirmwareMessage = "Sorry this program does not suport your firmware version";

// Opens `link`. When that fails, says "Device not found" with the link's
// reason, then that the pedal could not be contacted, fills `failure` and
// returns false.
bool OpenPedalLink(Communicator& link, OperationUi& ui, OperationOutcome& failure);

// Reads the version word and picks the layout. A pedal that does not answer
// the version read is taken as legacy, as the first programs for the pedal
// did; a firmware from 0x0300 on has records this program does not know:
// that is said through `ui` and the failure comes back in `failure`.
std::optional<RecordLayout> ChoosePedalLayout(Communicator& link, OperationUi& ui, OperationOutcome& failure);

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
