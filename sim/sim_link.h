// The line as the simulator's main loop serves it: what the modes send
// through (PeerLink), plus receiving, the line's pace and the bytes counted
// each way. One kind per way of reaching the PC: a pseudo-terminal of the
// simulator's own (PtyLink) or an existing terminal device (DeviceLink).
#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/line_clock.h"
#include "sim/peer_mode.h"

namespace kt9::sim {

class SimLink : public PeerLink {
 public:
  // The terminal the PC opens, or the device served.
  virtual const std::string& Path() const = 0;

  // Waits up to `timeout` for bytes from the PC; an empty vector when none
  // came. Nothing once the line was hung up.
  virtual std::vector<uint8_t> Receive(std::chrono::milliseconds timeout) = 0;

  // True once for each time the PC's side went away (a pulled cable) since
  // the last call: a request cut off then will never be finished.
  virtual bool TakeLineDrop() { return false; }

  // The line at `baud` (10 bits a byte), both ways: replies go out at that
  // pace, and received bytes are taken only once the line could have
  // carried them. 0: as fast as the terminal goes.
  void SetLineRate(unsigned baud) { clock_.SetRate(baud); }
  // The pedal on USB: replies on 1 ms frames after the pedal's work.
  void SetUsbFrames(bool on) { clock_.SetUsbFrames(on); }

  // Bytes that crossed the line so far, each way.
  uint64_t BytesReceived() const { return received_; }
  uint64_t BytesSent() const { return sent_; }

  void Pause(std::chrono::milliseconds duration) override { clock_.Pause(duration); }
  void Work(std::chrono::microseconds duration) override { clock_.Work(duration); }

 protected:
  enum class WriteEnd { kWritten, kStopped, kGone };
  // Writes the whole run to the terminal `fd`, counting what crossed, and
  // waits for room while the PC is not reading, with an eye on `stop`. kGone
  // when the terminal fails or reports a hang-up (a pulled cable).
  WriteEnd WriteWhole(int fd, const volatile std::sig_atomic_t& stop, const uint8_t* data, std::size_t count);

  LineClock clock_;
  uint64_t received_ = 0;
  uint64_t sent_ = 0;
};

}  // namespace kt9::sim
