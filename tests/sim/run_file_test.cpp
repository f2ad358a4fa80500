// kt9-sim --run-file, the stop a parent without signals uses (a Windows test
// under Wine): removing the file ends the simulator as SIGTERM does, and the
// link goes last, so a parent that sees it gone finds the memory file saved.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "link/communicator.h"
#include "protocol/device_requests.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

TEST(RunFile, RemovingItStopsTheSimulatorWhichSavesItsMemoryAndThenDropsTheLink) {
  test::TempDir dir;
  std::ofstream(dir.File("run")).put('\n');
  test::SimProcess sim({"--memory", dir.File("pedal.bin"), "--link", dir.File("link"), "--run-file", dir.File("run")});
  ASSERT_TRUE(sim.Started());
  {
    Communicator link(test::FastLinkOptions(dir.File("link")));
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(DeviceRequests(link).ReadVersionWord(), 0x0105);
  }
  std::filesystem::remove(dir.File("run"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::filesystem::is_symlink(dir.File("link")) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("link")));
  EXPECT_EQ(test::ReadFileBytes(dir.File("pedal.bin")).size(), 0x10000u);
  EXPECT_EQ(sim.Stop(), 0) << "it ended by itself, normally";
}

}  // namespace
}  // namespace kt9
