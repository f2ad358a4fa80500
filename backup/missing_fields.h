// Whether every patch of a backup file holds every field a backup writes.
//
// The reader lets a missing element read as 0, as hand-edited files were
// always read. But every backup, of this program and of the pedal's first
// programs, writes every field of every patch, so a patch that lacks some
// was not made by a backup: most often a name edited to hold "</PATCH>",
// which ends the patch element early. Restored, the rest of that patch
// would become zeros, and the read-back, which compares with what was read
// from the file, would call it verified.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace kt9 {

struct PatchLackingFields {
  std::size_t patch = 0;            // its place in the file, from 0
  std::vector<std::string> fields;  // what it lacks, in file order, as "MOD_VEC[1].depth"
};

// The first PATCH element of the patch list that lacks an element the writer
// prints for a file of `layout`: a value, a group, a list or one of its
// entries (a missing group or list is named once, not field by field).
// Nothing when every patch is whole.
std::optional<PatchLackingFields> FirstPatchLackingFields(std::string_view text, RecordLayout layout);

}  // namespace kt9
