#include "link/usb_info.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace kt9 {

namespace {

std::optional<uint16_t> ParseHexId(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(start[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string UsbInfo::Ids() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", vendorId, productId);
  return text;
}

bool UsbPortName::Matches(const UsbInfo& usb) const {
  return usb.vendorId == vendorId && usb.productId == productId && (!serial || *serial == usb.serial);
}

std::optional<UsbPortName> ParseUsbPortName(std::string_view name) {
  if (!StartsWithNoCase(name, "usb:")) return std::nullopt;
  name.remove_prefix(4);
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view rest = name.substr(colon + 1);
  const std::size_t second = rest.find(':');
  const auto vendor = ParseHexId(name.substr(0, colon));
  const auto product = ParseHexId(rest.substr(0, second));
  if (!vendor || !product) return std::nullopt;
  UsbPortName parsed{*vendor, *product, std::nullopt};
  if (second != std::string_view::npos) parsed.serial = std::string(rest.substr(second + 1));
  return parsed;
}

std::optional<UsbInfo> ParseUsbInstanceId(std::string_view instanceId) {
  if (!StartsWithNoCase(instanceId, "USB\\VID_")) return std::nullopt;
  instanceId.remove_prefix(8);
  const auto vendor = ParseHexId(instanceId.substr(0, 4));
  if (!vendor || !StartsWithNoCase(instanceId.substr(4), "&PID_")) return std::nullopt;
  const auto product = ParseHexId(instanceId.substr(9, 4));
  if (!product) return std::nullopt;
  UsbInfo usb;
  usb.vendorId = *vendor;
  usb.productId = *product;
  // What follows the ids up to the next backslash is the interface of a
  // composite device ("&MI_00"); the part after it is the instance.
  const std::size_t slash = instanceId.find('\\');
  if (slash != std::string_view::npos) {
    const std::string_view instance = instanceId.substr(slash + 1);
    if (instance.find('&') == std::string_view::npos) usb.serial = std::string(instance);
  }
  return usb;
}

}  // namespace kt9
