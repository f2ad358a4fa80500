// The modal prompts an operation needs: messages, yes/no questions and the
// file prompts. DialogPrompts shows the real boxes; tests put scripted
// answers in their place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/restore_plan.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace kt9 {

class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual void Message(QWidget* parent, const std::string& text) = 0;
  // A message with a line of detail under it (QMessageBox's informative
  // text). Scripted prompts that only record messages keep the default,
  // which drops the detail.
  virtual void MessageWithDetail(QWidget* parent, const std::string& text, const std::string& detail) {
    static_cast<void>(detail);
    Message(parent, text);
  }
  virtual bool Question(QWidget* parent, const std::string& text) = 0;  // true: Yes
  virtual std::optional<std::string> SavePath(QWidget* parent, const std::string& initialPath) = 0;
  // `initialPath`: a file to propose (empty: the platform's usual start).
  virtual std::optional<std::string> OpenPath(QWidget* parent, const std::string& initialPath) = 0;
  // A restore's plan: the owner ticks and unticks in `plan`; false when the
  // owner declines. Scripted prompts keep the default, which takes the plan
  // as proposed.
  virtual bool ChooseRecords(QWidget* parent, RestorePlan& plan) {
    static_cast<void>(parent);
    static_cast<void>(plan);
    return true;
  }
  // What became of each record a restore was to write.
  virtual void RestoreResult(QWidget* parent, const std::vector<std::string>& lines) {
    static_cast<void>(parent);
    static_cast<void>(lines);
  }
};

class DialogPrompts : public Prompts {
 public:
  void Message(QWidget* parent, const std::string& text) override;
  void MessageWithDetail(QWidget* parent, const std::string& text, const std::string& detail) override;
  bool Question(QWidget* parent, const std::string& text) override;
  std::optional<std::string> SavePath(QWidget* parent, const std::string& initialPath) override;
  std::optional<std::string> OpenPath(QWidget* parent, const std::string& initialPath) override;
  bool ChooseRecords(QWidget* parent, RestorePlan& plan) override;
  void RestoreResult(QWidget* parent, const std::vector<std::string>& lines) override;
};

// The boxes DialogPrompts runs, built but not shown.
// A box without an icon: OK only, or Yes and No for a question. The text's
// "\r\n" line breaks become plain line breaks.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const std::string& text, bool question);
// The backup's save prompt: starts at `initialPath` (file and folder), or
// proposes "KT-9 backup YYYY-MM-DD HHMM.kt9" when there is none yet, and
// replaces an existing file without asking.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const std::string& initialPath);
// The restore's open prompt: the file must exist; `initialPath`, when given,
// is selected.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const std::string& initialPath = {});

// File prompts given no file of their own start in the folder the last one
// was answered in (the Documents folder before any); SetLastFolder sets it
// from a file, such as the newest recent one at start.
void StartInLastFolder(QFileDialog& dialog);
void SetLastFolder(const std::string& path);
// Runs a file prompt: the chosen path with the platform's separators, or
// nothing when it was closed.
std::optional<std::string> RunFilePrompt(QFileDialog& dialog);

}  // namespace kt9
