#include "sim/line_clock.h"

#include <algorithm>
#include <thread>

#include "sim/usb_model.h"

namespace kt9::sim {

void LineClock::Received(std::size_t count) {
  // The PC's bytes reach a real pedal no faster than the line carries them:
  // a request is whole only once its last byte has crossed, and no answer
  // goes out before that (Send starts no earlier).
  if (baud_ != 0 && count != 0) receivedUntil_ = std::max(receivedUntil_, Clock::now()) + WireTime(count);
}

bool LineClock::Send(std::span<const uint8_t> bytes, const std::function<bool(const uint8_t*, std::size_t)>& writeAll) {
  if (usb_) {
    std::this_thread::sleep_until(NextFrame(std::max(Clock::now(), workDone_)));
    return writeAll(bytes.data(), bytes.size());
  }
  if (baud_ == 0) return writeAll(bytes.data(), bytes.size());
  // Small slices on the line's own clock: the PC sees bytes arrive as from a
  // real line, with no gap anywhere near its inter-byte time-out. The clock
  // is absolute, so a late wake-up of this process is made up by the next
  // slices instead of adding to the exchange.
  const auto now = Clock::now();
  auto start = std::max(receivedUntil_, sentUntil_);
  if (start < now - kCatchUp) start = now;  // the line has been idle
  const std::size_t slice = std::max<std::size_t>(1, baud_ / 10 / 1000);  // about a millisecond's worth
  for (std::size_t sent = 0; sent < bytes.size();) {
    const std::size_t count = std::min(slice, bytes.size() - sent);
    // A slice goes out once its last byte would have crossed the line: the
    // PC never has a byte sooner than from a real line.
    std::this_thread::sleep_until(start + WireTime(sent + count));
    if (!writeAll(bytes.data() + sent, count)) return false;
    sent += count;
  }
  sentUntil_ = start + WireTime(bytes.size());
  return true;
}

void LineClock::Pause(std::chrono::milliseconds duration) {
  const auto until = std::max(Clock::now(), sentUntil_) + duration;
  std::this_thread::sleep_until(until);
  sentUntil_ = until;
}

void LineClock::Work(std::chrono::microseconds duration) {
  if (usb_) workDone_ = Clock::now() + duration;
}

LineClock::Clock::time_point LineClock::NextFrame(Clock::time_point when) const {
  return frameZero_ + ((when - frameZero_) / kUsbFrame + 1) * kUsbFrame;
}

std::chrono::microseconds LineClock::WireTime(std::size_t bytes) const {
  return std::chrono::microseconds(bytes * 10'000'000ULL / baud_);
}

}  // namespace kt9::sim
