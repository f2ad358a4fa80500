// Windows: the local application-data folder (not the roaming one: safety
// backups belong to this machine's pedal sessions and would only slow down a
// roaming profile).
#include <windows.h>

#include "backup/data_folder.h"
#include "common/wide_text_windows.h"

namespace kt9 {

std::optional<std::string> UserDataFolder(std::string* error) {
  wchar_t wide[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", wide, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    if (error) *error = "LOCALAPPDATA names no folder for the program's data";
    return std::nullopt;
  }
  return Utf8FromWide(std::wstring_view(wide, length));
}

}  // namespace kt9
