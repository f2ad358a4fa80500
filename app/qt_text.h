// Our texts are UTF-8 in std::string (the core's, the files', the paths');
// Qt's are QString. One conversion for every page and box.
#pragma once

#include <QString>
#include <string>

namespace kt9 {

inline QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kt9
