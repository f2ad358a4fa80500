// The simulated pedal's end of a pseudo-terminal. The terminal side (the
// path the PC opens) is raw from the first moment, and the simulator keeps a
// descriptor of it open itself, so the PC may close and reopen the port and
// nothing it sends before opening is echoed back.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/peer_mode.h"

namespace kt9::sim {

class PtyLink : public PeerLink {
 public:
  // `stop` is polled while waiting, so a signal ends every wait promptly.
  explicit PtyLink(const volatile std::sig_atomic_t& stop) : stop_(stop) {}
  ~PtyLink() override;
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  bool Create();
  const std::string& TerminalPath() const { return terminalPath_; }

  // The line at `baud` (10 bits a byte), both ways: replies go out at that
  // pace, and received bytes are taken only once the line could have
  // carried them. 0: as fast as the pty goes.
  void SetLineRate(unsigned baud) { baud_ = baud; }

  // The pedal on USB instead of a line (usb_model.h): bytes cross at once,
  // and every reply leaves on the first USB frame after the request and the
  // pedal's Work on it. Takes the place of a line rate.
  void SetUsbFrames(bool on) { usb_ = on; }

  // Waits up to `timeout` for bytes from the PC; an empty vector when none
  // came. Nothing once the line was hung up.
  std::vector<uint8_t> Receive(std::chrono::milliseconds timeout);

  // Bytes that crossed the line so far, each way.
  uint64_t BytesReceived() const { return received_; }
  uint64_t BytesSent() const { return sent_; }

  bool Send(std::span<const uint8_t> bytes) override;
  void Pause(std::chrono::milliseconds duration) override;
  void Work(std::chrono::microseconds duration) override;
  void HangUp() override;

 private:
  using Clock = std::chrono::steady_clock;
  // How late a reply may start and still keep to the line's clock (the
  // slices make up for it); later than that the line was idle meanwhile.
  static constexpr std::chrono::milliseconds kCatchUp{2};

  bool WriteAll(const uint8_t* data, std::size_t count);
  // How long `bytes` take on the line.
  std::chrono::microseconds WireTime(std::size_t bytes) const;
  // The start of the first USB frame after `when`.
  Clock::time_point NextFrame(Clock::time_point when) const;

  const volatile std::sig_atomic_t& stop_;
  int master_ = -1;
  int terminal_ = -1;
  std::string terminalPath_;
  unsigned baud_ = 0;
  bool usb_ = false;
  Clock::time_point frameZero_ = Clock::now();  // the USB frames' grid
  Clock::time_point workDone_{};                // the pedal's work on the last request ends
  Clock::time_point receivedUntil_{};  // the last received byte's end on the line
  Clock::time_point sentUntil_{};      // the last sent byte's end on the line
  uint64_t received_ = 0;
  uint64_t sent_ = 0;
};

}  // namespace kt9::sim
