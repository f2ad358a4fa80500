#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>

#include "app/platform_shell.h"

namespace kt9 {

void PlatformStartUp() {}

// Desktops here give a program no system menu of its own, so the entry goes
// where a window without a menu bar offers its extras: the right-click menu
// anywhere on the window, with F1 as its key.
void InstallAboutEntry(QWidget& window, const QString& text, std::function<void()> showAbout) {
  auto* about = new QAction(text, &window);
  about->setShortcut(QKeySequence(Qt::Key_F1));
  about->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(about, &QAction::triggered, &window, std::move(showAbout));
  window.addAction(about);
  window.setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Only X11 can take a window from a program behind its back: the window
// exists as long as the server still knows it. Qt is not told of its loss.
bool WindowGone(const QWidget& window) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || !window.testAttribute(Qt::WA_WState_Created)) {
    return false;
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr) return false;
  xcb_generic_error_t* error = nullptr;
  const auto cookie = xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window.winId()));
  std::free(xcb_get_window_attributes_reply(connection, cookie, &error));
  const bool gone = error != nullptr;
  std::free(error);
  return gone;
}

}  // namespace kt9
