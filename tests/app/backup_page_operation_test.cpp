// The Backup/Restore page's two buttons running the real operations against
// kt9-sim, with scripted answers in place of the modal boxes and prompts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/prompts.h"
#include "app/backup_page.h"
#include "operations/backup_operation.h"
#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "records/layout_conversion.h"
#include "common/operation_ui.h"
#include "tests/app/find_widgets.h"
#include "tests/backup/pedal_image.h"
#include "tests/support/data_folder_override.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::PedalImage;

class PagePrompts : public Prompts {
 public:
  std::vector<std::string> messages;
  std::optional<std::string> savePath, openPath;
  std::function<void()> duringSave;

  void Message(QWidget*, const std::string& text) override { messages.push_back(text); }
  bool Question(QWidget*, const std::string&) override { return false; }
  std::optional<std::string> SavePath(QWidget*, const std::string&) override {
    if (duringSave) duringSave();
    return savePath;
  }
  std::optional<std::string> OpenPath(QWidget*, const std::string& initialPath) override {
    openPrompts.push_back(initialPath);
    return openPath;
  }
  std::vector<std::string> openPrompts;  // the path each open prompt proposed
};

using test::Button;

// kt9-assistant FILE: the page names the file and the restore's prompt
// proposes it.
TEST(BackupPageOperations, AFileGivenAtStartIsReadyToRestore) {
  std::string lastBackupPath;
  CBackupPage page(lastBackupPath, LinkOptions{});
  auto prompts = std::make_shared<PagePrompts>();
  page.SetPrompts(prompts);
  const auto askOnly = [](OperationUi& ui, const LinkOptions&, std::string&) { return ui.AskOpenPath().has_value(); };
  page.SetOperations(askOnly, askOnly);
  page.SetRestoreFile("/somewhere/mine.kt9");
  bool named = false;
  for (const QLabel* label : page.findChildren<QLabel*>()) named |= label->text().contains("mine.kt9");
  EXPECT_TRUE(named);
  page.OnRestore();
  EXPECT_EQ(prompts->openPrompts, std::vector<std::string>{"/somewhere/mine.kt9"});
}

TEST(BackupPageOperations, BackupAndRestoreFromTheButtons) {
  test::TempDir dir;
  const PedalImage image = PedalImage::Random(0x0105, 71);
  image.Save(dir.File("pedal.bin"));
  test::SimProcess sim({"--memory", dir.File("pedal.bin")});
  ASSERT_TRUE(sim.Started());
  std::string lastBackupPath;
  CBackupPage page(lastBackupPath, test::FastLinkOptions(sim.Port()));
  auto prompts = std::make_shared<PagePrompts>();
  page.SetPrompts(prompts);
  page.show();

  // The progress window stays up, with the page disabled, while the save
  // prompt asks.
  prompts->savePath = dir.File("page.kt9");
  QString statusDuringSave;
  bool pageEnabledDuringSave = true;
  prompts->duringSave = [&] {
    if (auto* status = page.findChild<QLabel*>("status")) statusDuringSave = status->text();
    pageEnabledDuringSave = page.isEnabled();
  };
  QTest::mouseClick(Button(page, "Backup..."), Qt::LeftButton);
  std::string expected;
  WriteBackupText(RecordLayout::Extended, image.System(RecordLayout::Extended),
                  image.CleanPatches(RecordLayout::Extended), expected);
  EXPECT_TRUE(ReadWholeFile(dir.File("page.kt9")) == expected);
  EXPECT_EQ(prompts->messages, std::vector<std::string>{"Saved the system settings and 99 patches (extended layout) "
                                                        "to " + dir.File("page.kt9")});
  prompts->messages.clear();
  EXPECT_EQ(statusDuringSave, "Reading PATCH data");
  EXPECT_FALSE(pageEnabledDuringSave);
  EXPECT_TRUE(page.isEnabled());
  EXPECT_EQ(page.findChild<QDialog*>(), nullptr);
  EXPECT_EQ(lastBackupPath, dir.File("page.kt9"));

  // The save prompt closed after the whole read: nothing kept, and said so.
  prompts->savePath.reset();
  prompts->duringSave = {};
  QTest::mouseClick(Button(page, "Backup..."), Qt::LeftButton);
  EXPECT_EQ(prompts->messages, std::vector<std::string>{kBackupNotSaved});
  prompts->messages.clear();

  // A legacy file into this extended pedal; the safety backup goes to the
  // test's own data folder.
  const test::DataFolderOverride dataFolder(dir.File("data"));
  PedalImage legacy = PedalImage::Random(0x0104, 72);
  std::vector<Record> patches = legacy.CleanPatches(RecordLayout::Legacy);
  std::string text;
  WriteBackupText(RecordLayout::Legacy, legacy.System(RecordLayout::Legacy), patches, text);
  ASSERT_TRUE(WriteFileAtomically(dir.File("legacy.kt9"), text));
  prompts->openPath = dir.File("legacy.kt9");
  QTest::mouseClick(Button(page, "Restore..."), Qt::LeftButton);
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_TRUE(prompts->messages[0].starts_with("Completed: All data written ok!\r\n")) << prompts->messages[0];
  EXPECT_EQ(lastBackupPath, dir.File("legacy.kt9"));
  EXPECT_TRUE(page.isEnabled());
  EXPECT_EQ(page.findChild<QDialog*>(), nullptr);

  // The same file again writes nothing, unless the check box asks for
  // every record.
  const auto restored = [&] {
    prompts->messages.clear();
    QTest::mouseClick(Button(page, "Restore..."), Qt::LeftButton);
    return prompts->messages.size() == 1 ? prompts->messages[0].substr(0, prompts->messages[0].find("\r\nWhat")) : "";
  };
  EXPECT_EQ(restored(), "Completed: All data written ok!\r\nNothing was written: the system settings and the 99 "
                        "patches already matched the file.");
  auto* writeEvery = page.findChild<QCheckBox*>();
  ASSERT_NE(writeEvery, nullptr);
  EXPECT_FALSE(writeEvery->isChecked());
  QTest::mouseClick(writeEvery, Qt::LeftButton);
  EXPECT_EQ(restored(), "Completed: All data written ok!\r\nThe system settings and 99 patches were written and "
                        "verified.");

  sim.Stop();
  PedalImage after;
  after.bytes = test::ReadFileBytes(dir.File("pedal.bin"));
  const BackupContents converted = *ReadBackupText(text);
  PedalImage want = image;
  want.Put(kSystemAddress, SystemToExtended(converted.system));
  const std::vector<Record> extended = PatchListToExtended(converted.patches);
  for (int slot = 0; slot < kPatchSlots; ++slot) want.Put(*PatchAddress(slot), extended[slot]);
  EXPECT_TRUE(after.bytes == want.bytes);
}

}  // namespace
}  // namespace kt9
