#include "app/app.h"

#include "app/main_window.h"
#include "app/platform_shell.h"
#include "app/prompts.h"
#include "app/recent_files.h"

namespace kt9 {

int CKT9AssistantApp::Run(const std::string& restoreFile) {
  state_.restoreFile = restoreFile;
  PlatformStartUp();
  // The first file prompt of a run starts where the owner's newest backup is.
  if (const std::vector<std::string> recent = LoadRecentFiles(); !recent.empty()) SetLastFolder(recent.front());
  {
    CKT9AssistantDlg window(state_);
    window.exec();
  }
  state_.communicator.Close();
  return 0;
}

}  // namespace kt9
