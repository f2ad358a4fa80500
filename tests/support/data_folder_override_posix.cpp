// POSIX: the XDG data home.
#include "tests/support/data_folder_override.h"

#include <cstdlib>

namespace kt9::test {
namespace {
constexpr const char* kVariable = "XDG_DATA_HOME";
}  // namespace

DataFolderOverride::DataFolderOverride(const std::string& folder) {
  if (const char* old = std::getenv(kVariable)) old_ = old;
  ::setenv(kVariable, folder.c_str(), 1);
}

DataFolderOverride::~DataFolderOverride() {
  if (old_) {
    ::setenv(kVariable, old_->c_str(), 1);
  } else {
    ::unsetenv(kVariable);
  }
}

}  // namespace kt9::test
