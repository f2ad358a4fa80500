// kt9 diff and kt9 show --patch/--system: looking inside backups and
// comparing them, with each other and with the pedal.
#include <gtest/gtest.h>

#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "records/layout_conversion.h"
#include "tests/cli/kt9_run.h"

namespace kt9 {
namespace {

using test::Holds;
using test::Kt9Run;
using test::RunKt9In;

const std::string kFixture = std::string(KT9_BACKUP_FIXTURES) + "/hand_edited_legacy.kt9";

// The fixture with one piece of its text replaced.
std::string EditedFixture(const test::TempDir& dir, const std::string& name, const std::string& from,
                          const std::string& to) {
  std::string text = *ReadWholeFile(kFixture);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  EXPECT_TRUE(WriteFileAtomically(dir.File(name), text));
  return dir.File(name);
}

TEST(ShowCommand, PrintsEveryValueOfOneRecord) {
  test::TempDir dir;
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> out;
    std::string err;
  };
  const Case cases[] = {
      {"--system", 0, {"sysconfig_id 1000\n", "backlight 44\n", "sys_gk_vol.target_min "}, ""},
      {"--patch 2", 0, {"patch_name \"Ambient Pad 2\"\n", "MOD_VEC[1].enable "}, ""},
      {"--patch 3", 1, {}, "holds 2 patches; there is no patch 3"},
      {"--patch 0", 2, {}, "--patch"},
      {"--patch 1 --system", 2, {}, "excludes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Kt9Run run = RunKt9In(dir, "show '" + kFixture + "' " + c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& part : c.out) EXPECT_TRUE(Holds(run.out, part)) << part << "\n" << run.out;
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(Holds(run.err, c.err)) << run.err;
  }
  // Extended-only values appear for extended files alone.
  EXPECT_FALSE(Holds(RunKt9In(dir, "show '" + kFixture + "' --system").out, "GK_SET_VEC["));
}

TEST(DiffCommand, ListsDifferencesAndExitsAsDiffDoes) {
  test::TempDir dir;
  const std::string brighter = EditedFixture(dir, "brighter.kt9", "<backlight>300", "<backlight>45");
  const std::string renamed = EditedFixture(dir, "renamed.kt9", "Lead 1", "Lead 2");
  // The fixture in the other layout (convert refuses it: it holds 2 patches).
  BackupContents extended = *ReadBackupText(*ReadWholeFile(kFixture));
  ConvertContents(extended, RecordLayout::Extended);
  std::string extendedText;
  WriteBackupText(RecordLayout::Extended, extended.system, extended.patches, extendedText);
  ASSERT_TRUE(WriteFileAtomically(dir.File("ext.kt9"), extendedText));
  struct Case {
    std::string args;
    int status;
    std::string out;  // all of standard output
    std::string err;  // a part of standard error
  };
  const Case cases[] = {
      {"'" + kFixture + "' '" + kFixture + "'", 0, "", ""},
      {"'" + kFixture + "' " + brighter, 1, "system: backlight 44 -> 45\n", ""},
      {"'" + kFixture + "' " + renamed, 1, "patch 1 \"Lead 1\": patch_name \"Lead 1\" -> \"Lead 2\"\n", ""},
      // The second file is brought into the first one's layout first.
      {"'" + kFixture + "' ext.kt9", 1, "patch 2 \"Ambient Pad 2\": patch_id 0 -> 1000\n", "compared after converting"},
      {"'" + kFixture + "' missing.kt9", 2, "", "missing.kt9"},
      {"'" + kFixture + "'", 2, "", "compares two backup files"},
      {"'" + kFixture + "' " + brighter + " --pedal", 2, "", "excludes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Kt9Run run = RunKt9In(dir, "diff " + c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_TRUE(Holds(run.err, c.err)) << run.err;
  }
}

TEST(DiffCommand, ComparesAFileWithThePedal) {
  test::TempDir dir;
  test::SimProcess sim;
  ASSERT_TRUE(sim.Started());
  const std::string port = "--port " + sim.Port();
  ASSERT_EQ(RunKt9In(dir, "-q backup now.kt9 " + port).status, 0);

  const Kt9Run same = RunKt9In(dir, "diff now.kt9 --pedal " + port);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");

  std::string text = *ReadWholeFile(dir.File("now.kt9"));
  const std::size_t name = text.find("<patch_name>", text.find("<PATCH>"));
  ASSERT_NE(name, std::string::npos);
  text.insert(name + 12, "X");
  ASSERT_TRUE(WriteFileAtomically(dir.File("edited.kt9"), text));
  const Kt9Run edited = RunKt9In(dir, "-q diff edited.kt9 --pedal " + port);
  EXPECT_EQ(edited.status, 1) << edited.err;
  EXPECT_TRUE(edited.out.starts_with("patch 1 \"X")) << edited.out;
  EXPECT_EQ(std::count(edited.out.begin(), edited.out.end(), '\n'), 1);

  EXPECT_EQ(RunKt9In(dir, "diff now.kt9 --pedal --port /dev/kt9-none").status, 3);
}

}  // namespace
}  // namespace kt9
