// POSIX: the XDG base directory rules; a relative $XDG_DATA_HOME is to be
// ignored, as the rules say.
#include <cstdlib>

#include "backup/data_folder.h"

namespace kt9 {

std::optional<std::string> UserDataFolder(std::string* error) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    if (error) *error = "Neither XDG_DATA_HOME nor HOME names a folder for the program's data";
    return std::nullopt;
  }
  return std::string(home) + "/.local/share";
}

}  // namespace kt9
