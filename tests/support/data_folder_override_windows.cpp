// Windows: the local application-data folder, as the process's own
// environment holds it (the program reads it with GetEnvironmentVariableW).
#include <windows.h>

#include "common/wide_text_windows.h"
#include "tests/support/data_folder_override.h"

namespace kt9::test {
namespace {
constexpr const wchar_t* kVariable = L"LOCALAPPDATA";
}  // namespace

DataFolderOverride::DataFolderOverride(const std::string& folder) {
  wchar_t old[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(kVariable, old, MAX_PATH);
  if (length > 0 && length < MAX_PATH) old_ = Utf8FromWide(std::wstring_view(old, length));
  SetEnvironmentVariableW(kVariable, WideFromUtf8(folder).c_str());
}

DataFolderOverride::~DataFolderOverride() {
  SetEnvironmentVariableW(kVariable, old_ ? WideFromUtf8(*old_).c_str() : nullptr);
}

}  // namespace kt9::test
