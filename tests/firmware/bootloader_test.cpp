// The bootloader protocol against kt9-sim in programming mode: what each
// operation sends, how it judges replies, and when it tries again. The
// simulator logs every request it receives, so the tests count attempts.
#include "protocol/bootloader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "operations/verify.h"
#include "protocol/pedal_mode.h"
#include "protocol/device_requests.h"
#include "tests/support/scripted_stream.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using namespace std::chrono_literals;
using test::BootLinkOptions;
using test::ReadLines;

// A simulator in programming mode with a request log, and a link to it.
class BootSim {
 public:
  explicit BootSim(std::vector<std::string> args) : sim_(WithLog(std::move(args), dir_.File("requests.log"))) {}

  bool Open() { return sim_.Started() && link_.emplace(BootLinkOptions(sim_.Port())).Open(); }
  Communicator& Link() { return *link_; }
  std::vector<std::string> Requests() const { return ReadLines(dir_.File("requests.log")); }
  test::SimProcess& Process() { return sim_; }

 private:
  static std::vector<std::string> WithLog(std::vector<std::string> args, const std::string& log) {
    args.insert(args.begin(), {"--bootloader", "--log", log});
    return args;
  }

  test::TempDir dir_;
  test::SimProcess sim_;
  std::optional<Communicator> link_;
};

FlashBlock Pattern(uint8_t seed) {
  FlashBlock block;
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(seed + i * 7);
  return block;
}

TEST(Bootloader, ReportsTheVersionsItIsGiven) {
  const struct {
    std::vector<std::string> args;
    BootVersion expected;
    bool programming;
  } cases[] = {
      {{}, {1, 2, 2, 3}, true},
      {{"--bl-version", "0.0", "--fw-version", "255.0"}, {0, 0, 255, 0}, false},
      {{"--bl-version", "0.7"}, {0, 7, 2, 3}, true},
  };
  for (const auto& c : cases) {
    BootSim sim(c.args);
    ASSERT_TRUE(sim.Open());
    const auto version = QueryBootVersion(sim.Link());
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->bootloaderMajor, c.expected.bootloaderMajor);
    EXPECT_EQ(version->bootloaderMinor, c.expected.bootloaderMinor);
    EXPECT_EQ(version->firmwareMajor, c.expected.firmwareMajor);
    EXPECT_EQ(version->firmwareMinor, c.expected.firmwareMinor);
    EXPECT_EQ(version->InProgrammingMode(), c.programming);
  }
}

TEST(Bootloader, ErasesWritesAndReadsBlocksLikeFlash) {
  BootSim sim({});
  ASSERT_TRUE(sim.Open());
  Communicator& link = sim.Link();
  ASSERT_TRUE(EraseFlashPages(link, 2, 0x1800));
  ASSERT_TRUE(WriteFlashBlock(link, 0x1880, Pattern(0x31)));
  // Programming only clears bits: a second write over it gives the AND.
  ASSERT_TRUE(WriteFlashBlock(link, 0x1880, Pattern(0x5C)));
  const auto block = ReadFlashBlock(link, 0x1880);
  ASSERT_TRUE(block.has_value());
  const FlashBlock a = Pattern(0x31), b = Pattern(0x5C);
  for (std::size_t i = 0; i < kBlockBytes; ++i) {
    // The chip does not store the fourth byte of a word.
    const uint8_t expected = i % 4 == 3 ? 0x00 : static_cast<uint8_t>(a[i] & b[i]);
    ASSERT_EQ((*block)[i], expected) << i;
  }
  const auto erased = ReadFlashBlock(link, 0x1800 + 0x400 + 0x380);  // last block of the second page
  ASSERT_TRUE(erased.has_value());
  EXPECT_EQ((*erased)[0], 0xFF);
  EXPECT_EQ((*erased)[3], 0x00);
  EXPECT_EQ(sim.Requests(), (std::vector<std::string>{"erase 0x001800 2", "write 0x001880", "write 0x001880",
                                                      "read 0x001880", "read 0x001F80"}));
}

