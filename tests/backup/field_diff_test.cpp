// The walk over every value a file holds, the value-by-value comparison of
// two backups built on it, and the default backup name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backup/backup_name.h"
#include "records/field_diff.h"
#include "records/field_walk.h"
#include "record_samples.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::SetNumber;
using test::SetText;

TEST(FieldWalk, NamesEveryValueWhereLocateFieldFindsIt) {
  for (const RecordType* type : {&SystemRecordType(), &PatchRecordType()}) {
    for (RecordLayout layout : {RecordLayout::Legacy, RecordLayout::Extended}) {
      std::size_t values = 0;
      ForEachFileValue(*type, layout, [&](const FieldPath& path, const FieldLocation& where) {
        ++values;
        const auto located = LocateField(*type, layout, path.Slashed());
        ASSERT_TRUE(located) << path.Slashed();
        EXPECT_EQ(located->offset, where.offset) << path.Slashed();
        EXPECT_EQ(located->kind, where.kind) << path.Slashed();
        EXPECT_LE(where.offset + where.size, type->Size(layout)) << path.Slashed();
      });
      EXPECT_GT(values, 20u) << type->name;
    }
  }
  std::vector<std::string> dotted;
  ForEachFileValue(SystemRecordType(), RecordLayout::Extended, [&](const FieldPath& path, const FieldLocation&) {
    dotted.push_back(path.Dotted());
  });
  for (const char* path : {"bMainMode", "GK_SET_VEC[2].RespMode", "GK_SET_VEC[9].name", "sys_gk_vol.target_min",
                           "CTRLJACK_VEC[1].exp_range_max"}) {
    EXPECT_NE(std::find(dotted.begin(), dotted.end(), path), dotted.end()) << path;
  }
}

TEST(FieldDiff, ListsEachDifferenceByPatchAndPath) {
  const RecordLayout X = RecordLayout::Extended;
  BackupContents first{X, MakeSystemRecord(X), {}};
  for (int slot = 0; slot < 12; ++slot) {
    first.patches.push_back(MakePatchRecord(X));
    SetText(PatchRecordType(), X, first.patches.back(), "patch_name", "P" + std::to_string(slot + 1));
  }
  SetText(PatchRecordType(), X, first.patches[11], "patch_name", "Lead");
  BackupContents second = first;

  SetNumber(SystemRecordType(), X, second.system, "bMainMode", 1);
  SetNumber(SystemRecordType(), X, second.system, "GK_SET_VEC/2/RespMode", 5);
  SetNumber(PatchRecordType(), X, second.patches[11], "MOD_VEC/1/target", 300 % 256);
  SetText(PatchRecordType(), X, second.patches[1], "patch_name", "Solo\x1B");
  // Bytes no file holds do not count: after a name's end, reserved bytes.
  second.patches[0][kPatchNameOffset + 5] = 'x';
  second.patches.push_back(MakePatchRecord(X));
  SetText(PatchRecordType(), X, second.patches.back(), "patch_name", "New");

  const BackupDiff diff = DiffBackups(first, second);
  EXPECT_FALSE(diff.Equal());
  EXPECT_EQ(diff.Lines(), (std::vector<std::string>{
                              "system: bMainMode 0 -> 1",
                              "system: GK_SET_VEC[2].RespMode 0 -> 5",
                              "patch 2 \"P2\": patch_name \"P2\" -> \"Solo?\"",
                              "patch 12 \"Lead\": MOD_VEC[1].target 0 -> 44",
                              "patch 13 \"New\": only in the second",
                          }));
  EXPECT_TRUE(DiffBackups(first, first).Equal());
  EXPECT_EQ(DiffBackups(second, first).Lines().back(), "patch 13 \"New\": only in the first");
}

TEST(BackupName, DatesTheFileAndNeverReplacesAnEarlierOne) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 7;
  when.tm_hour = 9;
  when.tm_min = 5;
  EXPECT_EQ(DefaultBackupName(when), "KT-9 backup 2026-03-07 0905.kt9");

  test::TempDir dir;
  const std::string first = UnusedDefaultBackupPath(dir.Path());
  EXPECT_EQ(std::filesystem::path(first).parent_path(), dir.Path());
  std::ofstream(first) << "x";
  const std::string second = UnusedDefaultBackupPath(dir.Path());
  // Unless the minute turned in between, the second gets a number.
  if (std::filesystem::path(second).filename().string().substr(0, 27) ==
      std::filesystem::path(first).filename().string().substr(0, 27)) {
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + " (2).kt9");
  }
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
}  // namespace kt9
