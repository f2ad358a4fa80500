// The folder where this user's programs keep their own data, the one place
// the program stores anything of its own (the safety backups a restore makes
// before it overwrites the pedal). One file per platform answers it
// (data_folder_posix.cpp, data_folder_windows.cpp).
#pragma once

#include <optional>
#include <string>

namespace kt9 {

// The user's data folder (UTF-8, no trailing separator): $XDG_DATA_HOME, or
// ~/.local/share when that is unset or not absolute; on Windows the local
// application-data folder. Nothing, with `error` saying why, when the
// system names none.
std::optional<std::string> UserDataFolder(std::string* error = nullptr);

}  // namespace kt9
