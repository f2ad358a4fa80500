// Windows: the local application-data folder (not the roaming one: safety
// backups belong to this machine's pedal sessions and would only slow down a
// roaming profile).
#include <windows.h>

#include "backup/data_folder.h"

namespace kt9 {

std::optional<std::string> UserDataFolder(std::string* error) {
  wchar_t wide[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", wide, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    if (error) *error = "LOCALAPPDATA names no folder for the program's data";
    return std::nullopt;
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace kt9
