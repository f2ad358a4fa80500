#include "app/qt_operation_ui.h"

#include <cstdio>

#include <QDialog>
#include <QString>

namespace kt9 {

void ProgressDlgTarget::Open() {
  dialog_ = std::make_unique<CProgressDlg>();
  // The operations run on a worker thread while the window's event loop
  // runs; the window never dispatches events itself.
  dialog_->SetPumping(false);
  dialog_->CreateModeless(owner_);
  dialog_->SetBarStep(1);
  if (cancelFlag_ != nullptr) {
    std::atomic<bool>* flag = cancelFlag_;
    dialog_->SetCancelHandler([flag] { flag->store(true); }, QString::fromStdString(cancelNote_));
  }
}

// The window comes up once the operation has given it its first status or
// range, so it never shows its template texts in place of a status.
void ProgressDlgTarget::Reveal() {
  if (QDialog* window = dialog_->Window(); window != nullptr && !window->isVisible()) dialog_->ShowWindow();
}

// Destroying the object takes the window with it and enables the main
// window again.
void ProgressDlgTarget::Close() { dialog_.reset(); }

void ProgressDlgTarget::SetStatus(const std::string& text) {
  if (!dialog_) return;
  dialog_->ShowStatusText(QString::fromStdString(text));
  Reveal();
}

void ProgressDlgTarget::SetRange(int lower, int upper) {
  if (!dialog_) return;
  dialog_->SetBarRange(lower, upper);
  Reveal();
}

void ProgressDlgTarget::SetPosition(int position) {
  if (!dialog_) return;
  dialog_->SetBarPosition(position);
  Reveal();
}

void ProgressDlgTarget::Advance() {
  if (!dialog_) return;
  dialog_->AdvanceBar();
  Reveal();
}

void ProgressDlgTarget::Pump() {
  if (dialog_) dialog_->ProcessPendingMessages();
}

void QtOperationUi::WriteDiagnostic(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace kt9
