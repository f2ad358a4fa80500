#include "link/link_options.h"

#include <cstdlib>
#include <cstring>

namespace kt9 {

LinkOptions LinkOptions::FromEnvironment() {
  LinkOptions options;
  if (const char* port = std::getenv("KT9_PORT"); port != nullptr) options.port = port;
  if (const char* trace = std::getenv("KT9_TRACE"); trace != nullptr) options.trace = std::strcmp(trace, "1") == 0;
  return options;
}

std::chrono::milliseconds FirstByteWait(const LinkOptions& options, std::size_t) { return options.timeouts.reply; }

}  // namespace kt9
