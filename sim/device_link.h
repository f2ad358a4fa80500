// The simulated pedal on an existing terminal device instead of a
// pseudo-terminal of its own: the device side of a USB serial gadget
// (/dev/ttyGS0), so the PC meets the pedal through its real USB serial
// driver. The device is set raw, 8N1, like the pty.
//
// A pulled cable (the gadget unbound) hangs the device up: reads end and
// writes fail. The link then closes it, opens it again and goes on serving,
// so the pedal answers once the cable is back, with its memory and mode as
// they were.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_link.h"

namespace kt9::sim {

class DeviceLink : public SimLink {
 public:
  // `stop` is polled while waiting, so a signal ends every wait promptly.
  DeviceLink(const volatile std::sig_atomic_t& stop, std::string path) : stop_(stop), path_(std::move(path)) {}
  ~DeviceLink() override;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Opens and sets up the device; false with errno telling why.
  bool Open();
  const std::string& Path() const override { return path_; }

  std::vector<uint8_t> Receive(std::chrono::milliseconds timeout) override;
  bool TakeLineDrop() override;
  bool Send(std::span<const uint8_t> bytes) override;
  // The device side cannot pull the cable: it closes the device for good,
  // and the PC's port stays silent.
  void HangUp() override;

 private:
  using Clock = std::chrono::steady_clock;
  // A hung-up device may not open again at once; tries are this far apart.
  static constexpr std::chrono::milliseconds kReopenInterval{100};

  bool WriteAll(const uint8_t* data, std::size_t count);
  // The PC's side went away: close, and open again later.
  void Drop();

  const volatile std::sig_atomic_t& stop_;
  std::string path_;
  int fd_ = -1;
  bool hungUp_ = false;   // by the simulator itself: stays closed
  bool dropped_ = false;  // since the last TakeLineDrop
  Clock::time_point reopenAt_{};
};

}  // namespace kt9::sim
