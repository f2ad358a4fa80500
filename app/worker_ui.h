// Device jobs off the window's thread. A backup, a restore or a read of the
// pedal blocks for seconds between its exchanges; run on the window's thread
// it would freeze the window or need events pumped from inside the
// operation. Here the operation runs on a worker thread and talks to the
// window through WorkerUi, which carries every OperationUi call to the
// window's thread: progress without waiting, messages, questions and file
// prompts waiting for the owner's answer.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "common/operation_ui.h"

namespace kt9 {

// The OperationUi an operation on the worker thread is given. `target` lives
// on the window's thread and answers every call there; `cancel` is set by the
// window (the progress window's Cancel button) and read here between two
// exchanges with the pedal.
class WorkerUi : public OperationUi {
 public:
  WorkerUi(QObject& context, OperationUi& target, const std::atomic<bool>& cancel)
      : context_(context), target_(target), cancel_(cancel) {}

  void ShowMessage(const std::string& text) override;
  void ShowDeviceNotFound(const std::string& hint) override;
  bool AskYesNo(Question question, const std::string& text) override;
  std::optional<std::string> AskSavePath(const std::string& initialPath) override;
  std::optional<std::string> AskOpenPath() override;
  void SetUpdateRunning(bool running) override;
  void ProgressOpen() override;
  void ProgressClose() override;
  void ProgressSetStatus(const std::string& text) override;
  void ProgressSetRange(int lower, int upper) override;
  void ProgressSetPosition(int position) override;
  void ProgressAdvance() override;
  // The window's thread runs its own event loop; nothing to pump from here.
  void PumpMessages() override {}
  bool CancelRequested() override { return cancel_.load(); }

  // Runs `call` on the window's thread and waits for it: for the window's
  // own questions that are not part of OperationUi (a restore's plan).
  void OnWindowThread(const std::function<void()>& call);

 private:
  void Post(std::function<void()> call);

  QObject& context_;
  OperationUi& target_;
  const std::atomic<bool>& cancel_;
};

// Runs `job` on a thread of its own and returns when it has ended. The
// calling (window) thread meanwhile runs an event loop, so the window
// repaints, the Cancel button works and WorkerUi's calls are answered; the
// caller keeps its window disabled against a second start.
void RunOnWorker(const std::function<void()>& job);

// Serialises the jobs that open the pedal's port: a job waits for a probe
// of the pedal panel to end, a probe is skipped while a job runs (two
// clients on one port fail on some systems and confuse the pedal on others).
bool TryLockPedalLink();
void LockPedalLink();
void UnlockPedalLink();

// The port held on the window's thread for as long as the object lives (the
// firmware update page's Verify and update).
class PedalLinkLock {
 public:
  PedalLinkLock() { LockPedalLink(); }
  ~PedalLinkLock() { UnlockPedalLink(); }
  PedalLinkLock(const PedalLinkLock&) = delete;
  PedalLinkLock& operator=(const PedalLinkLock&) = delete;
};

}  // namespace kt9
