// Firmware files that a real tool chain made, not this project: each must
// update exactly, from a folder whose name is not ASCII. The flash the pedal
// ends with is compared with what an independent reader, srec_cat, makes of
// the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/utf8_path.h"
#include "tests/firmware/update_bench.h"

namespace kt9 {
namespace {

namespace fs = std::filesystem;

// Where the update writes: the vector area from index 0 up to 0x401 and the
// main program from 0x3000 to the end of code memory. Between them lies the
// bootloader, which is never written.
constexpr std::size_t kVectorEnd = 0x402;
constexpr std::size_t kMainStart = 0x3000;
constexpr std::size_t kCodeEnd = 0x553F0;
constexpr std::size_t kHeadBytes = 8;  // each vector block keeps the pedal's own head

fs::path SamplesFolder() {
  const char* shared = std::getenv("KT9_SHARED");
  return fs::path(shared != nullptr && *shared != '\0' ? shared : KT9_DEFAULT_SHARED_DIR) / "firmware-samples";
}

// The file as srec_cat reads it, 0xFF wherever it gives nothing, from index 0
// to the top of the flash; empty when srec_cat cannot be run.
std::vector<uint8_t> IndependentImage(const fs::path& hex, const std::string& folder) {
  const std::string out = folder + "/srec.bin";
  const std::string command = "srec_cat '" + hex.string() + "' -intel -fill 0xFF 0 " +
                              std::to_string(test::kFlashSize) + " -o '" + out + "' -binary 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return test::ReadFileBytes(out);
}

std::vector<fs::path> Samples() {
  std::vector<fs::path> samples;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(SamplesFolder(), error)) {
    if (entry.path().extension() == ".hex") samples.push_back(entry.path());
  }
  std::sort(samples.begin(), samples.end());
  return samples;
}

TEST(FirmwareSamples, EachUpdatesExactlyFromANonAsciiFolder) {
  const std::vector<fs::path> samples = Samples();
  if (samples.empty()) GTEST_SKIP() << "no firmware samples in " << SamplesFolder() << " (set KT9_SHARED)";
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "srec_cat (Debian package srecord) is not installed; it reads the samples independently";
  }
  for (const fs::path& sample : samples) {
    SCOPED_TRACE(sample.filename().string());
    test::UpdateBench bench;
    ASSERT_TRUE(bench.Open());
    const std::string folder = bench.Folder() + "/Firmware f\xC3\xBCr \xC3\x85se";
    fs::create_directories(PathFromUtf8(folder));
    const std::string copy = folder + "/" + sample.filename().string();
    fs::copy_file(sample, PathFromUtf8(copy));
    bench.UseHexPath(copy);
    const std::vector<uint8_t> expected = IndependentImage(sample, bench.Folder());
    ASSERT_EQ(expected.size(), test::kFlashSize);

    test::UpdateUi ui;
    ui.answers = {false};
    const OperationOutcome outcome = bench.Run(ui);
    EXPECT_TRUE(outcome.Completed()) << (outcome.messages.empty() ? "" : outcome.messages.front());
    EXPECT_EQ(ui.messages, std::vector<std::string>{kStaysInProgrammingMode});

    const std::vector<uint8_t> flash = bench.Flash();
    const std::vector<uint8_t> before = test::FlashBefore();
    ASSERT_EQ(flash.size(), test::kFlashSize);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kCodeEnd; ++i) {
      const bool head = i < kVectorEnd && i % 256 < kHeadBytes;
      const bool written = (i < kVectorEnd && !head) || i >= kMainStart;
      if (written && flash[i] != expected[i]) ++wrong;
      if (i >= 0x800 && i < kMainStart && flash[i] != before[i]) ++wrong;  // the bootloader's pages stay
    }
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
}  // namespace kt9
