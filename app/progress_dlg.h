// CProgressDlg: the small modeless "Please wait" window that shows a status
// line, a bar and a percent figure while a backup or restore runs to its end
// inside a button click. While the window exists its owner's top-level
// window is disabled, so no second operation can be started; the operation
// keeps the screen alive by calling ProcessPendingMessages between its
// blocking steps (or runs on a worker thread while the window's own event
// loop runs). Its Cancel button, Esc and the close box ask the operation to
// stop between two exchanges with the pedal, as Ctrl-C does on the command
// line; the window stays until the operation has stopped.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace kt9 {

class CProgressDlg {
 public:
  CProgressDlg() = default;
  virtual ~CProgressDlg();
  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;

  // Disables the owner's top-level window (when it is enabled) and creates
  // the window, hidden, with `owner` as its parent. False when a window
  // already exists; the owner is then left as it was.
  virtual bool CreateModeless(QWidget* owner);
  // Re-enables the owner if this object disabled it, then destroys the window.
  virtual bool DestroyWindow();

  virtual void ShowStatusText(const QString& text);
  virtual void SetBarRange(int32_t lower, int32_t upper);
  virtual int32_t SetBarStep(int32_t step);  // previous step
  // Previous position, or 0 and nothing else when the bar already stands there.
  virtual int32_t SetBarPosition(int32_t position);
  // One step while the bar's recorded position is below the upper bound;
  // returns the position before the step, or the upper bound when it did nothing.
  virtual int32_t AdvanceBar();
  // Dispatches every waiting event of the thread, while the window exists
  // and pumping is on.
  virtual void ProcessPendingMessages();
  // Off for an operation on a worker thread: the window's own event loop
  // runs, and a dispatch from inside a step would run the next steps inside
  // this one.
  void SetPumping(bool pumping) { pumping_ = pumping; }
  virtual void ShowBar(bool show);

  // Percent of `position` in the range, in 64-bit arithmetic, truncated;
  // anything but exactly 100 is taken modulo 100, so a bar that ran past its
  // end starts again from 0%. The figure is only touched when it changes.
  void RefreshPercentText(int32_t position);

  // Cancel, Esc and the close box call `handler` once; without one the
  // button is hidden and they do nothing. `note` says what stopping leaves
  // in the pedal.
  void SetCancelHandler(std::function<void()> handler, const QString& note);

  void ShowWindow();
  QDialog* Window() const;  // nullptr when there is no window
  bool KeepsOwnerDisabled() const { return ownerDisabled_; }

 private:
  class ProgressWindow;
  void InitDialog();
  void SetBarLimits(int32_t lower, int32_t upper);
  void MoveBar(int32_t position);
  void RequestCancel();

  QPointer<QWidget> owner_;
  QPointer<ProgressWindow> window_;
  QPointer<QProgressBar> bar_;
  QPointer<QLabel> status_;
  QPointer<QLabel> percent_;
  QPointer<QLabel> note_;
  QPointer<QPushButton> cancel_;
  std::function<void()> cancelHandler_;
  // What the bar control holds, kept here as the control keeps it: its range
  // and a position that always lies inside that range.
  int32_t barLower_ = 0;
  int32_t barUpper_ = 100;
  int32_t barPosition_ = 0;
  int32_t lower_ = 0;
  int32_t upper_ = 100;
  int32_t step_ = 10;
  bool ownerDisabled_ = false;
  bool pumping_ = true;
  int32_t recordedPosition_ = 0;
};

}  // namespace kt9
