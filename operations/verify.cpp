#include "operations/verify.h"

#include <cstdio>

#include "protocol/pedal_mode.h"

namespace kt9 {

VerifyResult RunVerify(ByteStream& link) {
  const std::optional<BootVersion> version = QueryBootVersion(link);
  if (!version) return {AnswersInNormalMode(link) ? FoundMode::kNormal : FoundMode::kSilent, {}};
  // A pedal started normally answers the version query too, with 0.0 for
  // the bootloader.
  return {version->InProgrammingMode() ? FoundMode::kProgramming : FoundMode::kNotProgramming, *version};
}

std::string VerifyStatusText(const VerifyResult& result) {
  switch (result.mode) {
    case FoundMode::kProgramming: {
      const BootVersion& v = result.versions;
      char text[64];
      std::snprintf(text, sizeof text, "OK - BL V%d.%d, FW V%d.%d", v.bootloaderMajor, v.bootloaderMinor,
                    v.firmwareMajor, v.firmwareMinor);
      return text;
    }
    case FoundMode::kNotProgramming:
    case FoundMode::kNormal:
      return kNotInProgrammingMode;
    case FoundMode::kSilent:
      break;
  }
  return kNoResponse;
}

}  // namespace kt9
