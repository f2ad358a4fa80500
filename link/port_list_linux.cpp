// The serial devices of a Linux system. The pedal is a USB CDC ACM device, so
// it is the tty whose driver is cdc_acm; Windows' "USBSER" never appears here.
#include "link/port_list_linux.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <system_error>

namespace kt9 {
namespace {

namespace fs = std::filesystem;

// Orders names by their text, with runs of digits compared as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

// The first line of a sysfs attribute; empty when it is absent.
std::string Attribute(const fs::path& folder, const char* name) {
  std::ifstream file(folder / name);
  std::string line;
  std::getline(file, line);
  return line;
}

std::optional<uint16_t> HexAttribute(const fs::path& folder, const char* name) {
  const std::string text = Attribute(folder, name);
  uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<UsbInfo> ReadSysfsUsbInfo(const fs::path& device) {
  std::error_code error;
  fs::path folder = fs::canonical(device, error);
  if (error) return std::nullopt;
  // A tty's device is the USB interface (cdc_acm) or a child of it
  // (usb-serial drivers); the ids are on the USB device above it.
  for (int level = 0; level < 4 && !folder.empty() && folder != folder.root_path(); ++level) {
    const auto vendor = HexAttribute(folder, "idVendor");
    const auto product = HexAttribute(folder, "idProduct");
    if (vendor && product) {
      return UsbInfo{*vendor, *product, Attribute(folder, "manufacturer"), Attribute(folder, "product"),
                     Attribute(folder, "serial")};
    }
    folder = folder.parent_path();
  }
  return std::nullopt;
}

std::vector<SerialDevice> ListTtyDevices(const fs::path& classDir, const std::string& devDir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(classDir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  std::vector<SerialDevice> devices;
  for (const std::string& name : names) {
    std::error_code linkError;
    const auto driver = fs::read_symlink(classDir / name / "device" / "driver", linkError);
    if (linkError) continue;  // virtual consoles and pseudo-terminals have no driver
    devices.push_back({driver.filename().string(), devDir + "/" + name, ReadSysfsUsbInfo(classDir / name / "device")});
  }
  return devices;
}

std::vector<SerialDevice> ListSerialPorts(std::string*) { return ListTtyDevices("/sys/class/tty", "/dev"); }

bool IsPedalDevice(const SerialDevice& device) { return device.deviceName == "cdc_acm"; }

const char* PedalDriverName() { return "cdc_acm"; }

}  // namespace kt9
