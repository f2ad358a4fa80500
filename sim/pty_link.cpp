#include "sim/pty_link.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace kt9::sim {

PtyLink::~PtyLink() {
  if (master_ >= 0) close(master_);
  if (terminal_ >= 0) close(terminal_);
}

bool PtyLink::Create() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
  const char* name = ptsname(master_);
  if (name == nullptr) return false;
  terminalPath_ = name;
  terminal_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0) return false;
  termios tio{};
  if (tcgetattr(terminal_, &tio) != 0) return false;
  cfmakeraw(&tio);
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  return tcsetattr(terminal_, TCSANOW, &tio) == 0;
}

std::vector<uint8_t> PtyLink::Receive(std::chrono::milliseconds timeout) {
  std::vector<uint8_t> bytes;
  if (master_ < 0) {
    std::this_thread::sleep_for(timeout);
    return bytes;
  }
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0 || (pfd.revents & POLLIN) == 0) return bytes;
  uint8_t buffer[4096];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got > 0) bytes.assign(buffer, buffer + got);
  received_ += bytes.size();
  clock_.Received(bytes.size());
  return bytes;
}

bool PtyLink::WriteAll(const uint8_t* data, std::size_t count) {
  return WriteWhole(master_, stop_, data, count) == WriteEnd::kWritten;
}

bool PtyLink::Send(std::span<const uint8_t> bytes) {
  return clock_.Send(bytes, [this](const uint8_t* data, std::size_t count) { return WriteAll(data, count); });
}

void PtyLink::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace kt9::sim
