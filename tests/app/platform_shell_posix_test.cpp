#include <gtest/gtest.h>

#include <QAction>

#include "app/main_window.h"
#include "app/program_state.h"

namespace kt9 {
namespace {

// Without a system menu, the about entry is the window's right-click menu,
// with F1 as its key.
TEST(PlatformShell, AboutEntryIsInTheContextMenuWithF1) {
  ProgramState state;
  CKT9AssistantDlg window{state};
  const QList<QAction*> actions = window.actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), "&About KT-9 Assistant...");
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);
}

}  // namespace
}  // namespace kt9
