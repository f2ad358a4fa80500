// Walks of the field table that look values up by path and compare records
// field by field as the backup file sees them.
#include <charconv>

#include "records/field_table.h"
#include "records/field_walk.h"

namespace kt9 {

namespace {

// The name a field goes by in the file: an inline block's prefix, then its own.
bool NameIs(std::string_view candidate, std::string_view prefix, std::string_view element) {
  return candidate.size() == prefix.size() + element.size() && candidate.starts_with(prefix) &&
         candidate.substr(prefix.size()) == element;
}

std::string_view NextSegment(std::string_view& path) {
  const std::size_t slash = path.find('/');
  const std::string_view segment = path.substr(0, slash);
  path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  return segment;
}

std::optional<std::size_t> ParseIndex(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<FieldLocation> Locate(const RecordType& type, RecordLayout layout, std::size_t base,
                                    std::string_view path, const std::string& prefix) {
  std::string_view rest = path;
  const std::string_view segment = NextSegment(rest);
  for (const Field& field : type.fields) {
    if (!ReadFromFile(field, layout)) continue;
    const std::size_t offset = base + field.offset;
    if (field.kind == FieldKind::Inline) {
      if (auto found = Locate(*field.type, layout, offset, path, prefix + std::string(field.element))) return found;
      continue;
    }
    if (!NameIs(segment, prefix, field.element)) continue;
    switch (field.kind) {
      case FieldKind::Byte:
      case FieldKind::Word:
      case FieldKind::Text:
        if (!rest.empty()) return std::nullopt;
        return FieldLocation{offset, field.kind, field.size};
      case FieldKind::Group:
        if (rest.empty()) return FieldLocation{offset, FieldKind::Group, field.type->Size(layout)};
        return Locate(*field.type, layout, offset, rest, {});
      case FieldKind::List: {
        if (rest.empty()) return FieldLocation{offset, FieldKind::List, FieldSize(field, layout)};
        const auto index = ParseIndex(NextSegment(rest));
        if (!index || *index >= field.count) return std::nullopt;
        const std::size_t item = offset + *index * field.type->Size(layout);
        if (rest.empty()) return FieldLocation{item, FieldKind::Group, field.type->Size(layout)};
        return Locate(*field.type, layout, item, rest, {});
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FieldLocation> LocateField(const RecordType& type, RecordLayout layout, std::string_view path) {
  return Locate(type, layout, 0, path, {});
}

std::vector<std::string> FileFieldDifferences(const RecordType& type, RecordLayout layout,
                                              std::span<const uint8_t> a, std::span<const uint8_t> b) {
  std::vector<std::string> differences;
  ForEachFileValue(type, layout, [&](const FieldPath& path, const FieldLocation& where) {
    if (!SameValue(a, b, where)) differences.push_back(path.Slashed());
  });
  return differences;
}

bool SameFileFields(const RecordType& type, RecordLayout layout, std::span<const uint8_t> a,
                    std::span<const uint8_t> b) {
  return FileFieldDifferences(type, layout, a, b).empty();
}

}  // namespace kt9
