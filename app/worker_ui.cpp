#include "app/worker_ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <mutex>

namespace kt9 {

namespace {

std::mutex& PedalLinkMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// Blocking calls are answered before the operation goes on; a call made on
// the window's thread itself (a job run there) is answered directly.
void WorkerUi::OnWindowThread(const std::function<void()>& call) {
  if (QThread::currentThread() == context_.thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(&context_, call, Qt::BlockingQueuedConnection);
}

// Progress goes out without waiting; it still arrives in order with the
// blocking calls, through the same queue of the window's thread.
void WorkerUi::Post(std::function<void()> call) {
  if (QThread::currentThread() == context_.thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
}

void WorkerUi::ShowMessage(const std::string& text) {
  OnWindowThread([&] { target_.ShowMessage(text); });
}

void WorkerUi::ShowDeviceNotFound(const std::string& hint) {
  OnWindowThread([&] { target_.ShowDeviceNotFound(hint); });
}

bool WorkerUi::AskYesNo(Question question, const std::string& text) {
  bool answer = false;
  OnWindowThread([&] { answer = target_.AskYesNo(question, text); });
  return answer;
}

std::optional<std::string> WorkerUi::AskSavePath(const std::string& initialPath) {
  std::optional<std::string> answer;
  OnWindowThread([&] { answer = target_.AskSavePath(initialPath); });
  return answer;
}

std::optional<std::string> WorkerUi::AskOpenPath() {
  std::optional<std::string> answer;
  OnWindowThread([&] { answer = target_.AskOpenPath(); });
  return answer;
}

void WorkerUi::SetUpdateRunning(bool running) {
  OnWindowThread([&] { target_.SetUpdateRunning(running); });
}

void WorkerUi::ProgressOpen() {
  Post([this] { target_.ProgressOpen(); });
}

void WorkerUi::ProgressClose() {
  Post([this] { target_.ProgressClose(); });
}

void WorkerUi::ProgressSetStatus(const std::string& text) {
  Post([this, text] { target_.ProgressSetStatus(text); });
}

void WorkerUi::ProgressSetRange(int lower, int upper) {
  Post([this, lower, upper] { target_.ProgressSetRange(lower, upper); });
}

void WorkerUi::ProgressSetPosition(int position) {
  Post([this, position] { target_.ProgressSetPosition(position); });
}

void WorkerUi::ProgressAdvance() {
  Post([this] { target_.ProgressAdvance(); });
}

void RunOnWorker(const std::function<void()>& job) {
  QEventLoop loop;
  QThread* worker = QThread::create([&job] {
    LockPedalLink();
    job();
    UnlockPedalLink();
  });
  QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  // The finished signal is queued to this thread; a job that ended before
  // the loop started has its quit waiting in the queue.
  loop.exec();
  worker->wait();
  // Progress posted last is delivered before the caller looks at the window.
  QCoreApplication::sendPostedEvents();
  delete worker;
}

bool TryLockPedalLink() { return PedalLinkMutex().try_lock(); }
void LockPedalLink() { PedalLinkMutex().lock(); }
void UnlockPedalLink() { PedalLinkMutex().unlock(); }

}  // namespace kt9
