// A patch that lacks fields every backup writes is found, with what it
// lacks; the files a backup writes, in both layouts, lack nothing.
#include "backup/missing_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_writer.h"
#include "records/field_table.h"
#include "record_samples.h"

namespace kt9 {
namespace {

constexpr auto L = RecordLayout::Legacy;
constexpr auto X = RecordLayout::Extended;

std::string BackupText(RecordLayout layout, const std::string& fifthName = "Patch 5") {
  Record system = MakeSystemRecord(layout);
  WriteU16(system, 0, LayoutMarker(layout));
  std::vector<Record> patches;
  for (uint32_t i = 0; i < 99; ++i) patches.push_back(test::RandomRecord(PatchRecordSize(layout), i));
  for (Record& patch : patches) test::SetText(PatchRecordType(), layout, patch, "patch_name", "Patch");
  test::SetText(PatchRecordType(), layout, patches[4], "patch_name", fifthName);
  std::string text;
  WriteBackupText(layout, system, patches, text);
  return text;
}

// `text` with the first `cut` after the start of patch n (from 1) taken out.
std::string WithoutInPatch(std::string text, int n, const std::string& cut) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = text.find("<PATCH>", at + 1);
  return text.erase(text.find(cut, at), cut.size());
}

TEST(MissingFields, APatchThatLacksWhatEveryBackupHoldsIsNamed) {
  const std::string whole = BackupText(X);
  const struct {
    const char* what;
    std::string text;
    RecordLayout layout;
    std::size_t patch;                // from 0; 99: nothing lacking
    std::vector<std::string> starts;  // the first of what it lacks
    std::size_t lacking;              // how many things it lacks
  } cases[] = {
      {"an extended backup", whole, X, 99, {}, 0},
      {"a legacy backup (no input selections in its patches)", BackupText(L), L, 99, {}, 0},
      // The name ends the PATCH element: everything after patch_id is
      // outside it, and a group or list that is missing counts once.
      {"a name holding </PATCH>", BackupText(X, "AB</PATCH>CD"), X, 4,
       {"patch_name", "patch_bpm_local", "patch_bpm", "patch_depth", "patch_fxtarget", "sust", "MOD_VEC"}, 18},
      {"a list short of an entry", WithoutInPatch(whole, 2, "<mod>"), X, 1, {"MOD_VEC[1]"}, 1},
      {"a value deep inside a list", WithoutInPatch(whole, 3, "<BPMderiv>"), X, 2, {"MOD_VEC[0].BPMderiv"}, 1},
      {"an input selection of an extended patch", WithoutInPatch(whole, 99, "<pat_inp_set2>"), X, 98,
       {"pat_inp_set2"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lacking = FirstPatchLackingFields(c.text, c.layout);
    ASSERT_EQ(lacking.has_value(), c.patch != 99);
    if (!lacking) continue;
    EXPECT_EQ(lacking->patch, c.patch);
    ASSERT_GE(lacking->fields.size(), c.starts.size());
    EXPECT_EQ(std::vector<std::string>(lacking->fields.begin(), lacking->fields.begin() + c.starts.size()), c.starts);
    EXPECT_EQ(lacking->fields.size(), c.lacking);
  }
}

}  // namespace
}  // namespace kt9
