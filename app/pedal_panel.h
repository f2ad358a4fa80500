// The pedal, always in view on the Backup/Restore page: no pedal, the port
// with the firmware version word and the record layout, or programming mode.
// The port list is looked at twice a second; the pedal itself is only asked
// when a new serial port appears or the owner presses Check, never while a
// job has the port. When discovery finds no candidate or several, the panel
// offers the serial ports with their USB details to pick from (what --port
// does on the command line).
#pragma once

#include <QGroupBox>
#include <QTimer>
#include <optional>
#include <set>
#include <string>

#include "operations/pedal_probe.h"
#include "link/link_options.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kt9 {

class PedalPanel : public QGroupBox {
  Q_OBJECT

 public:
  // `link` (the page's) must outlive the panel; the port picked here goes
  // to it through PortChosen.
  PedalPanel(const LinkOptions& link, QWidget* parent = nullptr);

  QString StateText() const;
  bool Probing() const { return probing_; }
  QComboBox* PortList() const { return ports_; }

  // The owner's Check: the pedal is asked now.
  void CheckNow();
  // One look at the port list; asks the pedal when a new port appeared.
  void WatchPorts();

 signals:
  // Empty: find the pedal by itself.
  void PortChosen(const QString& port);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Nothing: the probe was skipped (a job had the port); `before` stays.
  void ShowProbe(const std::optional<PedalProbe>& probe, const QString& before);
  void FillPortList();

  const LinkOptions& link_;
  QTimer watch_;
  std::set<std::string> knownPorts_;
  bool watched_ = false;  // the port list was looked at once
  bool probing_ = false;
  QLabel* state_;
  QLabel* portLabel_;
  QComboBox* ports_;
  QPushButton* check_;
};

}  // namespace kt9
