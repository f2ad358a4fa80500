// The platform's list of serial devices and the rule that picks the pedal's
// port from it; one implementation per platform (port_list_linux.cpp,
// port_list_windows.cpp), chosen in CMake.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/usb_info.h"

namespace kt9 {

struct SerialDevice {
  std::string deviceName;      // the driver's name for the device
  std::string portName;        // what Communicator::Open opens (COMn, /dev/ttyACMn)
  std::optional<UsbInfo> usb;  // for a device on the USB bus
};

// The serial devices in the platform's stable order. A failure to read the
// platform's list yields an empty list and, in `failure` (when given), the
// reason in words for the user.
std::vector<SerialDevice> ListSerialPorts(std::string* failure = nullptr);

// True for a device served by the USB serial driver the pedal shows up on.
bool IsPedalDevice(const SerialDevice& device);
// The name of that driver, as the user sees it in `kt9 ports`.
const char* PedalDriverName();

// Which port the pedal is taken to be on, and why.
struct PortChoice {
  std::string port;  // empty: none was chosen
  // Why it was chosen ("the only cdc_acm device", "--port usb:1209:4b39"),
  // or why none was.
  std::string rule;
  // The devices that could be the pedal when more than one remains:
  // discovery refuses to guess between them.
  std::vector<SerialDevice> candidates;
};

// `request` is what the user gave with --port or KT9_PORT: empty (discover
// the one device on the pedal's driver), "usb:VID:PID[:SERIAL]" (the one
// USB device with those ids), or a port name taken as it is.
PortChoice ChoosePedalPort(const std::vector<SerialDevice>& devices, const std::string& request);

// A device in one line: "/dev/ttyACM0 cdc_acm 1209:4b39 Maker Product serial 42".
std::string DescribeDevice(const SerialDevice& device);

}  // namespace kt9
