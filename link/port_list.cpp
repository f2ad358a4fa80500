#include "link/port_list.h"

namespace kt9 {

namespace {

std::string CandidateList(const std::vector<SerialDevice>& devices) {
  std::string text;
  for (const SerialDevice& device : devices) text += "\n  " + DescribeDevice(device);
  return text;
}

PortChoice ChooseAmong(std::vector<SerialDevice> candidates, const std::string& what, const std::string& none) {
  PortChoice choice;
  if (candidates.size() == 1) {
    choice.port = candidates.front().portName;
    choice.rule = what;
    return choice;
  }
  if (candidates.empty()) {
    choice.rule = none;
    return choice;
  }
  // Two pedals, or the pedal and another device on the same driver (a modem,
  // a development board): taking the first could write the pedal's records
  // into something else.
  choice.rule = std::to_string(candidates.size()) + " devices could be the pedal; name one with --port" +
                CandidateList(candidates);
  choice.candidates = std::move(candidates);
  return choice;
}

}  // namespace

PortChoice ChoosePedalPort(const std::vector<SerialDevice>& devices, const std::string& request) {
  if (request.empty()) {
    std::vector<SerialDevice> candidates;
    for (const SerialDevice& device : devices) {
      if (IsPedalDevice(device)) candidates.push_back(device);
    }
    const std::string driver = PedalDriverName();
    return ChooseAmong(std::move(candidates), "the only " + driver + " device", "no " + driver + " device");
  }
  if (const auto usb = ParseUsbPortName(request)) {
    std::vector<SerialDevice> candidates;
    for (const SerialDevice& device : devices) {
      if (device.usb && usb->Matches(*device.usb)) candidates.push_back(device);
    }
    return ChooseAmong(std::move(candidates), "the only device matching " + request, "no device matches " + request);
  }
  return PortChoice{request, "named with --port or KT9_PORT", {}};
}

std::string DescribeDevice(const SerialDevice& device) {
  std::string text = device.portName + "  " + (device.deviceName.empty() ? "?" : device.deviceName);
  if (device.usb) {
    const UsbInfo& usb = *device.usb;
    text += "  usb:" + usb.Ids();
    if (!usb.manufacturer.empty()) text += "  " + usb.manufacturer;
    if (!usb.product.empty()) text += "  " + usb.product;
    if (!usb.serial.empty()) text += "  serial " + usb.serial;
  }
  return text;
}

}  // namespace kt9
