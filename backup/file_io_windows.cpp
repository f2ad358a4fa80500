// Windows: write a temporary file beside the target, flush it to the disk and
// move it over the target with a write-through replace.
#include <windows.h>

#include "backup/file_io.h"
#include "common/wide_text_windows.h"

namespace kt9 {

namespace {

bool Fail(std::string* error, const std::string& what, const std::string& path) {
  if (error) *error = what + " " + path + " (error " + std::to_string(GetLastError()) + ")";
  return false;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::FILE* OpenForReading(const std::string& path) { return _wfopen(WideFromUtf8(path).c_str(), L"rb"); }

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId());
  const std::wstring wideTemporary = WideFromUtf8(temporary);
  HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error, "Cannot create a file beside", path);
  const bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
  if (!written) Fail(error, "Cannot write", temporary);
  CloseHandle(file);
  if (!written) {
    DeleteFileW(wideTemporary.c_str());
    return false;
  }
  if (!MoveFileExW(wideTemporary.c_str(), WideFromUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail(error, "Cannot replace", path);
    DeleteFileW(wideTemporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kt9
