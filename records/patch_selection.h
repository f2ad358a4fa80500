// Which records a restore writes: by default the system settings and all 99
// patches; a selective restore names patches as the pedal shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt9 {

struct RestoreSelection {
  bool system = true;
  std::vector<int> patchSlots;  // 0 to 98, ascending, each once

  // The system settings and every patch slot.
  static RestoreSelection Everything();
  bool WritesEverything() const;
};

// "1-10,17": patch numbers as the pedal shows them (1 to 99), single numbers
// and ranges separated by commas, in any order and overlapping; the slots
// they name (0 to 98), ascending, each once. Nothing, with `error` saying
// which part is wrong, for anything else.
std::optional<std::vector<int>> ParsePatchNumbers(std::string_view text, std::string* error = nullptr);

}  // namespace kt9
