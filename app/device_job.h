// One device job of a page (a backup, a restore, a read of the pedal): its
// "Please wait" window with a Cancel button, its prompts on the window's
// thread, and the worker thread it runs on. The page's window is disabled
// for the job's duration, so no second job can start.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "app/qt_operation_ui.h"
#include "app/worker_ui.h"

class QWidget;

namespace kt9 {

class Prompts;

// What the progress window's Cancel leaves in the pedal.
inline constexpr const char* kReadCancelNote =
    "Cancel stops the reading. The KT-9 is only read: it keeps what it holds.";
inline constexpr const char* kRestoreCancelNote =
    "Cancel stops between two records; you are then told which records the KT-9 holds from the file.";

class DeviceJob {
 public:
  // `cancelNote` says what stopping leaves in the pedal.
  DeviceJob(QWidget& page, Prompts& prompts, const std::string& cancelNote);
  DeviceJob(const DeviceJob&) = delete;
  DeviceJob& operator=(const DeviceJob&) = delete;

  // The prompts' face on the window's thread (to answer the open prompt
  // with a file the owner chose already).
  QtOperationUi& WindowUi() { return windowUi_; }

  // Runs `job` on the worker thread with the OperationUi that carries its
  // calls to the window; returns when it has ended.
  void Run(const std::function<void(OperationUi& ui)>& job);

  // From the job: runs `call` on the window's thread and waits for it.
  void OnWindowThread(const std::function<void()>& call) { workerUi_.OnWindowThread(call); }

 private:
  QWidget& page_;
  std::atomic<bool> cancel_{false};
  ProgressDlgTarget progress_;
  QtOperationUi windowUi_;
  WorkerUi workerUi_;
};

}  // namespace kt9
