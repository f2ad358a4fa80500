// kt9-sim: a KT-9 pedal on a pseudo-terminal (or, with --device, on an
// existing terminal device such as a USB gadget's), for tests and
// demonstrations. Prints the path the PC opens (or the device served) as the
// first line of standard output, then serves until SIGINT or SIGTERM (or until
// its --run-file is removed).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "sim/bootloader_mode.h"
#include "sim/device_link.h"
#include "sim/fault_plan.h"
#include "sim/normal_mode.h"
#include "sim/pty_link.h"
#include "sim/usb_model.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a signal ends the wait it interrupts
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

struct SimOptions {
  std::string devicePath;
  std::string linkPath;
  std::string runFile;
  std::string memoryFile;
  std::string statsFile;
  std::string logFile;
  std::string versionWord = "0x0105";
  unsigned lineRate = 0;
  bool usb = false;
  unsigned splitGapMs = 150;
  std::vector<std::string> faults;
  kt9::sim::NormalModeOptions normal;
  kt9::sim::BootloaderOptions boot;
};

// A 16-bit word, decimal or 0x-prefixed hex.
std::optional<uint16_t> ParseWord(const std::string& text) {
  const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  uint16_t value = 0;
  const auto [ptr, error] = std::from_chars(first, last, value, hex ? 16 : 10);
  if (first == last || error != std::errc{} || ptr != last) return std::nullopt;
  return value;
}

// False once the run file is gone (never without one). A stat costs far
// less than the shortest wait of the loop, so it is looked at every turn.
bool RunFileStays(const std::string& runFile) {
  std::error_code error;
  return runFile.empty() || std::filesystem::exists(runFile, error);
}

