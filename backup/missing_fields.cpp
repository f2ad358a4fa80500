#include "backup/missing_fields.h"

#include "backup/backup_reader.h"
#include "records/field_table.h"

namespace kt9 {

namespace {

// Looks for the elements the writer prints, the way the reader finds them:
// each value in its scope from the start, each list entry after the one
// before it.
struct PresenceWalk {
  RecordLayout layout;
  std::vector<std::string>& missing;

  void Walk(const RecordType& type, std::string_view scope, const std::string& prefix, const std::string& path) {
    for (const Field& field : type.fields) {
      if (!WrittenToFile(field, layout)) continue;
      const std::string name = prefix + std::string(field.element);
      const std::string at = path + name;
      switch (field.kind) {
        case FieldKind::Byte:
        case FieldKind::Word:
        case FieldKind::Text:
          if (!FindElement(scope, name, 0)) missing.push_back(at);
          break;
        case FieldKind::Group:
          if (const auto group = FindElement(scope, name, 0)) {
            Walk(*field.type, group->content, {}, at + ".");
          } else {
            missing.push_back(at);
          }
          break;
        case FieldKind::List:
          WalkList(field, scope, name, at);
          break;
        case FieldKind::Inline:
          Walk(*field.type, scope, name, path);
          break;
        case FieldKind::Reserved:
          break;
      }
    }
  }

  // The writer prints every entry of a list: fewer is a lack too.
  void WalkList(const Field& field, std::string_view scope, const std::string& name, const std::string& at) {
    const auto list = FindElement(scope, name, 0);
    if (!list) {
      missing.push_back(at);
      return;
    }
    std::size_t position = 0;
    for (int i = 0; i < field.count; ++i) {
      const std::string place = at + "[" + std::to_string(i) + "]";
      const auto item = FindElement(list->content, field.item, position);
      if (!item) {
        missing.push_back(place);
        position = std::string_view::npos;  // no later entry can be found either
        continue;
      }
      Walk(*field.type, item->content, {}, place + ".");
      position = item->endTag;
    }
  }
};

}  // namespace

std::optional<PatchLackingFields> FirstPatchLackingFields(std::string_view text, RecordLayout layout) {
  const std::vector<std::string_view> patches = PatchElements(text);
  for (std::size_t i = 0; i < patches.size(); ++i) {
    PatchLackingFields lacking{i, {}};
    PresenceWalk{layout, lacking.fields}.Walk(PatchRecordType(), patches[i], {}, {});
    if (!lacking.fields.empty()) return lacking;
  }
  return std::nullopt;
}

}  // namespace kt9
