#include <windows.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include "app/platform_shell.h"

namespace kt9 {
namespace {

// The about entry goes to the end of the window's system menu, and choosing
// it reaches the program through the window's messages. Only the windows
// platform gives a widget a real window handle.
TEST(PlatformShell, AboutEntryIsLastInTheSystemMenuAndOpensTheBox) {
  if (QGuiApplication::platformName() != QStringLiteral("windows")) GTEST_SKIP() << "needs -platform windows";
  QWidget window;
  window.show();
  int shown = 0;
  InstallAboutEntry(window, QStringLiteral("&About KT-9 Assistant..."), [&shown] { ++shown; });

  const HWND handle = reinterpret_cast<HWND>(window.winId());
  const HMENU menu = GetSystemMenu(handle, FALSE);
  ASSERT_NE(menu, nullptr);
  const int last = GetMenuItemCount(menu) - 1;
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(last), text, 64, MF_BYPOSITION);
  EXPECT_EQ(QString::fromWCharArray(text), QStringLiteral("&About KT-9 Assistant..."));
  EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(last - 1), MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));

  // A command chosen from the system menu is posted to the window, as here;
  // the system keeps its low four bits for itself.
  PostMessageW(handle, WM_SYSCOMMAND, GetMenuItemID(menu, last) | 0x3, 0);
  PostMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  for (int i = 0; i < 50 && shown == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace kt9
