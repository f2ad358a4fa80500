#include "app/qt_operation_ui.h"
#include "app/prompts.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <deque>
#include <vector>

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/property_sheet.h"
#include "app/backup_page.h"
#include "app/worker_ui.h"
#include "tests/app/find_widgets.h"

namespace kt9 {
namespace {

// Answers the prompts from a script and records what was shown.
class ScriptedPrompts : public Prompts {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::deque<bool> answers;
  std::optional<std::string> savePath, openPath;
  std::string saveInitialPath;

  void Message(QWidget*, const std::string& text) override { messages.push_back(text); }
  bool Question(QWidget*, const std::string& text) override {
    questions.push_back(text);
    const bool answer = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  std::optional<std::string> SavePath(QWidget*, const std::string& initialPath) override {
    saveInitialPath = initialPath;
    return savePath;
  }
  std::optional<std::string> OpenPath(QWidget*, const std::string&) override { return openPath; }
};

using test::Button;

class BackupPageTest : public testing::Test {
 protected:
  BackupPageTest() {
    state_.lastBackupPath = "/home/user/old.kt9";
    page_ = qobject_cast<CBackupPage*>(window_.Sheet()->widget(0));
    page_->SetPrompts(prompts_);
    window_.show();
  }

  ProgramState state_;
  CKT9AssistantDlg window_{state_};
  CBackupPage* page_ = nullptr;
  std::shared_ptr<ScriptedPrompts> prompts_ = std::make_shared<ScriptedPrompts>();
};

// The operations run on a worker thread; what they show is looked at from
// the window's thread, after the calls before it have arrived there.
void OnWindow(OperationUi& ui, const std::function<void()>& check) {
  auto* worker = dynamic_cast<WorkerUi*>(&ui);
  ASSERT_NE(worker, nullptr);
  worker->OnWindowThread(check);
}

// An operation as the backup runs one: the progress window comes up, the
// main window is disabled until it goes, the figure follows the steps, and
// the chosen file becomes the program's last backup path.
TEST_F(BackupPageTest, BackupButtonRunsTheOperationWithProgressAndPrompts) {
  prompts_->savePath = "/home/user/new.kt9";
  bool ran = false;
  page_->SetOperations(
      [&](OperationUi& ui, const LinkOptions&, std::string& lastBackupPath) {
        ran = true;
        EXPECT_NE(QThread::currentThread(), window_.thread());
        ui.ProgressOpen();
        OnWindow(ui, [&] {
          EXPECT_FALSE(window_.isEnabled());
          EXPECT_FALSE(page_->findChild<QDialog*>()->isVisible());  // not before it has a status
        });
        ui.ProgressSetStatus("Reading SYSTEM data");
        ui.ProgressSetRange(0, 100);
        QDialog* progress = nullptr;
        OnWindow(ui, [&] {
          EXPECT_FALSE(window_.isEnabled());
          progress = page_->findChild<QDialog*>();
          ASSERT_NE(progress, nullptr);
          EXPECT_TRUE(progress->isVisible());
          EXPECT_TRUE(progress->isEnabled());
          EXPECT_EQ(progress->windowTitle(), "Please wait");
          EXPECT_EQ(progress->findChild<QLabel*>("status")->text(), "Reading SYSTEM data");
          EXPECT_NE(progress->findChild<QPushButton*>("cancel"), nullptr);
        });
        if (progress == nullptr) return false;
        for (int k = 0; k < 100; ++k) {
          ui.ProgressAdvance();
          ui.PumpMessages();
        }
        OnWindow(ui, [&] { EXPECT_EQ(progress->findChild<QLabel*>("percent")->text(), "100%"); });
        ui.ProgressSetPosition(40);
        OnWindow(ui, [&] { EXPECT_EQ(progress->findChild<QLabel*>("percent")->text(), "40%"); });
        const std::optional<std::string> path = ui.AskSavePath(lastBackupPath);
        if (path) lastBackupPath = *path;
        ui.ShowMessage("Failed: Not all patches could be read from the KT-9 Device");
        EXPECT_FALSE(ui.AskYesNo(Question::Restart, "Restart?"));
        ui.ProgressClose();
        OnWindow(ui, [&] { EXPECT_EQ(page_->findChild<QDialog*>(), nullptr); });
        return true;
      },
      {});
  QTest::mouseClick(Button(*page_, "Backup..."), Qt::LeftButton);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(window_.isEnabled());
  EXPECT_EQ(prompts_->saveInitialPath, "/home/user/old.kt9");
  EXPECT_EQ(state_.lastBackupPath, "/home/user/new.kt9");
  EXPECT_EQ(prompts_->messages,
            std::vector<std::string>{"Failed: Not all patches could be read from the KT-9 Device"});
  EXPECT_EQ(prompts_->questions, std::vector<std::string>{"Restart?"});
}

// The buttons reach their own operations; one that returns with its
// progress window still open does not leave the main window disabled.
TEST_F(BackupPageTest, RestoreButtonRunsRestoreAndTheWindowComesBack) {
  prompts_->openPath = "/home/user/chosen.kt9";
  std::string ran;
  page_->SetOperations([&](OperationUi&, const LinkOptions&, std::string&) { return ran += "backup", true; },
                       [&](OperationUi& ui, const LinkOptions& link, std::string& lastBackupPath) {
                         ran += "restore";
                         EXPECT_EQ(link.port, state_.link.port);
                         lastBackupPath = ui.AskOpenPath().value_or("");
                         ui.ProgressOpen();
                         return false;
                       });
  QTest::mouseClick(Button(*page_, "Restore..."), Qt::LeftButton);
  EXPECT_EQ(ran, "restore");
  EXPECT_EQ(state_.lastBackupPath, "/home/user/chosen.kt9");
  EXPECT_TRUE(window_.isEnabled());
  EXPECT_EQ(page_->findChild<QDialog*>(), nullptr);

  page_->SetOperations({}, {});  // nothing plugged in: a click does nothing
  QTest::mouseClick(Button(*page_, "Backup..."), Qt::LeftButton);
  EXPECT_TRUE(window_.isEnabled());
}

TEST(PromptsTest, MessageBoxesHaveNoIconAndTheirButtons) {
  QWidget parent;
  parent.setEnabled(false);  // as it is while an operation runs
  struct Case {
    bool question;
    QMessageBox::StandardButtons buttons;
  } const cases[] = {{false, QMessageBox::Ok}, {true, QMessageBox::Yes | QMessageBox::No}};
  for (const Case& c : cases) {
    auto box = MakeMessageBox(&parent, "Line one\r\n\tLine <two>", c.question);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->standardButtons(), c.buttons);
    EXPECT_EQ(box->text(), "Line one\n\tLine <two>");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box->isEnabled());
  }
  // A short text still gives a box wide enough for its whole title.
  auto narrow = MakeMessageBox(&parent, "Device not found", false);
  EXPECT_GT(narrow->sizeHint().width(), QFontMetrics(narrow->font()).horizontalAdvance(narrow->windowTitle()) * 2);
}

TEST(PromptsTest, FilePromptsFilterBackupFiles) {
  QWidget parent;
  parent.setEnabled(false);
  const QString folder = QDir::tempPath();
  auto save = MakeSaveDialog(&parent, (folder + "/last.kt9").toStdString());
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(save->nameFilters(), QStringList{"KT-9 Backup (*.kt9)"});
  EXPECT_EQ(save->directory().absolutePath(), QDir(folder).absolutePath());
  ASSERT_EQ(save->selectedFiles().size(), 1);
  EXPECT_EQ(QFileInfo(save->selectedFiles().front()).fileName(), "last.kt9");
  EXPECT_TRUE(save->isEnabled());

  // Given no file, a prompt starts in the folder the last one ended in.
  const QTemporaryDir elsewhere;
  SetLastFolder((elsewhere.path() + "/last.kt9").toStdString());
  auto open = MakeOpenDialog(&parent);
  EXPECT_EQ(open->directory().absolutePath(), QDir(elsewhere.path()).absolutePath());
  EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(open->nameFilters(), QStringList{"KT-9 Backup (*.kt9)"});
  EXPECT_TRUE(open->isEnabled());

  // Before any backup, the save prompt proposes the name kt9 backup gives.
  auto first = MakeSaveDialog(&parent, "");
  ASSERT_EQ(first->selectedFiles().size(), 1);
  EXPECT_TRUE(QFileInfo(first->selectedFiles().front()).fileName().startsWith("KT-9 backup 20"));
  EXPECT_TRUE(first->selectedFiles().front().endsWith(".kt9"));
  // The file the program was started with is proposed for the restore.
  auto ready = MakeOpenDialog(&parent, (folder + "/ready.kt9").toStdString());
  EXPECT_EQ(ready->directory().absolutePath(), QDir(folder).absolutePath());
  ASSERT_EQ(ready->selectedFiles().size(), 1);
  EXPECT_EQ(QFileInfo(ready->selectedFiles().front()).fileName(), "ready.kt9");
}

}  // namespace
}  // namespace kt9
