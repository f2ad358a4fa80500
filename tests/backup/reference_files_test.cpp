// The committed reference files, one per layout: the writer must reproduce
// them byte for byte, so any change to the file format shows up in review as
// a change to these files, and the reader must give back the records they
// were written from.
//
// After a deliberate format change, rewrite them with
//   KT9_WRITE_REFERENCE_FILES=1 build/bin/kt9-backup-file-tests --gtest_filter='ReferenceFiles.*'
// and commit the new files with the change.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "records/field_table.h"
#include "record_samples.h"

namespace kt9 {
namespace {

using test::SetNumber;
using test::SetText;

// Every byte gets a value of its own, so a field that moves or changes its
// width changes the text; the names are set to readable texts that reach the
// edges of their fields.
Record Patterned(std::size_t size, uint8_t seed) {
  Record record(size);
  for (std::size_t i = 0; i < size; ++i) record[i] = static_cast<uint8_t>(i * 31 + seed);
  return record;
}

struct ReferenceRecords {
  Record system;
  std::vector<Record> patches;
};

ReferenceRecords MakeReferenceRecords(RecordLayout layout) {
  const RecordType& sys = SystemRecordType();
  const RecordType& pat = PatchRecordType();
  ReferenceRecords r{Patterned(SystemRecordSize(layout), 1), {}};
  SetNumber(sys, layout, r.system, "sysconfig_id", LayoutMarker(layout));
  SetNumber(sys, layout, r.system, "backlight", 255);
  if (layout == RecordLayout::Extended) {
    SetText(sys, layout, r.system, "GK_SET_VEC/0/name", "Eighteen chars set");  // fills the field, no zero
    SetText(sys, layout, r.system, "GK_SET_VEC/1/name", "");
    for (int i = 2; i < 10; ++i) {
      SetText(sys, layout, r.system, "GK_SET_VEC/" + std::to_string(i) + "/name", "Set " + std::to_string(i));
    }
  }
  const char* names[] = {"Seventeen chars!!", "<Solo=2> & more"};  // full field; written raw
  for (uint8_t i = 0; i < 2; ++i) {
    Record patch = Patterned(PatchRecordSize(layout), static_cast<uint8_t>(100 + i));
    SetNumber(pat, layout, patch, "patch_id", LayoutMarker(layout));
    SetNumber(pat, layout, patch, "patch_bpm", 65535);
    SetText(pat, layout, patch, "patch_name", names[i]);
    r.patches.push_back(patch);
  }
  return r;
}

std::string ReferencePath(RecordLayout layout) {
  return std::string(KT9_BACKUP_FIXTURES) + "/reference_" + LayoutName(layout) + ".kt9";
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first line where the two texts part, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0, line = 1;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') ++line;
    ++at;
  }
  const std::size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  auto LineAt = [from](const std::string& text) { return text.substr(from, text.find('\n', from) - from); };
  return "line " + std::to_string(line) + ": file has [" + LineAt(expected) + "], writer gives [" + LineAt(actual) +
         "]";
}

TEST(ReferenceFiles, WriterReproducesThemAndReaderReadsThemBack) {
  for (RecordLayout layout : {RecordLayout::Legacy, RecordLayout::Extended}) {
    SCOPED_TRACE(LayoutName(layout));
    const ReferenceRecords records = MakeReferenceRecords(layout);
    std::string written;
    WriteBackupText(layout, records.system, records.patches, written);
    const std::string path = ReferencePath(layout);
    if (std::getenv("KT9_WRITE_REFERENCE_FILES") != nullptr) {
      std::ofstream(path, std::ios::binary) << written;
      continue;
    }
    const std::string file = ReadWhole(path);
    ASSERT_FALSE(file.empty()) << path << " is missing";
    EXPECT_TRUE(file == written) << path << ", " << FirstDifference(file, written);

    const auto contents = ReadBackupText(file);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->layout, layout);
    EXPECT_EQ(contents->system, test::FileView(SystemRecordType(), layout, records.system));
    ASSERT_EQ(contents->patches.size(), records.patches.size());
    for (std::size_t i = 0; i < records.patches.size(); ++i) {
      EXPECT_EQ(contents->patches[i], test::FileView(PatchRecordType(), layout, records.patches[i])) << "patch " << i;
    }
  }
}

}  // namespace
}  // namespace kt9
