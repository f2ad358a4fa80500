// The one serial link object: finds the pedal's port, opens it at the pedal's
// fixed line settings, drains stale input and offers raw byte reads and writes
// under the link's time-outs. The protocols reach it as a ByteStream.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/byte_stream.h"
#include "link/link_options.h"

namespace kt9 {

class SerialPort;

class Communicator : public ByteStream {
 public:
  static constexpr std::size_t kQueueSize = kLinkQueueSize;  // driver queues and raw read buffer

  explicit Communicator(LinkOptions options = LinkOptions::FromEnvironment());
  ~Communicator() override;
  Communicator(const Communicator&) = delete;
  Communicator& operator=(const Communicator&) = delete;

  // Finds the pedal's port (the explicit port, the one USB device named by
  // usb:VID:PID[:SERIAL], or the one serial device on the pedal's driver:
  // "USBSER" in its device name on Windows, cdc_acm on Linux; with several,
  // it refuses to guess), opens it exclusively, sets the line
  // settings, drains stale input and applies the working time-outs. Closes an
  // earlier open port first. When no port is found, or the port cannot be
  // opened or set up, it leaves the reason in OpenHint() and returns false;
  // the caller tells the user ("Device not found").
  bool Open();
  void Close();
  bool IsOpen() const override { return open_; }
  void Release() override { Close(); }
  const std::string& PortName() const { return portName_; }

  // One platform write of the whole run; its success.
  bool WriteBytes(const uint8_t* data, std::size_t count) override;
  // One platform read of up to `count` bytes (kQueueSize when 0) under the
  // working time-outs, waiting up to `firstByte` for the first. False only
  // when the read itself fails (including a hung-up port); a time-out with
  // no bytes succeeds with an empty vector.
  bool ReadBytes(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte) override;
  // The same, waiting as long as a reply of `count` bytes may take to start.
  bool ReadBytes(std::size_t count, std::vector<uint8_t>& out);
  // Throws away whatever input is already waiting, without waiting for more
  // (the read regime of the open's drain), then restores the working
  // time-outs. The bootloader protocol drains before every request, so a late
  // reply to an earlier attempt is never taken for the answer to this one.
  bool Drain() override;

  const LinkOptions& Options() const override { return options_; }

  // True once a read has failed since the port was opened: the port itself
  // is gone (a pulled cable, a pedal switched off), not merely silent, and
  // nothing more will cross it.
  bool Lost() const override { return lost_; }

  // Why the last Open failed beyond "not found" (for instance a port that
  // exists but cannot be opened); empty when there is nothing to add.
  const std::string& OpenHint() const { return openHint_; }

 private:
  bool Fail(std::string hint);
  bool ReadTraced(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte,
                  const char* traceDirection);

  LinkOptions options_;
  bool open_ = false;
  bool lost_ = false;
  std::unique_ptr<SerialPort> port_;
  std::string portName_;
  std::string openHint_;
};

}  // namespace kt9
