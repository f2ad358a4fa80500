// Paths travel through the program as UTF-8 text. A std::filesystem::path made
// from plain chars would read them in the ANSI code page on Windows and lose
// every letter outside it ("Neü.kt9" became "Ne?.kt9"); made from char8_t they
// are taken as UTF-8 on every platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kt9 {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// The way back: a path as UTF-8 text, for messages and for the program's
// own path strings.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace kt9