TEST(Bootloader, FlashFileIsLoadedAndSavedAndAMismatchAltersOneBlock) {
  test::TempDir dir;
  const std::string flash = dir.File("flash.bin");
  {
    std::ofstream out(flash, std::ios::binary);
    for (int i = 0; i < 0x200; ++i) out.put(static_cast<char>(i));
  }
  BootSim sim({"--flash", flash, "--verify-mismatch", "0x80"});
  ASSERT_TRUE(sim.Open());
  const auto first = ReadFlashBlock(sim.Link(), 0x00);
  const auto second = ReadFlashBlock(sim.Link(), 0x80);
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)[5], 5);
  EXPECT_EQ((*first)[7], 0x00);
  std::size_t altered = 0;
  for (std::size_t i = 0; i < kBlockBytes; ++i) {
    const uint8_t stored = i % 4 == 3 ? 0x00 : static_cast<uint8_t>(0x100 + i);
    if ((*second)[i] != stored) ++altered;
  }
  EXPECT_EQ(altered, 2u);
  EXPECT_NE((*second)[9], static_cast<uint8_t>(0x109));
  EXPECT_NE((*second)[12], static_cast<uint8_t>(0x10C));

  ASSERT_TRUE(EraseFlashPages(sim.Link(), 1, 0));
  const FlashBlock written = Pattern(9);
  ASSERT_TRUE(WriteFlashBlock(sim.Link(), 0x00, written));
  EXPECT_EQ(sim.Process().Stop(), 0);
  const std::vector<uint8_t> saved = test::ReadFileBytes(flash);
  ASSERT_EQ(saved.size(), 0x55800u);
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 256),
            std::vector<uint8_t>(written.begin(), written.end()))
      << "the image keeps what was programmed, fourth bytes included";
  EXPECT_EQ(saved[256], 0xFF);
}

// How many requests of each kind a faulty exchange takes, and what it gives.
TEST(Bootloader, RetriesOnlyWhatCanBeRetried) {
  using Operation = std::function<bool(Communicator&)>;
  const Operation read = [](Communicator& link) { return ReadFlashBlock(link, 0x543).has_value(); };
  const Operation write = [](Communicator& link) { return WriteFlashBlock(link, 0x100, Pattern(1)); };
  const Operation erase = [](Communicator& link) { return EraseFlashPages(link, 1, 0x400); };
  const Operation version = [](Communicator& link) { return QueryBootVersion(link).has_value(); };
  const Operation verify = [](Communicator& link) { return SendVerifyOK(link); };
  const struct {
    const char* what;
    std::vector<std::string> args;
    Operation operation;
    bool ok;
    std::size_t requests;
  } cases[] = {
      {"lost reply, then an answer", {"--fault", "no-answer:read@1"}, read, true, 2},
      {"never an answer", {"--fault", "no-answer:read"}, read, false, 3},
      {"bad check byte", {"--fault", "bad-checksum:write@1"}, write, true, 2},
      // The first attempt gets half a frame; the second skips the late half
      // (no start byte) and takes its own answer.
      {"reply in two bursts", {"--fault", "split:erase@1"}, erase, true, 2},
      {"bytes after the reply", {"--fault", "trailing-bytes:read@2"}, read, true, 1},
      {"end byte not examined", {"--fault", "wrong-end:write"}, write, true, 1},
      {"short but well-formed read reply", {"--short-reply", "read@1"}, read, true, 2},
      {"short but well-formed version reply", {"--short-reply", "version"}, version, false, 1},
      {"another block's address is final", {"--fault", "wrong-address:read@1"}, read, false, 1},
      {"another command's reply is final", {"--fault", "other-command-first:erase@1"}, erase, false, 1},
      {"version is asked once", {"--fault", "no-answer:version@1"}, version, false, 1},
      {"silence after VerifyOK is success", {"--silent-after-verify"}, verify, true, 3},
      {"VerifyOK answered by another command", {"--fault", "other-command-first:verify@1"}, verify, false, 1},
  };
  for (const auto& c : cases) {
    BootSim sim(c.args);
    ASSERT_TRUE(sim.Open()) << c.what;
    EXPECT_EQ(c.operation(sim.Link()), c.ok) << c.what;
    EXPECT_EQ(sim.Requests().size(), c.requests) << c.what;
  }
}

TEST(Bootloader, LateReplyIsNotTakenForTheNextAnswer) {
  // The erase gets another command's frame first and gives up; the real
  // acknowledgement arrives after it. VerifyOK must not read that one.
  BootSim sim({"--fault", "other-command-first:erase@1", "--split-gap-ms", "100"});
  ASSERT_TRUE(sim.Open());
  EXPECT_FALSE(EraseFlashPages(sim.Link(), 1, 0));
  std::this_thread::sleep_for(1000ms);  // the late reply is due 100 ms after the first; room for a loaded machine
  EXPECT_TRUE(SendVerifyOK(sim.Link()));
  EXPECT_EQ(sim.Requests(), (std::vector<std::string>{"erase 0x000000 1", "verify"}));
}

TEST(Bootloader, RestartIsUnansweredAndThePedalComesUpInNormalMode) {
  BootSim sim({"--version-word", "0x0104"});
  ASSERT_TRUE(sim.Open());
  ASSERT_TRUE(SendVerifyOK(sim.Link()));
  SendRestart(sim.Link());
  std::vector<uint8_t> silence;
  ASSERT_TRUE(sim.Link().ReadBytes(16, silence));
  EXPECT_TRUE(silence.empty());
  EXPECT_EQ(DeviceRequests(sim.Link()).ReadVersionWord(), std::optional<uint16_t>(0x0104));
  EXPECT_FALSE(QueryBootVersion(sim.Link()).has_value()) << "normal mode ignores the bootloader";
  EXPECT_EQ(sim.Requests(), (std::vector<std::string>{"verify", "restart"}));
}

