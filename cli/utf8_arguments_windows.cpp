// Windows: the UTF-16 command line, split by the system's own rules (quotes,
// backslashes), converted to UTF-8 once.
#include <windows.h>
#include <shellapi.h>

#include "cli/utf8_arguments.h"
#include "common/wide_text_windows.h"

namespace kt9::cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace kt9::cli
