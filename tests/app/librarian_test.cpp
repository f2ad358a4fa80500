// The window as the owner's librarian, against kt9-sim: the Patches page
// opens and compares backups, restores with a plan, undoes a restore and
// follows a patch through the backups; the pedal panel names the pedal; the
// progress window's Cancel stops a backup.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <set>
#include <utility>

#include "app/backup_page.h"
#include "app/patches_page.h"
#include "app/pedal_panel.h"
#include "app/prompts.h"
#include "app/restore_plan_dlg.h"
#include "backup/backup_writer.h"
#include "backup/file_io.h"
#include "backup/safety_store.h"
#include "tests/app/find_widgets.h"
#include "tests/app/shot.h"
#include "tests/backup/pedal_image.h"
#include "tests/support/data_folder_override.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::Button;
using test::PedalImage;
using test::Shot;
constexpr RecordLayout kExtended = RecordLayout::Extended;

class LibrarianPrompts : public Prompts {
 public:
  std::vector<std::string> messages;
  std::optional<std::string> openPath, savePath;
  std::set<int> untick;                 // slots the owner unticks in the plan
  std::optional<RestorePlan> planShown; // the plan as proposed
  std::vector<std::string> result;
  // Names for pictures of the next plan and the next result box (see shot.h).
  QString planShot, resultShot;

  void Message(QWidget*, const std::string& text) override { messages.push_back(text); }
  bool Question(QWidget*, const std::string&) override { return false; }
  std::optional<std::string> SavePath(QWidget*, const std::string&) override { return savePath; }
  std::optional<std::string> OpenPath(QWidget*, const std::string&) override { return openPath; }
  // Ticks as the owner does, on the plan's own window.
  bool ChooseRecords(QWidget* parent, RestorePlan& plan) override {
    planShown = plan;
    RestorePlanDlg dialog(plan, parent);
    for (const int slot : untick) dialog.SetTicked(slot, false);
    if (!planShot.isEmpty()) Shot(dialog, std::exchange(planShot, {}));
    plan = dialog.Plan();
    return true;
  }
  // The real box is shown only for its picture, and closed at once.
  void RestoreResult(QWidget* parent, const std::vector<std::string>& lines) override {
    result = lines;
    if (resultShot.isEmpty() || !test::ShotsWanted()) return;
    test::ShootNextModal(std::exchange(resultShot, {}));
    DialogPrompts().RestoreResult(parent, lines);
  }
};

std::string BackupText(const PedalImage& image) {
  std::string text;
  WriteBackupText(kExtended, image.System(kExtended), image.CleanPatches(kExtended), text);
  return text;
}

// The name as a backup holds it (cleaned as the pedal's reads are).
std::string NameIn(const PedalImage& image, int slot) {
  Record patch = image.Patch(kExtended, slot);
  SanitizePatchName(patch);
  return std::string(ReadText(patch, kPatchNameOffset, kPatchNameSize));
}

class LibrarianTest : public testing::Test {
 protected:
  LibrarianTest() { std::filesystem::create_directories(dir_.File("backups")); }

  std::string SaveBackup(const std::string& name, const PedalImage& image,
                         std::chrono::hours age = std::chrono::hours(0)) {
    const std::string path = dir_.File("backups/" + name);
    EXPECT_TRUE(WriteFileAtomically(path, BackupText(image)));
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
    return path;
  }
  void StartPedal(const PedalImage& image, std::vector<std::string> extra = {}) {
    image.Save(dir_.File("pedal.bin"));
    std::vector<std::string> args{"--memory", dir_.File("pedal.bin")};
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = std::make_unique<test::SimProcess>(args);
    ASSERT_TRUE(sim_->Started());
  }
  PedalImage PedalAfterStop() {
    sim_->Stop();
    PedalImage after;
    after.bytes = test::ReadFileBytes(dir_.File("pedal.bin"));
    return after;
  }
  LinkOptions Link() const { return sim_ ? test::FastLinkOptions(sim_->Port()) : test::FastLinkOptions("/nonexistent"); }
  std::unique_ptr<CPatchesPage> MakePage() {
    auto page = std::make_unique<CPatchesPage>(lastBackupPath_, Link());
    page->SetPrompts(prompts_);
    page->resize(page->sizeHint());
    page->show();
    return page;
  }

