// The terminal's implementation of the operations' prompts and progress.
//
// Messages go to standard error, the file given on the command line takes the
// place of the file prompts, questions are answered from the command line's
// options or asked on the terminal. Progress goes to standard error too: a
// bar on a terminal; otherwise (a log, a pipe) one plain line whenever the
// status changes, another ten percent is done or a few seconds have passed,
// so a long restore never looks hung. Quiet shows no progress.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "common/operation_ui.h"

namespace kt9::cli {

class TerminalUi : public OperationUi {
 public:
  explicit TerminalUi(Verbosity level = Verbosity::Normal);
  // For tests: progress drawn as on a terminal or as plain lines, whatever
  // standard error is.
  TerminalUi(Verbosity level, bool barOnTerminal);

  // Answers for the prompts. A question without a preset answer is asked on
  // the terminal, or answered No when standard input is not a terminal.
  std::optional<std::string> savePath;
  std::optional<std::string> openPath;
  std::map<Question, bool> answers;

  void ShowMessage(const std::string& text) override;
  void WriteDiagnostic(const std::string& line) override;
  // The message, then the link's reason on a line of its own.
  void ShowDeviceNotFound(const std::string& hint) override;
  bool AskYesNo(Question question, const std::string& text) override;
  std::optional<std::string> AskSavePath(const std::string& initialPath) override;
  std::optional<std::string> AskOpenPath() override;
  void SetUpdateRunning(bool) override {}
  void ProgressOpen() override;
  void ProgressClose() override;
  void ProgressSetStatus(const std::string& text) override;
  void ProgressSetRange(int lower, int upper) override;
  void ProgressSetPosition(int position) override;
  void ProgressAdvance() override;
  void PumpMessages() override {}
  // Ctrl-C was pressed (cli/interrupt.h).
  bool CancelRequested() override;

  // Extra words for -v; nothing otherwise.
  void Detail(const std::string& text);
  // For -v: the port the pedal will be looked for on, and the rule that
  // chose it.
  void DetailPort(const std::string& request);

 private:
  void DrawBar();
  void WritePlainLine();
  void EndBarLine();

  Verbosity level_;
  bool barOnTerminal_;
  std::string lastPlainStatus_;
  int lastPlainTenth_ = -1;
  std::chrono::steady_clock::time_point lastPlainLine_{};
  bool barDrawn_ = false;
  std::string status_;
  int lower_ = 0, upper_ = 100, position_ = 0;
};

// Text as a terminal shows it: "\r\n" becomes "\n".
std::string ForTerminal(const std::string& text);

}  // namespace kt9::cli
