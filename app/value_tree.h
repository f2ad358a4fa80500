// Every value of one record by field path, as `kt9 show --patch` lists them,
// in a tree: values whose path starts with the same element (a group, a
// list item) under one node named by it. Compared with a second record, a
// second column shows its values and the rows that differ are highlighted.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "records/field_table.h"
#include "records/records.h"

class QTreeWidget;

namespace kt9 {

struct ShownRecord {
  const Record* record = nullptr;
  QString heading;  // the column's source: "mine.kt9 (2024-05-01 12:00)" or "KT-9 now"
};

// Fills `tree` with the values of `first` (and `second`, when given, in the
// same layout). `differingOnly` leaves out the values that are the same.
// Returns how many values differ.
int FillValueTree(QTreeWidget& tree, const RecordType& type, RecordLayout layout, const ShownRecord& first,
                  const std::optional<ShownRecord>& second, bool differingOnly);

// The background of a value that differs.
QColor DifferenceColour();

}  // namespace kt9
