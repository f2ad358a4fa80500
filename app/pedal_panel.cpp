#include "app/pedal_panel.h"

#include "app/qt_text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <algorithm>

#include "app/worker_ui.h"
#include "operations/operation_steps.h"
#include "records/records.h"
#include "link/port_list.h"

namespace kt9 {

namespace {

// Often enough to see a pedal plugged in at once, seldom enough to cost
// nothing: a look at the port list reads a few files (a registry key on
// Windows), the pedal is not asked.
constexpr int kWatchMilliseconds = 500;

QString Describe(const PedalProbe& probe) {
  const QString port = FromUtf8(probe.port);
  switch (probe.state) {
    case PedalProbe::State::NoPort:
      return probe.hint.empty() ? QStringLiteral("No KT-9 found. Connect it with a USB cable and switch it on.")
                                : QStringLiteral("No KT-9 found: ") + FromUtf8(probe.hint);
    case PedalProbe::State::NoAnswer:
      return QStringLiteral("Nothing answers on %1. Is the KT-9 switched on?").arg(port);
    case PedalProbe::State::ProgrammingMode:
      return QStringLiteral("KT-9 on %1 in programming mode: only a firmware update is possible.").arg(port);
    case PedalProbe::State::NormalMode:
      break;
  }
  const uint16_t version = probe.version.value_or(0);
  const std::optional<RecordLayout> layout = LayoutForVersion(version);
  const QString word = QStringLiteral("0x%1").arg(version, 4, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
  return QStringLiteral("KT-9 on %1: firmware version word %2, %3.")
      .arg(port, word,
           layout ? QString::fromUtf8(LayoutName(*layout)) + QStringLiteral(" layout")
                  : QString::fromUtf8(kUnsupportedFirmwareMessage));
}

}  // namespace

PedalPanel::PedalPanel(const LinkOptions& link, QWidget* parent)
    : QGroupBox(QStringLiteral("KT-9"), parent),
      link_(link),
      state_(new QLabel(QStringLiteral("Not checked yet."), this)),
      portLabel_(new QLabel(QStringLiteral("Port:"), this)),
      ports_(new QComboBox(this)),
      check_(new QPushButton(QStringLiteral("Check"), this)) {
  setAccessibleName(QStringLiteral("KT-9 connection"));
  state_->setObjectName("pedalState");
  state_->setAccessibleName(QStringLiteral("KT-9 state"));
  state_->setWordWrap(true);
  ports_->setObjectName("pedalPorts");
  ports_->setAccessibleName(QStringLiteral("Serial port of the KT-9"));
  portLabel_->setBuddy(ports_);
  check_->setAccessibleName(QStringLiteral("Check the KT-9"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(state_, 0, 0, 1, 3);
  layout->addWidget(portLabel_, 1, 0);
  layout->addWidget(ports_, 1, 1);
  layout->addWidget(check_, 1, 2);
  layout->setColumnStretch(1, 1);
  portLabel_->hide();
  ports_->hide();
  connect(check_, &QPushButton::clicked, this, &PedalPanel::CheckNow);
  connect(ports_, &QComboBox::activated, this, [this](int index) {
    emit PortChosen(ports_->itemData(index).toString());
    CheckNow();
  });
  watch_.setInterval(kWatchMilliseconds);
  connect(&watch_, &QTimer::timeout, this, &PedalPanel::WatchPorts);
}

void PedalPanel::showEvent(QShowEvent* event) {
  QGroupBox::showEvent(event);
  if (!watched_) WatchPorts();
  watch_.start();
}

void PedalPanel::hideEvent(QHideEvent* event) {
  watch_.stop();
  QGroupBox::hideEvent(event);
}

QString PedalPanel::StateText() const { return state_->text(); }

void PedalPanel::WatchPorts() {
  std::set<std::string> ports;
  for (const SerialDevice& device : ListSerialPorts()) ports.insert(device.portName);
  bool appeared = !watched_;
  for (const std::string& port : ports) appeared |= knownPorts_.count(port) == 0;
  const bool changed = ports != knownPorts_;
  knownPorts_ = std::move(ports);
  watched_ = true;
  if (changed || appeared) FillPortList();
  if (appeared) CheckNow();
}

// The list is offered only when discovery cannot decide by itself: no port
// on the pedal's driver, or several. An explicit port needs no list.
void PedalPanel::FillPortList() {
  const std::vector<SerialDevice> devices = ListSerialPorts();
  const PortChoice choice = ChoosePedalPort(devices, link_.port);
  const bool offer = link_.port.empty() ? choice.port.empty() : false;
  const QString chosen = FromUtf8(link_.port);
  ports_->clear();
  ports_->addItem(QStringLiteral("Find the KT-9 by itself"), QString());
  for (const SerialDevice& device : devices) ports_->addItem(FromUtf8(DescribeDevice(device)), FromUtf8(device.portName));
  // A port given by name (KT9_PORT, a usb: name) need not be in the list.
  if (!chosen.isEmpty() && ports_->findData(chosen) < 0) ports_->addItem(chosen, chosen);
  ports_->setCurrentIndex(std::max(0, ports_->findData(chosen)));
  const bool show = offer || !link_.port.empty();
  ports_->setVisible(show);
  portLabel_->setVisible(show);
}

// The pedal is asked on a thread of its own: a pedal that does not answer
// costs a second, and the window must not stand still for it. A probe is
// skipped while a job has the port; the job's result says what the pedal is.
void PedalPanel::CheckNow() {
  if (probing_) return;
  probing_ = true;
  const QString before = state_->text();
  state_->setText(QStringLiteral("Checking the KT-9..."));
  QPointer<PedalPanel> panel(this);
  const LinkOptions options = link_;
  QThread* thread = QThread::create([panel, options, before] {
    std::optional<PedalProbe> probe;
    if (TryLockPedalLink()) {
      probe = ProbePedal(options);
      UnlockPedalLink();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [panel, probe, before] {
          if (panel) panel->ShowProbe(probe, before);
        },
        Qt::QueuedConnection);
  });
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

void PedalPanel::ShowProbe(const std::optional<PedalProbe>& probe, const QString& before) {
  probing_ = false;
  state_->setText(probe ? Describe(*probe) : before);
  FillPortList();
}

}  // namespace kt9
