#include "records/patch_selection.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "protocol/memory_map.h"

namespace kt9 {

namespace {

std::optional<int> PatchNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kPatchSlots) return std::nullopt;
  return value;
}

}  // namespace

RestoreSelection RestoreSelection::Everything() {
  RestoreSelection selection;
  for (int slot = 0; slot < kPatchSlots; ++slot) selection.patchSlots.push_back(slot);
  return selection;
}

bool RestoreSelection::WritesEverything() const {
  return system && patchSlots.size() == static_cast<std::size_t>(kPatchSlots);
}

std::optional<std::vector<int>> ParsePatchNumbers(std::string_view text, std::string* error) {
  std::vector<bool> chosen(kPatchSlots, false);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view part = text.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    const std::optional<int> first = PatchNumber(part.substr(0, dash));
    const std::optional<int> last = dash == std::string_view::npos ? first : PatchNumber(part.substr(dash + 1));
    if (!first || !last || *first > *last) {
      if (error) {
        // Built by appending: the Windows compiler warns falsely of an
        // overlapping copy for a literal placed before a string.
        std::string text(1, '"');
        text.append(part);
        text += "\" names no patches: give numbers from 1 to 99 or ranges such as 1-10";
        *error = std::move(text);
      }
      return std::nullopt;
    }
    for (int number = *first; number <= *last; ++number) chosen[static_cast<std::size_t>(number - 1)] = true;
    start = comma + 1;
  }
  std::vector<int> slots;
  for (int slot = 0; slot < kPatchSlots; ++slot) {
    if (chosen[static_cast<std::size_t>(slot)]) slots.push_back(slot);
  }
  return slots;
}

}  // namespace kt9
