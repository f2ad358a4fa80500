// The toolkit-free face of a long device operation (backup, restore, update).
//
// The operations never talk to a window or a terminal directly: they show
// messages, ask questions, ask for file names and report progress through
// this interface. The Qt pages and the command-line tool each implement it,
// so both front ends run the same operation code, and tests drive it with
// scripted answers.
#pragma once

#include <optional>
#include <string>

namespace kt9 {

// The questions an operation asks. The id says what is asked, so a front end
// can answer from its options without reading the wording; the wording still
// comes with the question, as the pedal's owners know it.
enum class Question {
  RestartNow,    // the update completed: restart the pedal now?
  VerifyAnyhow,  // the update failed (the report ends the question): declare it verified all the same?
  Restart,       // after "verify anyhow": restart the pedal?
  StartUpdate,   // the file is checked: write it into the pedal now?
};

inline constexpr const char* kDeviceNotFound = "Device not found";

class OperationUi {
 public:
  virtual ~OperationUi() = default;

  // A modal message with an OK button and no icon. Text is UTF-8 and may hold
  // "\r\n" line breaks and tabs, exactly as the operation composed it.
  virtual void ShowMessage(const std::string& text) = 0;

  // "Device not found": no port of the pedal, or one that cannot be opened.
  // `hint` is the link's reason in words for the user (no such port, no
  // permission, in use by another program); the front end shows it beside
  // the message, never in its place. May be empty.
  virtual void ShowDeviceNotFound(const std::string& hint) = 0;

  // A line for whoever runs the program from a terminal, not a message for
  // the owner: the HEX reader's checksum line ("%2X %2X\n", computed then
  // the file's). The front ends write it to standard output; the operations
  // themselves print nothing.
  virtual void WriteDiagnostic(const std::string&) {}

  // A modal Yes/No question; true means Yes.
  virtual bool AskYesNo(Question question, const std::string& text) = 0;

  // The backup's save prompt: filter "KT-9 Backup (*.kt9)|*.kt9||", starting
  // from `initialPath` (lastBackupPath). Nothing when the user cancels.
  virtual std::optional<std::string> AskSavePath(const std::string& initialPath) = 0;

  // The restore's open prompt: same filter, the file must exist.
  virtual std::optional<std::string> AskOpenPath() = 0;

  // The firmware update calls this with true before it talks to the pedal
  // and with false when it is done, so the front end can refuse a second
  // start meanwhile (the update page disables its upgrade button).
  virtual void SetUpdateRunning(bool running) = 0;

  // Progress. A backup or restore opens a progress window for its duration
  // (ProgressOpen ... ProgressClose); the firmware update drives the progress
  // bar of its page without opening anything. Range and position are in steps.
  virtual void ProgressOpen() = 0;
  virtual void ProgressClose() = 0;
  virtual void ProgressSetStatus(const std::string& text) = 0;
  virtual void ProgressSetRange(int lower, int upper) = 0;
  virtual void ProgressSetPosition(int position) = 0;
  virtual void ProgressAdvance() = 0;  // one step

  // Lets the front end repaint and react between two device requests.
  virtual void PumpMessages() = 0;

  // True once the user asked the operation under way to stop (Ctrl-C on the
  // command line). Operations ask only between two exchanges with the pedal,
  // never inside one, so no record or flash block is left half written; they
  // stop there and say in what state the pedal was left.
  virtual bool CancelRequested() { return false; }
};

}  // namespace kt9
