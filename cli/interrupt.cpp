#include "cli/interrupt.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace kt9::cli {
namespace {

volatile std::sig_atomic_t interrupts = 0;

constexpr char kStopping[] =
    "\nCtrl-C: stopping once the exchange with the pedal under way is done (Ctrl-C again quits at once)\n";

extern "C" void OnInterrupt(int) {
  // Only async-signal-safe work here: a raw write, a flag, and leaving at
  // once the second time (130: ended by SIGINT, as shells report it).
  if (interrupts > 0) std::_Exit(130);
  interrupts = 1;
  [[maybe_unused]] const auto written = write(STDERR_FILENO, kStopping, sizeof kStopping - 1);
}

}  // namespace

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }
bool InterruptRequested() { return interrupts != 0; }
void RequestInterrupt() { interrupts = 1; }
void ClearInterrupt() { interrupts = 0; }

}  // namespace kt9::cli