// The device given, or a pseudo-terminal of our own; null with the reason
// on stderr.
std::unique_ptr<kt9::sim::SimLink> OpenLink(const std::string& devicePath) {
  if (!devicePath.empty()) {
    auto device = std::make_unique<kt9::sim::DeviceLink>(stopRequested, devicePath);
    if (device->Open()) return device;
    std::perror(("kt9-sim: " + devicePath).c_str());
    return nullptr;
  }
  auto pty = std::make_unique<kt9::sim::PtyLink>(stopRequested);
  if (pty->Create()) return pty;
  std::perror("kt9-sim: pseudo-terminal");
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kt9::sim;
  CLI::App app{"kt9-sim: a KT-9 pedal in normal mode on a pseudo-terminal (or a --device). Prints the "
               "terminal's path as the first line of standard output, then serves until SIGINT or SIGTERM (or "
               "until its --run-file is removed).",
               "kt9-sim"};
  SimOptions o;
  app.add_option("--device", o.devicePath,
                 "Serve this existing terminal device (e.g. /dev/ttyGS0, a USB serial gadget's side) instead of "
                 "a pseudo-terminal; set raw 8N1, and opened again after a hang-up (a pulled cable)")
      ->type_name("PATH");
  app.add_option("--link", o.linkPath, "Also make a symbolic link PATH to the terminal (removed at exit)")
      ->type_name("PATH");
  app.add_option("--run-file", o.runFile,
                 "Serve only while FILE exists: removing it stops the simulator as SIGTERM does (for a parent "
                 "that cannot send a signal, such as a Windows program under Wine)")
      ->type_name("FILE");
  app.add_option("--memory", o.memoryFile,
                 "Raw 65,536-byte memory file (offset = address): loaded when it exists, saved after every "
                 "write request and at exit")
      ->type_name("FILE");
  app.add_option("--version-word", o.versionWord,
                 "Firmware version word of a fresh pedal (default 0x0105; up to 0x0104 the records are in "
                 "the legacy layout)")
      ->type_name("WORD");
  app.add_option("--busy-polls", o.normal.busyPolls, "Status polls answered busy after each write (default 1)");
  app.add_option("--line-rate", o.lineRate, "Pace the line at BAUD both ways, 10 bits a byte (default: as fast as the pty)")
      ->type_name("BAUD");
  app.add_flag("--usb", o.usb,
               "Time the pedal as a USB device (no baud rate): each reply leaves on the next 1 ms frame after "
               "the request and the pedal's own work; a record store keeps it busy for 20 ms, a flash page "
               "erase takes 20 ms, a block write 1.5 ms")
      ->excludes("--line-rate");
  app.add_option("--split-gap-ms", o.splitGapMs, "Gap inside a split reply and after another command's frame (default 150)");
  app.add_option("--fault", o.faults,
                 "Inject a fault, repeatable: KIND[:REQUEST][@WHERE]. KIND: " + FaultKindNames() +
                     ". REQUEST: read, write, status (default any). WHERE: @N the N-th such request "
                     "(decimal, from 1, once), @0xHHHH every such request at that address; omitted: every "
                     "such request. busy-forever answers, then reports busy to every later status poll; "
                     "bad-store acknowledges a write but stores one of its bytes altered (an erase: leaves one "
                     "byte of its first page as it was); go-silent takes and "
                     "answers neither this request nor any later one. "
                     "E.g. --fault no-answer:read@0x1400 --fault bad-checksum:write@3")
      ->type_name("FAULT");
  app.add_option("--stats", o.statsFile,
                 "At exit write the bytes that crossed the line to FILE: \"received N\" and \"sent N\" lines")
      ->type_name("FILE");
  app.add_flag("--verbose", o.normal.verbose, "One line per request on standard error");
  app.add_option("--log", o.logFile,
                 "Write one line per request to this file, in order, as it arrives (answered or not): the "
                 "request kind and address, and the length (normal mode) or page count (erase)")
      ->type_name("FILE");
  AddBootloaderOptions(app, o.boot);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  const auto versionWord = ParseWord(o.versionWord);
  if (!versionWord) {
    std::fprintf(stderr, "kt9-sim: bad --version-word %s\n", o.versionWord.c_str());
    return 2;
  }
  FaultPlan plan;
  for (const std::string& text : o.faults) {
    const auto rule =
        ParseFault(text, o.boot.enabled ? BootloaderMode::RequestKinds() : NormalMode::RequestKinds());
    if (!rule) {
      std::fprintf(stderr, "kt9-sim: bad --fault %s\n", text.c_str());
      return 2;
    }
    plan.Add(*rule);
  }
  PedalMemory memory = PedalMemory::Factory(*versionWord);
  if (!o.memoryFile.empty() && !memory.Load(o.memoryFile)) {
    std::fprintf(stderr, "kt9-sim: cannot read %s\n", o.memoryFile.c_str());
    return 1;
  }
  o.normal.memoryFile = o.memoryFile;
  // The log is the first mode's: after a restart the bootloader's log ends.
  (o.boot.enabled ? o.boot.logFile : o.normal.logFile) = o.logFile;
  o.normal.splitGap = std::chrono::milliseconds(o.splitGapMs);
  if (o.usb) o.normal.storeTime = kRecordStore;

  CatchStopSignals();
  std::unique_ptr<SimLink> line = OpenLink(o.devicePath);
  if (!line) return 1;
  SimLink& link = *line;
  link.SetLineRate(o.lineRate);
  link.SetUsbFrames(o.usb);
  if (!o.linkPath.empty()) {
    std::error_code error;
    std::filesystem::remove(o.linkPath, error);
    std::filesystem::create_symlink(link.Path(), o.linkPath, error);
    if (error) {
      std::fprintf(stderr, "kt9-sim: cannot link %s: %s\n", o.linkPath.c_str(), error.message().c_str());
      return 1;
    }
  }
  std::printf("%s\n", link.Path().c_str());
  std::fflush(stdout);

  std::unique_ptr<PeerMode> mode;
  if (o.boot.enabled) {
    // Programming mode first; after a restart the pedal serves normal mode.
    o.boot.splitGap = o.normal.splitGap;
    auto boot = std::make_unique<BootloaderMode>(o.boot, std::move(plan),
                                                 std::make_unique<NormalMode>(std::move(memory), o.normal, FaultPlan{}));
    if (!boot->Start()) return 1;
    mode = std::move(boot);
  } else {
    auto normal = std::make_unique<NormalMode>(std::move(memory), o.normal, std::move(plan));
    if (!normal->Start()) return 1;
    mode = std::move(normal);
  }
  while (!stopRequested && RunFileStays(o.runFile)) {
    const std::vector<uint8_t> bytes = link.Receive(std::chrono::milliseconds(50));
    if (link.TakeLineDrop()) mode->OnLineDropped();
    if (!bytes.empty()) mode->OnBytes(bytes, link);
  }
  // A request that reached the terminal before the stop is still taken (and
  // logged), even on a loaded machine where the stop overtakes it: a test
  // that stops the pedal right after the PC's last request must find it.
  if (const std::vector<uint8_t> rest = link.Receive(std::chrono::milliseconds(0)); !rest.empty()) {
    mode->OnBytes(rest, link);
  }
  mode->OnExit();
  if (!o.statsFile.empty()) {
    if (std::FILE* stats = std::fopen(o.statsFile.c_str(), "w"); stats != nullptr) {
      std::fprintf(stats, "received %llu\nsent %llu\n", static_cast<unsigned long long>(link.BytesReceived()),
                   static_cast<unsigned long long>(link.BytesSent()));
      std::fclose(stats);
    }
  }
  if (!o.linkPath.empty()) {
    std::error_code error;
    std::filesystem::remove(o.linkPath, error);
  }
  return 0;
}
