#include "app/device_job.h"

#include <QWidget>

namespace kt9 {

DeviceJob::DeviceJob(QWidget& page, Prompts& prompts, const std::string& cancelNote)
    : page_(page), progress_(&page), windowUi_(&page, prompts, progress_), workerUi_(page, windowUi_, cancel_) {
  progress_.OfferCancel(&cancel_, cancelNote);
}

// The window is disabled before the job starts, not only once its progress
// window is up: a job that fails to find the pedal never opens one, and a
// second click meanwhile would start a second job on the same port. The
// prompts and the progress window enable themselves.
void DeviceJob::Run(const std::function<void(OperationUi& ui)>& job) {
  QWidget* window = page_.window();
  const bool wasEnabled = window->isEnabled();
  window->setEnabled(false);
  RunOnWorker([&] { job(workerUi_); });
  progress_.Close();
  window->setEnabled(wasEnabled);
}

}  // namespace kt9
