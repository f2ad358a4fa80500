#include "cli/terminal_ui.h"

#include "cli/interrupt.h"
#include "link/port_list.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace kt9::cli {

std::string ForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

namespace {

// Without a terminal, a line at least this often while anything moves.
constexpr std::chrono::seconds kPlainLineInterval{5};

}  // namespace

TerminalUi::TerminalUi(Verbosity level) : TerminalUi(level, isatty(STDERR_FILENO) != 0) {}

TerminalUi::TerminalUi(Verbosity level, bool barOnTerminal) : level_(level), barOnTerminal_(barOnTerminal) {}

bool TerminalUi::CancelRequested() { return InterruptRequested(); }

void TerminalUi::DetailPort(const std::string& request) {
  if (level_ != Verbosity::Verbose) return;
  const PortChoice choice = ChoosePedalPort(ListSerialPorts(), request);
  Detail(choice.port.empty() ? "No port chosen: " + choice.rule : "Port " + choice.port + " (" + choice.rule + ")");
}

void TerminalUi::Detail(const std::string& text) {
  if (level_ != Verbosity::Verbose) return;
  EndBarLine();
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

void TerminalUi::EndBarLine() {
  if (barDrawn_) {
    std::fputc('\n', stderr);
    barDrawn_ = false;
  }
}

void TerminalUi::ShowMessage(const std::string& text) {
  EndBarLine();
  std::fprintf(stderr, "%s\n", ForTerminal(text).c_str());
  std::fflush(stderr);
}

void TerminalUi::ShowDeviceNotFound(const std::string& hint) {
  ShowMessage(kDeviceNotFound);
  if (!hint.empty()) ShowMessage(hint);
}

bool TerminalUi::AskYesNo(Question question, const std::string& text) {
  const auto found = answers.find(question);
  const std::optional<bool> preset = found == answers.end() ? std::nullopt : std::optional<bool>(found->second);
  EndBarLine();
  std::fprintf(stderr, "%s [y/N] ", ForTerminal(text).c_str());
  if (preset) {
    std::fprintf(stderr, "%s\n", *preset ? "y" : "n");
    return *preset;
  }
  if (isatty(STDIN_FILENO) == 0) {
    std::fprintf(stderr, "n (not a terminal)\n");
    return false;
  }
  std::fflush(stderr);
  std::string line;
  if (!std::getline(std::cin, line)) return false;
  return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
}

std::optional<std::string> TerminalUi::AskSavePath(const std::string&) { return savePath; }
std::optional<std::string> TerminalUi::AskOpenPath() { return openPath; }

void TerminalUi::ProgressOpen() {
  lower_ = 0;
  upper_ = 100;
  position_ = 0;
  status_.clear();
  lastPlainStatus_.clear();
  lastPlainTenth_ = -1;
}

void TerminalUi::ProgressClose() { EndBarLine(); }

void TerminalUi::ProgressSetStatus(const std::string& text) {
  status_ = text;
  DrawBar();
}

void TerminalUi::ProgressSetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  DrawBar();
}

void TerminalUi::ProgressSetPosition(int position) {
  position_ = position;
  DrawBar();
}

void TerminalUi::ProgressAdvance() {
  ++position_;
  DrawBar();
}

void TerminalUi::WritePlainLine() {
  const int span = std::max(1, upper_ - lower_);
  const int percent = std::clamp(position_ - lower_, 0, span) * 100 / span;
  const auto now = std::chrono::steady_clock::now();
  // A bar set back to its start within the same status is housekeeping at
  // the end of an operation, not progress.
  const bool due = status_ != lastPlainStatus_ || percent / 10 > lastPlainTenth_ ||
                   (percent / 10 == lastPlainTenth_ && now - lastPlainLine_ >= kPlainLineInterval);
  if (!due || status_.empty()) return;
  std::fprintf(stderr, "%s: %d%%\n", status_.c_str(), percent);
  std::fflush(stderr);
  lastPlainStatus_ = status_;
  lastPlainTenth_ = percent / 10;
  lastPlainLine_ = now;
}

void TerminalUi::DrawBar() {
  if (level_ == Verbosity::Quiet) return;
  if (!barOnTerminal_) {
    WritePlainLine();
    return;
  }
  constexpr int kWidth = 40;
  const int span = std::max(1, upper_ - lower_);
  const int done = std::clamp(position_ - lower_, 0, span);
  const int filled = done * kWidth / span;
  std::fprintf(stderr, "\r%-22.22s [%s%s] %3d%%", status_.c_str(), std::string(filled, '#').c_str(),
               std::string(kWidth - filled, ' ').c_str(), done * 100 / span);
  std::fflush(stderr);
  barDrawn_ = true;
}

void TerminalUi::WriteDiagnostic(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace kt9
