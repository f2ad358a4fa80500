// Linux serial devices as the kernel lists them under /sys/class/tty.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "link/port_list.h"

namespace kt9 {

// Every tty under `classDir` that is bound to a driver, in natural name order
// (ttyACM2 before ttyACM10): device name the driver's name, port name
// `devDir`/<tty>, and the USB device's ids and strings when it is on USB.
std::vector<SerialDevice> ListTtyDevices(const std::filesystem::path& classDir, const std::string& devDir);

// The USB device a tty's sysfs device folder belongs to (the folder itself or
// one of the few above it that carries idVendor and idProduct).
std::optional<UsbInfo> ReadSysfsUsbInfo(const std::filesystem::path& device);

}  // namespace kt9
