#include "app/value_tree.h"

#include "app/qt_text.h"

#include <QBrush>
#include <QColor>
#include <QTreeWidget>

#include "records/field_walk.h"

namespace kt9 {

namespace {

// The rest of a path below its first element, as the tree shows it under
// that element's node.
QString Below(const FieldPath& path) {
  FieldPath rest;
  rest.steps.assign(path.steps.begin() + 1, path.steps.end());
  return FromUtf8(rest.Dotted());
}

}  // namespace

QColor DifferenceColour() { return QColor(255, 214, 153); }

int FillValueTree(QTreeWidget& tree, const RecordType& type, RecordLayout layout, const ShownRecord& first,
                  const std::optional<ShownRecord>& second, bool differingOnly) {
  tree.clear();
  QStringList headings{QStringLiteral("Field"), first.heading};
  if (second) headings << second->heading;
  tree.setColumnCount(static_cast<int>(headings.size()));
  tree.setHeaderLabels(headings);
  int differing = 0;
  QTreeWidgetItem* group = nullptr;
  QString groupName;
  const QBrush highlight(DifferenceColour());
  ForEachFileValue(type, layout, [&](const FieldPath& path, const FieldLocation& where) {
    const bool same = !second || SameValue(*first.record, *second->record, where);
    if (!same) ++differing;
    if (differingOnly && same) return;
    QTreeWidgetItem* item = nullptr;
    if (path.steps.size() == 1) {
      item = new QTreeWidgetItem(&tree);
      item->setText(0, FromUtf8(path.Dotted()));
      group = nullptr;
    } else {
      FieldPath head;
      head.steps.push_back(path.steps.front());
      const QString name = FromUtf8(head.Dotted());
      if (group == nullptr || name != groupName) {
        group = new QTreeWidgetItem(&tree);
        group->setText(0, name);
        groupName = name;
      }
      item = new QTreeWidgetItem(group);
      item->setText(0, Below(path));
    }
    item->setData(0, Qt::UserRole, FromUtf8(path.Dotted()));
    item->setText(1, FromUtf8(ValueText(*first.record, where)));
    if (second) item->setText(2, FromUtf8(ValueText(*second->record, where)));
    if (!same) {
      for (int column = 0; column < tree.columnCount(); ++column) item->setBackground(column, highlight);
      if (QTreeWidgetItem* parent = item->parent()) parent->setBackground(0, highlight);
    }
  });
  // Groups stay closed unless they hold a difference to show.
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tree.topLevelItem(i);
    top->setExpanded(differingOnly || top->background(0) == highlight);
  }
  return differing;
}

}  // namespace kt9
