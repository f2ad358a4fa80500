// What the USB bus says about the device behind a serial port: its vendor and
// product ids and its descriptor strings. The pedal's ids are not fixed in
// this program, so they are shown to the user (kt9 ports, kt9 doctor) and can
// be named on the command line (--port usb:VID:PID[:SERIAL]).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kt9 {

struct UsbInfo {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string manufacturer;  // descriptor strings; empty when the device has none
  std::string product;
  std::string serial;

  // "1209:4b39"
  std::string Ids() const;
};

// A port named by its USB device: "usb:VID:PID" or "usb:VID:PID:SERIAL", ids
// in hexadecimal. Nothing when `name` is not of that form.
struct UsbPortName {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::optional<std::string> serial;

  bool Matches(const UsbInfo& usb) const;
};
std::optional<UsbPortName> ParseUsbPortName(std::string_view name);

// Windows names a USB device instance "USB\VID_1209&PID_4B39\SERIAL" (the
// last part is made up by Windows when the device has no serial number, and
// then holds '&'). Ids and serial from such a name; nothing for other buses.
std::optional<UsbInfo> ParseUsbInstanceId(std::string_view instanceId);

}  // namespace kt9
