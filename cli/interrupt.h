// Ctrl-C on the command line. The first one asks the operation under way to
// stop once the exchange with the pedal it is in has finished, so the pedal
// is never left with half a record or half a flash block; a second one quits
// at once.
#pragma once

namespace kt9::cli {

void InstallInterruptHandler();
// True once Ctrl-C was pressed (or RequestInterrupt called).
bool InterruptRequested();
// What the first Ctrl-C does; for tests.
void RequestInterrupt();
void ClearInterrupt();

}  // namespace kt9::cli
