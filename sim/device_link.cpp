#include "sim/device_link.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace kt9::sim {

DeviceLink::~DeviceLink() {
  if (fd_ >= 0) close(fd_);
}

bool DeviceLink::Open() {
  const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  // A pedal comes up with empty buffers: nothing queued before belongs to a
  // request it will answer.
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  return true;
}

std::vector<uint8_t> DeviceLink::Receive(std::chrono::milliseconds timeout) {
  std::vector<uint8_t> bytes;
  if (fd_ < 0 && !hungUp_ && Clock::now() >= reopenAt_ && !Open()) reopenAt_ = Clock::now() + kReopenInterval;
  if (fd_ < 0) {
    std::this_thread::sleep_for(std::min(timeout, kReopenInterval));
    return bytes;
  }
  pollfd pfd{fd_, POLLIN, 0};
  if (poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) return bytes;
  if ((pfd.revents & POLLIN) == 0) {
    if ((pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) Drop();
    return bytes;
  }
  uint8_t buffer[4096];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got > 0) {
    bytes.assign(buffer, buffer + got);
  } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    Drop();  // end of file or EIO: the terminal was hung up
  }
  received_ += bytes.size();
  clock_.Received(bytes.size());
  return bytes;
}

bool DeviceLink::TakeLineDrop() {
  const bool dropped = dropped_;
  dropped_ = false;
  return dropped;
}

bool DeviceLink::WriteAll(const uint8_t* data, std::size_t count) {
  const WriteEnd end = WriteWhole(fd_, stop_, data, count);
  if (end == WriteEnd::kGone) Drop();
  return end == WriteEnd::kWritten;
}

bool DeviceLink::Send(std::span<const uint8_t> bytes) {
  return clock_.Send(bytes, [this](const uint8_t* data, std::size_t count) { return WriteAll(data, count); });
}

void DeviceLink::Drop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  dropped_ = true;
  reopenAt_ = Clock::now() + kReopenInterval;
}

void DeviceLink::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  hungUp_ = true;
}

}  // namespace kt9::sim
