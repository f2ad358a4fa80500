#include "backup/operation_steps.h"

#include "link/device_requests.h"

namespace kt9 {

bool OpenPedalLink(Communicator& link, OperationUi& ui, OperationOutcome& failure) {
  if (link.Open()) return true;
  ui.ShowDeviceNotFound(link.OpenHint());
  failure = Fail(ui, OperationError::NoDevice, kNoContactMessage);
  failure.messages.insert(failure.messages.begin(), kDeviceNotFound);
  return false;
}

std::optional<RecordLayout> ChoosePedalLayout(Communicator& link, OperationUi& ui, OperationOutcome& failure) {
  const std::optional<uint16_t> version = ReadVersionWord(link);
  if (!version) return RecordLayout::Legacy;
  const std::optional<RecordLayout> layout = LayoutForVersion(*version);
  if (!layout) failure = Fail(ui, OperationError::UnsupportedFirmware, kUnsupportedFirmwareMessage);
  return layout;
}

ProgressWindow::ProgressWindow(OperationUi& ui, const char* status) : ui_(ui) {
  ui.ProgressOpen();
  ui.PumpMessages();
  ui.ProgressSetStatus(status);
  ui.ProgressSetRange(0, 100);
  ui.ProgressSetPosition(0);
}

}  // namespace kt9
