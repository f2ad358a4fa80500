#include "records/field_walk.h"

namespace kt9 {

namespace {

using Visitor = std::function<void(const FieldPath&, const FieldLocation&)>;

struct Walker {
  RecordLayout layout;
  const Visitor& visit;
  FieldPath path;

  // An inline block's fields sit at the level of the enclosing element, their
  // names prefixed with the block's prefix, as the file prints them.
  void Walk(const RecordType& type, std::size_t base, const std::string& prefix) {
    for (const Field& field : type.fields) {
      if (!WrittenToFile(field, layout)) continue;
      const std::size_t offset = base + field.offset;
      const std::string name = prefix + std::string(field.element);
      switch (field.kind) {
        case FieldKind::Byte:
        case FieldKind::Word:
        case FieldKind::Text:
          path.steps.push_back({name});
          visit(path, FieldLocation{offset, field.kind, field.size});
          path.steps.pop_back();
          break;
        case FieldKind::Group:
          path.steps.push_back({name});
          Walk(*field.type, offset, {});
          path.steps.pop_back();
          break;
        case FieldKind::List:
          for (int i = 0; i < field.count; ++i) {
            path.steps.push_back({name, i});
            Walk(*field.type, offset + static_cast<std::size_t>(i) * field.type->Size(layout), {});
            path.steps.pop_back();
          }
          break;
        case FieldKind::Inline:
          Walk(*field.type, offset, name);
          break;
        case FieldKind::Reserved:
          break;
      }
    }
  }
};

}  // namespace

std::string FieldPath::Slashed() const {
  std::string text;
  for (const PathStep& step : steps) {
    if (!text.empty()) text += '/';
    text += step.name;
    if (step.index >= 0) text += '/' + std::to_string(step.index);
  }
  return text;
}

std::string FieldPath::Dotted() const {
  std::string text;
  for (const PathStep& step : steps) {
    if (!text.empty()) text += '.';
    text += step.name;
    if (step.index >= 0) text += '[' + std::to_string(step.index) + ']';
  }
  return text;
}

void ForEachFileValue(const RecordType& type, RecordLayout layout, const Visitor& visit) {
  Walker walker{layout, visit, {}};
  walker.Walk(type, 0, {});
}

std::string PrintableText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

std::string ValueText(std::span<const uint8_t> record, const FieldLocation& where) {
  switch (where.kind) {
    case FieldKind::Word:
      return std::to_string(ReadU16(record, where.offset));
    case FieldKind::Text:
      return '"' + PrintableText(ReadText(record, where.offset, where.size)) + '"';
    default:
      return std::to_string(ReadU8(record, where.offset));
  }
}

bool SameValue(std::span<const uint8_t> a, std::span<const uint8_t> b, const FieldLocation& where) {
  switch (where.kind) {
    case FieldKind::Word:
      return ReadU16(a, where.offset) == ReadU16(b, where.offset);
    case FieldKind::Text:
      return ReadText(a, where.offset, where.size) == ReadText(b, where.offset, where.size);
    default:
      return ReadU8(a, where.offset) == ReadU8(b, where.offset);
  }
}

}  // namespace kt9
