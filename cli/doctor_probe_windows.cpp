// What kt9 doctor can look at on Windows: the serial ports and the choice
// among them. Access rights, ModemManager and brltty are Linux matters; a
// port held by another program shows up when kt9 opens it.
#include "cli/doctor_checks.h"

namespace kt9::cli {

DoctorFacts GatherDoctorFacts(const std::string& request) {
  DoctorFacts facts;
  facts.devices = ListSerialPorts();
  facts.choice = ChoosePedalPort(facts.devices, request);
  for (const SerialDevice& device : facts.devices) {
    if (device.portName == facts.choice.port) facts.pedal = device;
  }
  return facts;
}

}  // namespace kt9::cli
