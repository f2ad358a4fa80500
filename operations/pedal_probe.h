// A short look at the pedal for a front end that keeps it in view: which port
// it is on, and whether it answers in normal mode (with its firmware version
// word) or in programming mode. One version read, asked again once when lost,
// then one bootloader query: a second or so at most, and nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/link_options.h"

namespace kt9 {

struct PedalProbe {
  enum class State {
    NoPort,           // no port of the pedal, or one that cannot be opened (see hint)
    NoAnswer,         // the port opens, nothing answers on it
    NormalMode,       // answers with its version word
    ProgrammingMode,  // its bootloader answers
  };
  State state = State::NoPort;
  std::string port;                // the port opened (empty for NoPort)
  std::string hint;                // NoPort: the link's reason, in words for the user
  std::optional<uint16_t> version; // NormalMode
};

PedalProbe ProbePedal(const LinkOptions& link);

}  // namespace kt9