  test::TempDir dir_;
  test::DataFolderOverride dataFolder_{dir_.File("data")};  // the safety backups
  std::unique_ptr<test::SimProcess> sim_;
  std::shared_ptr<LibrarianPrompts> prompts_ = std::make_shared<LibrarianPrompts>();
  std::string lastBackupPath_;
};

TEST_F(LibrarianTest, AnOpenedFileShowsItsNinetyNineNamesAndEveryValue) {
  const PedalImage image = PedalImage::Random(0x0105, 11);
  const std::string path = SaveBackup("mine.kt9", image);
  auto page = MakePage();
  ASSERT_TRUE(page->OpenFile(path));
  QTableWidget& table = *page->Slots();
  ASSERT_EQ(table.rowCount(), 100);
  EXPECT_EQ(table.item(0, 1)->text(), "System settings");
  for (int slot = 0; slot < kPatchSlots; ++slot) {
    EXPECT_EQ(table.item(slot + 1, 0)->text(), QString::number(slot + 1));
    EXPECT_EQ(table.item(slot + 1, 1)->text().toStdString(), NameIn(image, slot));
  }
  page->SelectSlot(41);
  // Values by field path, grouped under their first element, headed by the file.
  QTreeWidget& values = *page->Values();
  EXPECT_TRUE(values.headerItem()->text(1).startsWith("mine.kt9 ("));
  const QList<QTreeWidgetItem*> name = values.findItems("patch_name", Qt::MatchExactly);
  ASSERT_EQ(name.size(), 1);
  EXPECT_EQ(name[0]->text(1), QStringLiteral("\"%1\"").arg(QString::fromStdString(NameIn(image, 41))));
  EXPECT_FALSE(values.findItems("GK_SET_VEC[0]", Qt::MatchExactly).isEmpty() &&
               values.findItems("sust", Qt::MatchExactly).isEmpty());
  Shot(*page, "patches-open");

  // A file that is no backup is refused in words, and the page keeps what it showed.
  ASSERT_TRUE(WriteFileAtomically(dir_.File("not.kt9"), "hello"));
  EXPECT_FALSE(page->OpenFile(dir_.File("not.kt9")));
  ASSERT_EQ(prompts_->messages.size(), 1u);
  EXPECT_NE(prompts_->messages[0].find("is not a KT-9 Backup file"), std::string::npos);
  EXPECT_EQ(table.rowCount(), 100);
}

// Another backup and the pedal itself: exactly the slots that differ are
// marked, and the selected one shows both sides under their sources.
TEST_F(LibrarianTest, CompareMarksExactlyTheSlotsThatDiffer) {
  const PedalImage mine = PedalImage::Random(0x0105, 21);
  PedalImage other = mine;
  other.PutPatchName(kExtended, 4, "Changed A");
  other.PutPatchName(kExtended, 16, "Changed B");
  const std::string minePath = SaveBackup("mine.kt9", mine);
  const std::string otherPath = SaveBackup("other.kt9", other);
  StartPedal(other);
  auto page = MakePage();
  ASSERT_TRUE(page->OpenFile(minePath));
  const std::vector<int> expected{4, 16};
  ASSERT_TRUE(page->CompareWithFile(otherPath));
  EXPECT_EQ(page->DifferingSlots(), expected);

  page->OnComparePedal();
  EXPECT_EQ(page->DifferingSlots(), expected);
  EXPECT_TRUE(prompts_->messages.empty());
  QTableWidget& table = *page->Slots();
  EXPECT_EQ(table.item(5, 2)->text(), "different");
  EXPECT_EQ(table.item(6, 2)->text(), "equal");

  page->SelectSlot(16);
  QTreeWidget& values = *page->Values();
  EXPECT_EQ(values.headerItem()->text(2), "KT-9 now");
  page->DifferingOnly()->setChecked(true);
  ASSERT_EQ(values.topLevelItemCount(), 1);
  EXPECT_EQ(values.topLevelItem(0)->text(0), "patch_name");
  EXPECT_EQ(values.topLevelItem(0)->text(2), "\"Changed B\"");
  int shownRows = 0;
  for (int row = 0; row < table.rowCount(); ++row) shownRows += table.isRowHidden(row) ? 0 : 1;
  EXPECT_EQ(shownRows, 2);
  Shot(*page, "patches-compare");
}

