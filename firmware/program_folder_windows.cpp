// Windows: the module file name of the running executable; paths are UTF-8
// in the program and wide at the system's interface.
#include <windows.h>

#include <vector>

#include "firmware/program_folder.h"
#include "common/wide_text_windows.h"

namespace kt9 {

std::string ExecutableDirectory() {
  // Long paths need more than MAX_PATH; grow until the name fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      const std::wstring path(buffer.data(), length);
      const std::size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::string() : Utf8FromWide(path.substr(0, slash + 1));
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

char PathSeparator() { return '\\'; }

bool PathExists(const std::string& path) {
  return !path.empty() && GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace kt9
