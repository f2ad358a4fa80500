// kt9-sim serving a terminal it did not make (--device), as it serves a USB
// gadget's /dev/ttyGS0. Here the terminal is a pseudo-terminal whose master
// plays the PC, and a hang-up of the terminal plays the pulled cable.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include "protocol/device_requests.h"
#include "protocol/memory_map.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using std::chrono::milliseconds;

const std::vector<uint8_t> kVersionRead = BuildFrame(CMD_READ, kVersionAddress, 2, {});
const std::vector<uint8_t> kVersionReply = BuildFrame(REPLY_READ, kVersionAddress, 2, std::vector<uint8_t>{0x05, 0x01});

// The kernel hangs the terminal up as it does when a USB serial device goes
// away; false when this process may not (it takes CAP_SYS_ADMIN).
bool HangUp(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ioctl(fd, TIOCVHANGUP) == 0;
  close(fd);
  return done;
}

// A hang-up puts the terminal back to cooked; the simulator's open of it
// sets it raw again.
bool ServedAgainWithin(const std::string& path, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    const bool raw = fd >= 0 && tcgetattr(fd, &tio) == 0 && (tio.c_lflag & (ICANON | ECHO)) == 0;
    if (fd >= 0) close(fd);
    if (raw) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}

TEST(SimDevice, ServesAgainAfterAHangUpForgettingTheRequestCutOff) {
  test::PtyPeer pc;
  ASSERT_FALSE(pc.Path().empty());
  test::SimProcess sim({"--device", pc.Path()});
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.Port(), pc.Path());
  ASSERT_TRUE(pc.Send(kVersionRead));
  EXPECT_EQ(pc.Receive(kVersionReply.size(), milliseconds(3000)), kVersionReply);

  // The head of a 64-byte write, then the cable goes. Were the head kept, it
  // would take the next request for its data and answer nothing.
  const std::vector<uint8_t> write = BuildFrame(CMD_WRITE, 0x1400, 64, std::vector<uint8_t>(64, 0x11));
  ASSERT_TRUE(pc.Send(std::vector<uint8_t>(write.begin(), write.begin() + 6)));
  std::this_thread::sleep_for(milliseconds(100));  // the head is in the simulator
  if (!HangUp(pc.Path())) GTEST_SKIP() << "hanging up a terminal needs CAP_SYS_ADMIN: " << std::strerror(errno);
  ASSERT_TRUE(ServedAgainWithin(pc.Path(), milliseconds(3000)));
  ASSERT_TRUE(pc.Send(kVersionRead));
  EXPECT_EQ(pc.Receive(kVersionReply.size(), milliseconds(3000)), kVersionReply);
}

}  // namespace
}  // namespace kt9
