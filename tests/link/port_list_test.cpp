// Linux port discovery over a made-up /sys, and the rule that picks the
// pedal's port from the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/port_list_linux.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

namespace fs = std::filesystem;

void WriteAttribute(const fs::path& folder, const char* name, const std::string& value) {
  std::ofstream(folder / name) << value << "\n";
}

// A tty with its driver; with `usb`, the device is an interface of a USB
// device carrying the ids and strings, as the kernel lays out cdc_acm.
void AddTty(const fs::path& root, const std::string& name, const std::string& driver,
            const std::optional<UsbInfo>& usb = std::nullopt) {
  fs::create_directories(root / "class" / name);
  if (driver.empty()) return;  // a virtual terminal: no device behind it
  fs::path device = root / "devices" / name;
  if (usb) {
    const fs::path usbDevice = root / "devices" / ("usb-" + name);
    device = usbDevice / (name + ":1.0");
    fs::create_directories(device);
    char id[8];
    std::snprintf(id, sizeof id, "%04x", usb->vendorId);
    WriteAttribute(usbDevice, "idVendor", id);
    std::snprintf(id, sizeof id, "%04x", usb->productId);
    WriteAttribute(usbDevice, "idProduct", id);
    if (!usb->manufacturer.empty()) WriteAttribute(usbDevice, "manufacturer", usb->manufacturer);
    if (!usb->product.empty()) WriteAttribute(usbDevice, "product", usb->product);
    if (!usb->serial.empty()) WriteAttribute(usbDevice, "serial", usb->serial);
  }
  fs::create_directories(device);
  fs::create_directories(root / "drivers" / driver);
  fs::create_symlink(root / "drivers" / driver, device / "driver");
  fs::create_symlink(device, root / "class" / name / "device");
}

TEST(PortList, ListsDriverBoundTtysInNaturalOrderWithTheirUsbDevices) {
  test::TempDir dir;
  const fs::path root = dir.Path();
  AddTty(root, "ttyS0", "serial8250");
  AddTty(root, "ttyACM10", "cdc_acm", UsbInfo{0x1209, 0x4B39, "Maker", "Pedal", "A1"});
  AddTty(root, "ttyACM2", "cdc_acm", UsbInfo{0x2341, 0x0043, "", "Board", ""});
  AddTty(root, "tty1", "");
  AddTty(root, "ttyUSB0", "ftdi_sio");

  const std::vector<SerialDevice> devices = ListTtyDevices(root / "class", "/dev");
  std::vector<std::string> seen;
  for (const SerialDevice& d : devices) seen.push_back(DescribeDevice(d));
  EXPECT_EQ(seen, (std::vector<std::string>{"/dev/ttyACM2  cdc_acm  usb:2341:0043  Board",
                                            "/dev/ttyACM10  cdc_acm  usb:1209:4b39  Maker  Pedal  serial A1",
                                            "/dev/ttyS0  serial8250", "/dev/ttyUSB0  ftdi_sio"}));
  EXPECT_TRUE(ListTtyDevices(root / "missing", "/dev").empty());
}

TEST(PortList, ChoosesOnlyWhenOneDeviceRemains) {
  const SerialDevice board{"cdc_acm", "/dev/ttyACM0", UsbInfo{0x2341, 0x0043, "", "Board", ""}};
  const SerialDevice pedal{"cdc_acm", "/dev/ttyACM1", UsbInfo{0x1209, 0x4B39, "Maker", "Pedal", "A1"}};
  const SerialDevice twin{"cdc_acm", "/dev/ttyACM2", UsbInfo{0x1209, 0x4B39, "Maker", "Pedal", "B2"}};
  const SerialDevice uart{"serial8250", "/dev/ttyS0", std::nullopt};
  const SerialDevice upper{"CDC_ACM", "/dev/ttyX", std::nullopt};
  struct Case {
    std::vector<SerialDevice> devices;
    std::string request;
    std::string port;  // empty: none chosen
    std::size_t candidates;
    std::string rule;  // the start of it
  };
  const Case cases[] = {
      {{uart, pedal}, "", "/dev/ttyACM1", 0, "the only cdc_acm device"},
      {{uart, upper}, "", "", 0, "no cdc_acm device"},
      // A second ACM device listed first is not taken for the pedal.
      {{board, pedal}, "", "", 2, "2 devices could be the pedal"},
      {{board, pedal, twin}, "usb:1209:4B39", "", 2, "2 devices could be the pedal"},
      {{board, pedal, twin}, "usb:1209:4b39:B2", "/dev/ttyACM2", 0, "the only device matching usb:1209:4b39:B2"},
      {{board, pedal}, "USB:1209:4b39", "/dev/ttyACM1", 0, "the only device matching"},
      {{board, pedal}, "usb:1209:4b39:ZZ", "", 0, "no device matches usb:1209:4b39:ZZ"},
      {{board, pedal}, "/dev/ttyS7", "/dev/ttyS7", 0, "named with --port"},
      // Not a usb: name after all: taken as a path.
      {{board}, "usb:xyz", "usb:xyz", 0, "named with --port"},
  };
  for (const Case& c : cases) {
    const PortChoice choice = ChoosePedalPort(c.devices, c.request);
    EXPECT_EQ(choice.port, c.port) << c.request;
    EXPECT_EQ(choice.candidates.size(), c.candidates) << c.request;
    EXPECT_EQ(choice.rule.rfind(c.rule, 0), 0u) << c.request << ": " << choice.rule;
  }
}

TEST(PortList, ReadsWindowsUsbInstanceIds) {
  struct Case {
    std::string id;
    std::optional<std::string> ids;
    std::string serial;
  };
  const Case cases[] = {
      {"USB\\VID_1209&PID_4B39\\A1B2", "1209:4b39", "A1B2"},
      {"USB\\VID_1209&PID_4B39&MI_00\\6&1A2B3C&0&0000", "1209:4b39", ""},  // made up by Windows: no serial
      {"FTDIBUS\\VID_0403+PID_6001+A5\\0000", std::nullopt, ""},
      {"USB\\VID_12G9&PID_4B39\\A1", std::nullopt, ""},
      {"USB\\VID_1209", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto usb = ParseUsbInstanceId(c.id);
    ASSERT_EQ(usb.has_value(), c.ids.has_value()) << c.id;
    if (!usb) continue;
    EXPECT_EQ(usb->Ids(), *c.ids) << c.id;
    EXPECT_EQ(usb->serial, c.serial) << c.id;
  }
}

}  // namespace
}  // namespace kt9
