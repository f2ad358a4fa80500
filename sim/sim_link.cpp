#include "sim/sim_link.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kt9::sim {

SimLink::WriteEnd SimLink::WriteWhole(int fd, const volatile std::sig_atomic_t& stop, const uint8_t* data,
                                      std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (fd < 0 || stop) return WriteEnd::kStopped;
    const ssize_t put = write(fd, data + done, count - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      sent_ += static_cast<uint64_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return WriteEnd::kGone;
    // The PC is not reading: wait for room, but keep an eye on the stop flag.
    pollfd pfd{fd, POLLOUT, 0};
    if (poll(&pfd, 1, 50) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return WriteEnd::kGone;
  }
  return WriteEnd::kWritten;
}

}  // namespace kt9::sim