// Restore with a plan from the Patches page, two of the proposed slots
// unticked; then Undo puts back what the pedal held.
TEST_F(LibrarianTest, APlanWritesTheTickedSlotsOnlyAndUndoRestoresTheSafetyBackup) {
  const PedalImage before = PedalImage::Random(0x0105, 31);
  PedalImage file = before;
  for (const int slot : {2, 7, 8, 40, 98}) file.PutPatchName(kExtended, slot, "New " + std::to_string(slot));
  const std::string path = SaveBackup("new.kt9", file);
  StartPedal(before);
  auto page = MakePage();
  ASSERT_TRUE(page->OpenFile(path));
  prompts_->untick = {7, 40};
  prompts_->planShot = "restore-plan";
  prompts_->resultShot = "restore-result";
  page->OnRestore();
  ASSERT_TRUE(prompts_->planShown);
  EXPECT_EQ(prompts_->planShown->Ticked().patchSlots, (std::vector<int>{2, 7, 8, 40, 98}));
  EXPECT_FALSE(prompts_->planShown->Ticked().system);
  ASSERT_EQ(prompts_->messages.size(), 1u);
  EXPECT_TRUE(prompts_->messages[0].starts_with("Completed: All data written ok!")) << prompts_->messages[0];
  EXPECT_EQ(prompts_->result, (std::vector<std::string>{"Patch 3 \"New 2\": written and verified",
                                                       "Patch 9 \"New 8\": written and verified",
                                                       "Patch 99 \"New 98\": written and verified"}));
  ASSERT_EQ(page->SafetyBackups()->topLevelItemCount(), 1);

  // Undo: its own plan proposes the three slots written, and it makes its
  // own safety backup.
  prompts_->untick.clear();
  prompts_->messages.clear();
  page->OnUndo();
  EXPECT_EQ(prompts_->planShown->Ticked().patchSlots, (std::vector<int>{2, 8, 98}));
  EXPECT_EQ(page->SafetyBackups()->topLevelItemCount(), 2);
  page->Tabs()->setCurrentIndex(2);
  Shot(*page, "patches-safety-backups");
  const PedalImage after = PedalAfterStop();
  for (int slot = 0; slot < kPatchSlots; ++slot) EXPECT_EQ(NameIn(after, slot), NameIn(before, slot)) << slot;
}

// The first of the two restores is checked on the pedal itself.
TEST_F(LibrarianTest, TheUntickedSlotsKeepWhatThePedalHeld) {
  const PedalImage before = PedalImage::Random(0x0105, 41);
  PedalImage file = before;
  for (const int slot : {0, 1, 2, 3}) file.PutPatchName(kExtended, slot, "File " + std::to_string(slot));
  const std::string path = SaveBackup("file.kt9", file);
  StartPedal(before);
  auto page = MakePage();
  ASSERT_TRUE(page->OpenFile(path));
  prompts_->untick = {1, 3};
  page->OnRestore();
  const PedalImage after = PedalAfterStop();
  EXPECT_EQ(NameIn(after, 0), "File 0");
  EXPECT_EQ(NameIn(after, 1), NameIn(before, 1));
  EXPECT_EQ(NameIn(after, 2), "File 2");
  EXPECT_EQ(NameIn(after, 3), NameIn(before, 3));
}

