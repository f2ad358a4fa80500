// RunUpdate: the firmware update from a HEX file through the pedal's
// bootloader, on a link that a Verify has opened. It refuses a file with
// nothing to write or with data for another chip before sending anything,
// erases the main program, writes its blocks that hold anything but erased
// words and reads every block back, rewrites the vector area
// at the bottom of program memory (keeping the heads of its blocks as the
// pedal had them) and reads that area back, and only then declares the
// firmware verified and offers the restart. All it
// shows and asks goes through the OperationUi, so the update page and kt9
// update run the same code.
#pragma once

#include <optional>
#include <string>

#include "common/operation_outcome.h"
#include "common/operation_ui.h"
#include "firmware/flash_layout.h"
#include "operations/verify.h"
#include "link/byte_stream.h"

namespace kt9 {

// What the update reads from and sets on the front end that started it.
struct UpdateRequest {
  // What the last Verify found; the update refuses to start unless it found
  // the bootloader in programming mode. Emptied once the update has started,
  // so the user verifies again.
  std::optional<VerifyResult> verified;
  std::string firmwarePath;  // the HEX file to program
  // Reads back every block of the main program after writing it and
  // compares it with the file before VerifyOK; off only on request (one
  // read per written block).
  bool verifyProgram = true;
  // Asks Question::StartUpdate once the file is loaded and checked, before
  // anything is sent: the window names the file and the pedal first. The
  // command line was given both explicitly and does not ask.
  bool confirm = false;
};

// The wording of the update's questions (Question::RestartNow and
// Question::Restart). Question::VerifyAnyhow is the failure report, which
// ends in "\r\nVerify anyhow?".
inline constexpr const char* kRestartNowQuestion = "KT-9 Update is completed and OK!\r\nRestart KT-9 now?";
inline constexpr const char* kRestartQuestion = "Restart KT-9?";

// After a completed update: the pedal told to restart, which it does not
// confirm; or left in programming mode.
inline constexpr const char* kRestartSentNote =
    "\r\nIf the KT-9 has restarted by itself (its LEDs no longer all flash), it already runs the new firmware.";
inline constexpr const char* kStaysInProgrammingMode =
    "The new firmware is written and verified. The KT-9 stays in programming mode until you switch it off and on "
    "again; it then starts with the new firmware.";


// Completed when the update ran to the end without a failure (whatever the
// user answered to the restart); otherwise the kind of the first failure and,
// for a failed exchange, the entries of the failure report, then its last
// line: what to do next. A pedal that stopped answering is told apart from
// one that refused: only the latter is asked "Verify anyhow?". Early refusals, a
// closed link and a HEX file that does not load send nothing to the pedal.
// The ui's SetUpdateRunning brackets everything after the early refusals.
OperationOutcome RunUpdate(ByteStream& link, UpdateRequest& request, OperationUi& ui);

}  // namespace kt9
