#include "link/communicator.h"

#include "link/link_trace.h"
#include "link/port_list.h"
#include "link/serial_port.h"

namespace kt9 {
namespace {

const char* const kNoPedalHint =
    "No serial device looks like the pedal. Is it connected and switched on? A port can also be given "
    "with --port PATH, --port usb:VID:PID[:SERIAL] or KT9_PORT; `kt9 ports` lists the serial devices.";

std::string HintFor(const std::string& portName, PortOpenError error, const std::string& detail) {
  switch (error) {
    case PortOpenError::kNoPermission:
      return portName + " exists but cannot be opened (" + detail +
             "). Serial ports usually belong to the dialout group: add yourself to it "
             "(sudo usermod -aG dialout $USER) and log in again.";
    case PortOpenError::kBusy:
      return portName + " is in use by another program (" + detail + ").";
    case PortOpenError::kMissing:
      return portName + " does not exist.";
    case PortOpenError::kOther:
      return portName + " cannot be opened (" + detail + ").";
    case PortOpenError::kNone:
      break;
  }
  return {};
}

}  // namespace

Communicator::Communicator(LinkOptions options) : options_(std::move(options)) {}

Communicator::~Communicator() { Close(); }

bool Communicator::Open() {
  Close();
  openHint_.clear();
  // A plain port name is opened as given; only discovery and usb: names
  // need the platform's list.
  const bool listNeeded = options_.port.empty() || ParseUsbPortName(options_.port).has_value();
  std::string listFailure;
  const PortChoice choice =
      ChoosePedalPort(listNeeded ? ListSerialPorts(&listFailure) : std::vector<SerialDevice>{}, options_.port);
  portName_ = choice.port;
  if (portName_.empty()) {
    if (!listFailure.empty()) return Fail(listFailure);
    if (!choice.candidates.empty()) return Fail("Several serial devices could be the pedal: " + choice.rule);
    return Fail(options_.port.empty() ? kNoPedalHint : "No serial device matches " + options_.port + ".");
  }

  PortOpenResult opened = OpenSerialPort(portName_);
  if (!opened.port) return Fail(HintFor(portName_, opened.error, opened.detail));
  port_ = std::move(opened.port);
  if (!port_->Configure() || !port_->SetTimeouts(std::nullopt)) {
    port_.reset();
    return Fail(portName_ + " does not take the pedal's line settings; is it a serial port?");
  }
  // Whatever the pedal or the driver left in the input queue belongs to no
  // request of ours.
  std::vector<uint8_t> stale;
  ReadTraced(0, stale, {}, "drop");
  port_->SetTimeouts(options_.timeouts);
  open_ = true;
  return true;
}

bool Communicator::Fail(std::string hint) {
  openHint_ = std::move(hint);
  return false;
}

void Communicator::Close() {
  open_ = false;
  lost_ = false;
  port_.reset();
}

bool Communicator::WriteBytes(const uint8_t* data, std::size_t count) {
  if (options_.trace) WriteTrace("send", data, count);
  return port_ != nullptr && port_->Write(data, count);
}

bool Communicator::ReadBytes(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte) {
  return ReadTraced(count, out, firstByte, "recv");
}

bool Communicator::ReadBytes(std::size_t count, std::vector<uint8_t>& out) {
  return ReadTraced(count, out, FirstByteWait(options_, count == 0 ? kQueueSize : count), "recv");
}

bool Communicator::Drain() {
  if (port_ == nullptr || !port_->SetTimeouts(std::nullopt)) return false;
  std::vector<uint8_t> stale;
  const bool read = ReadTraced(0, stale, {}, "drop");
  return port_->SetTimeouts(options_.timeouts) && read;
}

bool Communicator::ReadTraced(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte,
                              const char* traceDirection) {
  out.clear();
  if (port_ == nullptr) return false;
  const bool ok = port_->Read(count == 0 ? kQueueSize : count, out, firstByte);
  if (!ok) lost_ = true;
  if (options_.trace) {
    if (ok) {
      WriteTrace(traceDirection, out.data(), out.size());
    } else {
      WriteTrace("fail", out.data(), out.size());
    }
  }
  return ok;
}

}  // namespace kt9
