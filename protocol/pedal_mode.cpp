#include "protocol/pedal_mode.h"

#include "protocol/bootloader.h"
#include "protocol/device_requests.h"

namespace kt9 {

bool AnswersAsBootloader(ByteStream& link) {
  const std::optional<BootVersion> version = QueryBootVersion(link);
  return version && version->InProgrammingMode();
}

bool AnswersInNormalMode(ByteStream& link) {
  // The bootloader's frames are below 0x80 inside: whatever it left on the
  // line must not be taken for a normal-mode reply, nor the other way round.
  link.Drain();
  return DeviceRequests(link).ReadVersionWord().has_value();
}

}  // namespace kt9