// A patch through time: the backups of the folder, oldest to newest, keep
// only those where the slot changed; an older version goes back alone.
TEST_F(LibrarianTest, TheHistoryOfASlotListsTheBackupsWhereItChanged) {
  PedalImage image = PedalImage::Random(0x0105, 51);
  image.PutPatchName(kExtended, 5, "Take one");
  SaveBackup("a.kt9", image, std::chrono::hours(72));
  image.PutPatchName(kExtended, 9, "Elsewhere");  // slot 6 unchanged
  SaveBackup("b.kt9", image, std::chrono::hours(48));
  image.PutPatchName(kExtended, 5, "Take two");
  const std::string newest = SaveBackup("c.kt9", image, std::chrono::hours(24));
  StartPedal(image);
  auto page = MakePage();
  ASSERT_TRUE(page->OpenFile(newest));
  page->SelectSlot(5);
  page->Tabs()->setCurrentIndex(1);
  const std::vector<PatchVersion>& versions = page->Versions();
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(versions[0].path)).fileName(), "c.kt9");
  EXPECT_EQ(versions[0].name, "Take two");
  ASSERT_EQ(versions[0].changes.size(), 1u);
  EXPECT_EQ(versions[0].changes[0].path, "patch_name");
  EXPECT_EQ(QFileInfo(QString::fromStdString(versions[1].path)).fileName(), "a.kt9");
  EXPECT_TRUE(versions[1].changes.empty());
  EXPECT_EQ(page->History()->topLevelItem(0)->text(3).toStdString(),
            "1 value: patch_name \"Take one\" -> \"Take two\"");
  Shot(*page, "patches-history");

  // The older version of that one slot, alone.
  page->History()->setCurrentItem(page->History()->topLevelItem(1));
  page->OnRestoreVersion();
  EXPECT_EQ(prompts_->planShown->Ticked().patchSlots, std::vector<int>{5});
  EXPECT_FALSE(prompts_->planShown->Ticked().system);
  const PedalImage after = PedalAfterStop();
  EXPECT_EQ(NameIn(after, 5), "Take one");
  EXPECT_EQ(NameIn(after, 9), "Elsewhere");
}

// A paced pedal: Cancel in the progress window stops the backup between two
// records, the window says nothing was saved, and no save prompt comes.
TEST_F(LibrarianTest, CancelDuringABackupStopsIt) {
  StartPedal(PedalImage::Random(0x0105, 61), {"--line-rate", "19200"});
  std::string lastPath;
  CBackupPage page(lastPath, Link());
  page.SetPrompts(prompts_);
  prompts_->savePath = dir_.File("never.kt9");
  page.show();
  bool clicked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = page.findChild<QDialog*>();
    if (clicked || dialog == nullptr || !dialog->isVisible()) return;
    auto* cancel = dialog->findChild<QPushButton*>("cancel");
    if (cancel == nullptr) return;
    Shot(*dialog, "progress-cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    clicked = true;
  });
  poll.start(50);
  const auto start = std::chrono::steady_clock::now();
  QTest::mouseClick(Button(page, "Backup..."), Qt::LeftButton);
  EXPECT_TRUE(clicked);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_EQ(prompts_->messages.size(), 1u);
  EXPECT_TRUE(prompts_->messages[0].starts_with("Stopped: the backup was stopped")) << prompts_->messages[0];
  EXPECT_FALSE(std::filesystem::exists(dir_.File("never.kt9")));
  EXPECT_TRUE(page.isEnabled());
}

// The panel names the pedal it finds, and a missing one.
TEST_F(LibrarianTest, ThePedalPanelSaysWhatIsConnected) {
  StartPedal(PedalImage::Random(0x0104, 71));
  std::string lastPath;
  CBackupPage page(lastPath, Link());
  page.show();
  QTRY_VERIFY_WITH_TIMEOUT(!page.Panel()->Probing() && page.Panel()->StateText().startsWith("KT-9 on"), 5000);
  EXPECT_EQ(page.Panel()->StateText().toStdString(),
            "KT-9 on " + sim_->Port() + ": firmware version word 0x0104, legacy layout.");
  Shot(page, "backup-page-panel");
  sim_->Stop();
  page.Panel()->CheckNow();
  QTRY_VERIFY_WITH_TIMEOUT(!page.Panel()->Probing(), 5000);
  EXPECT_TRUE(page.Panel()->StateText().startsWith("No KT-9 found")) << page.Panel()->StateText().toStdString();
}

}  // namespace
}  // namespace kt9
