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

LinkOptions LinkOptions::Classic() const {
  using std::chrono::milliseconds;
  LinkOptions options = *this;
  options.classic = true;
  options.pacing.afterRequest = milliseconds(50);
  options.pacing.betweenBusyPolls = milliseconds(100);
  options.pacing.betweenEmptyAcks = milliseconds(50);
  return options;
}

std::chrono::milliseconds FirstByteWait(const LinkOptions& options, std::size_t count) {
  if (!options.classic) return options.timeouts.reply;
  return options.timeouts.perByte * static_cast<long>(count) + options.timeouts.constant;
}

}  // namespace kt9
