// The serial devices of a Windows system: the serial-port map of the
// registry. The pedal is served by the USB CDC serial driver, whose device
// names contain "USBSER".
#include <windows.h>

#include "link/port_list.h"
#include "link/usb_info_windows.h"
#include "common/wide_text_windows.h"

namespace kt9 {
std::vector<SerialDevice> ListSerialPorts(std::string* failure) {
  std::vector<SerialDevice> devices;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    if (failure != nullptr) *failure = "Cannot access the Windows registry...";
    return devices;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[4096];
    DWORD nameLength = 4096;
    BYTE data[8192] = {};
    DWORD dataSize = sizeof data - sizeof(wchar_t);  // room for a terminator the registry may omit
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;
    SerialDevice device;
    device.deviceName = Utf8FromWide(std::wstring_view(name, nameLength));
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      const auto* text = reinterpret_cast<const wchar_t*>(data);
      device.portName = Utf8FromWide(std::wstring_view(text, wcsnlen(text, dataSize / sizeof(wchar_t))));
    }
    devices.push_back(device);
  }
  RegCloseKey(key);
  const std::map<std::string, UsbInfo> usb = UsbInfoByPortName();
  for (SerialDevice& device : devices) {
    if (const auto found = usb.find(device.portName); found != usb.end()) device.usb = found->second;
  }
  return devices;
}

bool IsPedalDevice(const SerialDevice& device) { return device.deviceName.find("USBSER") != std::string::npos; }

const char* PedalDriverName() { return "USBSER"; }

}  // namespace kt9
