// USB ids and strings of the serial ports of a Windows system, from the
// device manager's records (SetupAPI): every device of the Ports class whose
// instance is on the USB bus, keyed by the COM name in its device key.
#include <windows.h>
// After windows.h; initguid.h makes the property keys and class GUIDs
// definitions here instead of references to a library.
#include <initguid.h>
#include <cfgmgr32.h>
#include <devguid.h>
#include <devpkey.h>
#include <setupapi.h>

#include "link/usb_info_windows.h"
#include "common/wide_text_windows.h"

namespace kt9 {
namespace {

std::string PortNameOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
  HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[256] = {};
  DWORD size = sizeof name - sizeof(wchar_t);
  DWORD type = 0;
  const LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? Utf8FromWide(name) : std::string();
}

std::string InstanceIdOf(DEVINST instance) {
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
  return CM_Get_Device_IDW(instance, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS ? Utf8FromWide(id) : std::string();
}

std::string TextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, const DEVPROPKEY& property) {
  wchar_t text[512] = {};
  DEVPROPTYPE type = 0;
  if (!SetupDiGetDevicePropertyW(set, &device, &property, &type, reinterpret_cast<BYTE*>(text), sizeof text - 2,
                                 nullptr, 0) ||
      type != DEVPROP_TYPE_STRING) {
    return {};
  }
  return Utf8FromWide(text);
}

}  // namespace

std::map<std::string, UsbInfo> UsbInfoByPortName() {
  std::map<std::string, UsbInfo> ports;
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return ports;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    const std::string port = PortNameOf(set, device);
    std::optional<UsbInfo> usb = ParseUsbInstanceId(InstanceIdOf(device.DevInst));
    if (port.empty() || !usb) continue;
    // The serial port of a composite device is one of its interfaces
    // ("USB\VID_..&PID_..&MI_00\..."); the serial number is on the parent.
    DEVINST parent = 0;
    if (usb->serial.empty() && CM_Get_Parent(&parent, device.DevInst, 0) == CR_SUCCESS) {
      if (const auto whole = ParseUsbInstanceId(InstanceIdOf(parent))) usb->serial = whole->serial;
    }
    usb->manufacturer = TextProperty(set, device, DEVPKEY_Device_Manufacturer);
    usb->product = TextProperty(set, device, DEVPKEY_Device_BusReportedDeviceDesc);
    ports[port] = *usb;
  }
  SetupDiDestroyDeviceInfoList(set);
  return ports;
}

}  // namespace kt9
