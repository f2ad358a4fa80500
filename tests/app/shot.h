// Pictures of the views for the review of their looks, only when asked for:
// KT9_SHOT_DIR names a folder, and each shot is saved there as NAME.png.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace kt9::test {

inline bool ShotsWanted() { return !qEnvironmentVariableIsEmpty("KT9_SHOT_DIR"); }

// The widget as it draws itself; one never shown is shown first (not
// modally), so its layout has placed its children.
inline void Shot(QWidget& widget, const QString& name) {
  if (!ShotsWanted()) return;
  if (!widget.isVisible()) widget.show();
  widget.grab().save(qEnvironmentVariable("KT9_SHOT_DIR") + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The next modal box the program runs itself, shot and closed as soon as it
// shows: for boxes no test may wait on.
inline void ShootNextModal(const QString& name) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, name] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !box->isVisible()) return;
    Shot(*box, name);
    box->close();
    poll->deleteLater();
  });
  poll->start(20);
}

}  // namespace kt9::test
