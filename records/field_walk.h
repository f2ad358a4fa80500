// A walk over every value a backup file holds for a record: each Byte, Word
// and Text field of the field table, reached through groups, lists and
// inline blocks, with the path that names it. Showing a record, comparing two
// and finding a value by path all walk the table through here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "records/field_table.h"

namespace kt9 {

// One level of a value's path: an element name, with the item number when
// the element is a list.
struct PathStep {
  std::string name;
  int index = -1;  // -1: not a list place
};

struct FieldPath {
  std::vector<PathStep> steps;

  // "GK_SET_VEC/2/RespMode": the form LocateField takes.
  std::string Slashed() const;
  // "GK_SET_VEC[2].RespMode": the form shown to the user.
  std::string Dotted() const;
};

// Calls `visit` for every value the file holds for a record of `layout`, in
// the file's order, with its path and where it lies in the record.
void ForEachFileValue(const RecordType& type, RecordLayout layout,
                      const std::function<void(const FieldPath&, const FieldLocation&)>& visit);

// A name as a terminal may show it: bytes that would drive the terminal
// (control bytes) become '?'.
std::string PrintableText(std::string_view text);

// A value's text as the user reads it: a number in decimal, a name in double
// quotes with bytes that would drive a terminal shown as '?'.
std::string ValueText(std::span<const uint8_t> record, const FieldLocation& where);

// Whether the value at `where` is the same in both records, as the file
// would hold it (a name up to its terminating zero).
bool SameValue(std::span<const uint8_t> a, std::span<const uint8_t> b, const FieldLocation& where);

}  // namespace kt9
