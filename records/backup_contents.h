// The model of a whole backup: the layout and records of a backup file, of
// the pedal, or of a conversion between the two. The file reader makes one,
// the writer, the conversion and the comparisons take one.
#pragma once

#include <vector>

#include "records/records.h"

namespace kt9 {

struct BackupContents {
  RecordLayout layout;
  Record system;
  std::vector<Record> patches;  // as many as the file holds (up to the reader's limit), possibly more than 99
};

}  // namespace kt9
