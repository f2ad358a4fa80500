// An OperationUi that records what an operation shows and answers its
// questions from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "tests/support/silent_ui.h"

namespace kt9::test {

class RecordingUi : public SilentUi {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> hints;       // of each "Device not found"
  std::vector<std::string> questions;   // their wording
  std::vector<Question> questionIds;    // and what they ask
  std::deque<bool> answers;  // AskYesNo answers in order; No when exhausted
  std::vector<std::string> diagnostics;  // lines for the terminal

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void WriteDiagnostic(const std::string& line) override { diagnostics.push_back(line); }
  void ShowDeviceNotFound(const std::string& hint) override {
    hints.push_back(hint);
    SilentUi::ShowDeviceNotFound(hint);
  }
  bool AskYesNo(Question id, const std::string& text) override {
    questions.push_back(text);
    questionIds.push_back(id);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace kt9::test
