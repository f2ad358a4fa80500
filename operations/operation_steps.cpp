#include "operations/operation_steps.h"

#include <array>

#include "records/field_table.h"
#include "protocol/pedal_mode.h"
#include "protocol/device_requests.h"
#include "protocol/memory_map.h"

namespace kt9 {

bool OpenPedalLink(Communicator& link, OperationUi& ui, OperationOutcome& failure) {
  if (link.Open()) return true;
  ui.ShowDeviceNotFound(link.OpenHint());
  failure = Fail(ui, OperationError::NoDevice, kNoContactMessage);
  failure.messages.insert(failure.messages.begin(), kDeviceNotFound);
  return false;
}

namespace {

// The layout the system record's marker names, read from the pedal; nothing
// when it does not answer or names no layout. The marker lies at the same
// place in both layouts.
std::optional<RecordLayout> ReadLayoutMarker(DeviceRequests& requests) {
  const std::optional<FieldLocation> marker = LocateField(SystemRecordType(), RecordLayout::Legacy, "sysconfig_id");
  if (!marker) return std::nullopt;
  std::array<uint8_t, 2> word{};
  if (!requests.ReadSystemRecord(word, marker->offset)) {
    return std::nullopt;
  }
  return LayoutForMarker(ReadU16(word, 0));
}

}  // namespace

std::optional<RecordLayout> ChoosePedalLayout(DeviceRequests& requests, ByteStream& link, OperationUi& ui,
                                              OperationOutcome& failure) {
  std::optional<uint16_t> version = requests.ReadVersionWord();
  // One lost or garbled reply must not decide the layout: ask once more.
  if (!version) version = requests.ReadVersionWord();
  if (version) {
    const std::optional<RecordLayout> layout = LayoutForVersion(*version);
    if (!layout) {
      failure = Fail(ui, OperationError::UnsupportedFirmware,
                     std::string(kUnsupportedFirmwareMessage) +
                         "\r\nNothing was changed on the KT-9. Back it up or restore it with a newer version of "
                         "this program.");
    }
    return layout;
  }
  if (AnswersAsBootloader(link)) {
    failure = Fail(ui, OperationError::WrongMode, kInProgrammingModeMessage);
    return std::nullopt;
  }
  // Records written or read under a guessed layout land at the wrong
  // offsets, so only the pedal's own marker may stand in for the word.
  if (const std::optional<RecordLayout> layout = ReadLayoutMarker(requests)) return layout;
  failure = Fail(ui, OperationError::NoAnswer, kNoContactMessage);
  return std::nullopt;
}

ProgressWindow::ProgressWindow(OperationUi& ui, const char* status) : ui_(ui) {
  ui.ProgressOpen();
  ui.PumpMessages();
  ui.ProgressSetStatus(status);
  ui.ProgressSetRange(0, 100);
  ui.ProgressSetPosition(0);
}

}  // namespace kt9
