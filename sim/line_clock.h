// The simulated line's clock: at a set baud rate (10 bits a byte, both ways)
// received bytes count as whole only once the line could have carried them,
// and replies go out in slices no sooner than a real line would deliver
// them. Shared by every kind of line the simulator serves.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace kt9::sim {

class LineClock {
 public:
  // 0: no pacing, bytes go as fast as the terminal takes them.
  void SetRate(unsigned baud) { baud_ = baud; }

  // The pedal on USB instead of a line (usb_model.h): bytes cross at once,
  // and every reply leaves on the first USB frame after the request and the
  // pedal's Work on it. Takes the place of a line rate.
  void SetUsbFrames(bool on) { usb_ = on; }

  // The pedal's own work on the request just received; on USB the reply
  // leaves no sooner.
  void Work(std::chrono::microseconds duration);

  // `count` bytes just arrived from the PC.
  void Received(std::size_t count);

  // Hands `bytes` to `writeAll` (which writes its whole run or fails) on the
  // line's clock; false as soon as a write fails.
  bool Send(std::span<const uint8_t> bytes, const std::function<bool(const uint8_t*, std::size_t)>& writeAll);

  // Silence on the line for `duration`, after what was sent so far.
  void Pause(std::chrono::milliseconds duration);

 private:
  using Clock = std::chrono::steady_clock;
  // How late a reply may start and still keep to the line's clock (the
  // slices make up for it); later than that the line was idle meanwhile.
  static constexpr std::chrono::milliseconds kCatchUp{2};

  // How long `bytes` take on the line.
  std::chrono::microseconds WireTime(std::size_t bytes) const;
  // The start of the first USB frame after `when`.
  Clock::time_point NextFrame(Clock::time_point when) const;

  unsigned baud_ = 0;
  bool usb_ = false;
  Clock::time_point frameZero_ = Clock::now();  // the USB frames' grid
  Clock::time_point workDone_{};                // the pedal's work on the last request ends
  Clock::time_point receivedUntil_{};  // the last received byte's end on the line
  Clock::time_point sentUntil_{};      // the last sent byte's end on the line
};

}  // namespace kt9::sim
