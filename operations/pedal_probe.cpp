#include "operations/pedal_probe.h"

#include "protocol/pedal_mode.h"
#include "link/communicator.h"
#include "protocol/device_requests.h"

namespace kt9 {

PedalProbe ProbePedal(const LinkOptions& options) {
  PedalProbe probe;
  Communicator link(options);
  if (!link.Open()) {
    probe.hint = link.OpenHint();
    return probe;
  }
  probe.port = link.PortName();
  DeviceRequests requests(link);
  probe.version = requests.ReadVersionWord();
  // One lost or garbled reply is asked again, as the backup and restore do.
  if (!probe.version) probe.version = requests.ReadVersionWord();
  if (probe.version) {
    probe.state = PedalProbe::State::NormalMode;
  } else {
    probe.state = AnswersAsBootloader(link) ? PedalProbe::State::ProgrammingMode : PedalProbe::State::NoAnswer;
  }
  return probe;
}

}  // namespace kt9
