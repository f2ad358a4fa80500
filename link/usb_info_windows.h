// The USB side of Windows' serial ports (usb_info_windows.cpp).
#pragma once

#include <map>
#include <string>

#include "link/usb_info.h"

namespace kt9 {

// USB ids and strings by COM name ("COM3"), for the ports on the USB bus.
std::map<std::string, UsbInfo> UsbInfoByPortName();

}  // namespace kt9