// A job that got no answer asks the other protocol once, to tell a pedal in
// the other mode from one that is not answering.
TEST(Bootloader, TheOtherModeIsNamedOnlyWhenItAnswers) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool bootloader, normal;
    FoundMode mode;
    const char* status;
  } cases[] = {
      {"programming mode", {"--bootloader"}, true, false, FoundMode::kProgramming, "OK - BL V1.2, FW V2.3"},
      {"normal mode", {}, false, true, FoundMode::kNormal, kNotInProgrammingMode},
      {"silent", {"--fault", "no-answer"}, false, false, FoundMode::kSilent, kNoResponse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SimProcess sim(c.args);
    Communicator link(BootLinkOptions(sim.Port()));
    ASSERT_TRUE(sim.Started() && link.Open());
    EXPECT_EQ(AnswersAsBootloader(link), c.bootloader);
    EXPECT_EQ(AnswersInNormalMode(link), c.normal);
    const VerifyResult found = RunVerify(link);
    EXPECT_EQ(found.mode, c.mode);
    EXPECT_EQ(VerifyStatusText(found), c.status);
    // Whatever was asked, the pedal still answers its own protocol.
    if (c.normal) {
      EXPECT_EQ(DeviceRequests(link).ReadVersionWord(), 0x0105);
    }
    if (c.bootloader) {
      EXPECT_TRUE(QueryBootVersion(link).has_value());
    }
  }
}

// Over a scripted link: a reply is taken the moment its frame is whole, so
// no read waits out the pedal's silence (each one that ends short would).
TEST(Bootloader, RepliesEndAtTheirFrame) {
  const std::vector<uint8_t> ack = BuildBootFrame(kBootReplyMark, BL_WRITE_BLOCK, {});
  std::vector<uint8_t> highEnd = ack, lowEnd = ack, noisy{0x00, 0x12, 0x7F};
  highEnd.back() = 0xF8;  // not the end byte, but no frame byte either
  lowEnd.back() = 0x00;   // the frame ends at its length
  noisy.insert(noisy.end(), ack.begin(), ack.end());
  const struct {
    const char* what;
    std::vector<uint8_t> reply;
    int reads;
  } cases[] = {
      {"acknowledgement", ack, 1},
      {"end byte 0xF8", highEnd, 1},
      {"end byte 0x00", lowEnd, 1},
      {"noise before the start byte", noisy, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedStream link;
    link.Answer({c.reply});
    EXPECT_TRUE(WriteFlashBlock(link, 0x100, Pattern(1)));
    EXPECT_EQ(link.Written().size(), 1u);
    EXPECT_EQ(link.Reads(), c.reads);
    EXPECT_EQ(link.Silences(), 0);
  }
  // A whole block read: one read of its 528 bytes.
  std::vector<uint8_t> parameters;
  AppendByteNibbles(parameters, kBlockWords);
  AppendAddressNibbles(parameters, 0x80);
  for (uint8_t byte : Pattern(3)) AppendByteNibbles(parameters, byte);
  test::ScriptedStream link;
  link.Answer({BuildBootFrame(kBootReplyMark, BL_READ_BLOCK, parameters)});
  EXPECT_EQ(ReadFlashBlock(link, 0x80), Pattern(3));
  EXPECT_EQ(link.Reads(), 1);
  EXPECT_EQ(link.Silences(), 0);
}

// About a second for an answer to begin; an erase of many pages gets time
// for the erasing.
TEST(Bootloader, WaitsForAnAnswerAsLongAsTheRequestNeeds) {
  using std::chrono::milliseconds;
  const struct {
    const char* what;
    LinkOptions options;
    std::function<void(ByteStream&)> run;
    milliseconds wait;
  } cases[] = {
      {"version", {}, [](ByteStream& link) { QueryBootVersion(link); }, milliseconds(1000)},
      {"block read", {}, [](ByteStream& link) { ReadFlashBlock(link, 0); }, milliseconds(1000)},
      {"one page erased", {}, [](ByteStream& link) { EraseFlashPages(link, 1, 0); }, milliseconds(1000)},
      {"the whole main program erased", {}, [](ByteStream& link) { EraseFlashPages(link, 170, 0x1800); },
       milliseconds(170 * 125)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedStream link(c.options);
    c.run(link);
    ASSERT_FALSE(link.Waits().empty());
    EXPECT_EQ(link.Waits().front(), c.wait);
  }
}

}  // namespace
}  // namespace kt9
