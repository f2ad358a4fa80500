// The "Update Firmware" page: its controls and their states, the firmware
// list beside the program, Verify and Upgrade against kt9-sim in programming
// mode. Prompts are scripted; no real box is ever shown.
#include "app/flash_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/prompts.h"
#include "app/property_sheet.h"
#include "app/backup_page.h"
#include "app/static_ex.h"
#include "operations/verify.h"
#include "protocol/pedal_mode.h"
#include "firmware/program_folder.h"
#include "operations/update_messages.h"
#include "operations/update_procedure.h"
#include "sim/test_firmware.h"
#include "tests/app/find_widgets.h"
#include "tests/app/shot.h"
#include "tests/support/sim_process.h"

namespace kt9 {
namespace {

using test::BootLinkOptions;
using Id = CFlashPage::Part;

class ScriptedPrompts : public Prompts {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::deque<bool> answers;
  std::function<void()> onQuestion;
  // The question before the update sends anything is answered apart.
  std::vector<std::string> startQuestions;
  bool startAnswer = true;
  std::vector<QWidget*> parents;  // of every box, in order

  void Message(QWidget* parent, const std::string& text) override {
    parents.push_back(parent);
    messages.push_back(text);
  }
  bool Question(QWidget* parent, const std::string& text) override {
    parents.push_back(parent);
    if (text.rfind("Write this firmware into the KT-9?", 0) == 0) {
      startQuestions.push_back(text);
      return startAnswer;
    }
    questions.push_back(text);
    if (onQuestion) onQuestion();
    const bool answer = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  std::optional<std::string> SavePath(QWidget*, const std::string&) override { return std::nullopt; }
  std::optional<std::string> OpenPath(QWidget*, const std::string&) override { return std::nullopt; }
};

void Touch(const std::string& path) { std::ofstream(path) << ":00000001FF\r\n"; }

// The page in a sheet beside another page, a program folder of its own and
// a pedal in programming mode on the shared link.
class FlashPageTest : public testing::Test {
 protected:
  explicit FlashPageTest(std::vector<std::string> simArgs = {}) {
    simArgs.insert(simArgs.begin(), {"--bootloader", "--log", folder_.File("requests.log")});
    sim_.emplace(simArgs);
    link_.emplace(BootLinkOptions(sim_->Started() ? sim_->Port() : "/dev/kt9-no-such-port"));
    OverrideProgramDirectory(folder_.Path());
    other_ = new QWidget;
    other_->setWindowTitle(QStringLiteral("Backup/Restore"));
    sheet_.AddPage(other_);
    page_ = new CFlashPage(*link_, &sheet_);
    sheet_.AddPage(page_);
    page_->SetPrompts(prompts_);
    sheet_.show();
    sheet_.setCurrentWidget(page_);
  }
  ~FlashPageTest() override { OverrideProgramDirectory(""); }

  QWidget* Control(Id id) const { return page_->Control(id); }
  QPushButton* Button(Id id) const { return qobject_cast<QPushButton*>(Control(id)); }
  QString Text(Id id) const { return qobject_cast<QLineEdit*>(Control(id))->text(); }
  // A file of the program's folder as the page names it (on Windows the
  // page joins them with a backslash).
  static std::string Beside(const std::string& name) { return ProgramDirectory() + name; }
  void Click(Id id) { QTest::mouseClick(Control(id), Qt::LeftButton, {}, QPoint(4, 4)); }

  // The ids of the update controls that are shown.
  std::vector<int> ShownUpdateControls() const {
    std::vector<int> shown;
    for (Id id : {Id::kSourceList, Id::kSourceFile, Id::kFirmwareList, Id::kFileLabel,
                  Id::kFirmwarePath, Id::kBrowse, Id::kUpgradeLabel, Id::kUpgrade,
                  Id::kProgressLabel, Id::kProgress}) {
      if (!Control(id)->isHidden()) shown.push_back(id);
    }
    return shown;
  }

  test::TempDir folder_;
  std::optional<test::SimProcess> sim_;
  std::optional<Communicator> link_;
  std::shared_ptr<ScriptedPrompts> prompts_ = std::make_shared<ScriptedPrompts>();
  CKT9PropertySheet sheet_;
  QWidget* other_ = nullptr;
  CFlashPage* page_ = nullptr;
};

const std::vector<int> kListShown{Id::kSourceList, Id::kSourceFile, Id::kFirmwareList,
                                  Id::kUpgradeLabel, Id::kUpgrade, Id::kProgressLabel, Id::kProgress};
const std::vector<int> kFileShown{Id::kSourceList, Id::kSourceFile, Id::kFileLabel,
                                  Id::kFirmwarePath, Id::kBrowse, Id::kUpgradeLabel, Id::kUpgrade,
                                  Id::kProgressLabel, Id::kProgress};

TEST_F(FlashPageTest, ControlsTextsAndTheUnverifiedStart) {
  EXPECT_EQ(page_->windowTitle(), "Update Firmware");
  EXPECT_EQ(page_->Title()->text(), "KT-9 Firmware Update");
  EXPECT_EQ(page_->Title()->FontHeight(), 20);
  EXPECT_EQ(page_->Title()->font().weight(), 600);
  EXPECT_EQ(qobject_cast<QLabel*>(Control(Id::kSteps))->text(),
            "STEPS TO ACTIVATE PROGRAMMING MODE:\n1. You need to connect a USB cable between the PC and the KT-9\n2. "
            "Turn KT-9 OFF!\n3. Press down the 'A'-footswitch and keep it pressed while turning KT-9 ON!\n4. All "
            "LED's should now flash, release 'A' footswitch.");
  const struct {
    Id id;
    const char* text;
  } texts[] = {
      {Id::kVerify, "<< Verify"},
      {Id::kBrowse, "<< Browse..."},
      {Id::kUpgrade, "Upgrade KT-9"},
      {Id::kSourceList, "Select bundled firmware from list"},
      {Id::kSourceFile, "Other firmware file"},
      {Id::kFileLabel, "Select the firmware file you wish to use for programming."},
      {Id::kUpgradeLabel, "Press the upgrade button and wait until done (this may take several minutes)."},
      {Id::kProgressLabel, "Progress:"},
  };
  for (const auto& t : texts) EXPECT_EQ(Control(t.id)->property("text").toString(), t.text) << t.id;
  bool instruction = false;
  for (const QLabel* label : page_->findChildren<QLabel*>()) {
    instruction |= label->text() == "Please verify the status. Status should say OK and show version numbers.";
  }
  EXPECT_TRUE(instruction);
  EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(Id::kStatus))->isReadOnly());
  EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(Id::kFirmwarePath))->isReadOnly());
  EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(Id::kSourceList))->isChecked());
  EXPECT_EQ(ShownUpdateControls(), std::vector<int>{});
  EXPECT_FALSE(link_->IsOpen());
}

// Verify, the source buttons and switching pages decide what is shown.
TEST_F(FlashPageTest, VerifyShowsTheUpdateControlsUntilThePageIsLeft) {
  Click(Id::kVerify);
  EXPECT_EQ(Text(Id::kStatus), "OK - BL V1.2, FW V2.3");
  EXPECT_EQ(page_->Verified(), 1);
  EXPECT_TRUE(link_->IsOpen()) << "the update runs on the link Verify opened";
  EXPECT_EQ(ShownUpdateControls(), kListShown);
  Click(Id::kSourceFile);
  EXPECT_TRUE(page_->FromFile());
  EXPECT_EQ(ShownUpdateControls(), kFileShown);
  Click(Id::kSourceList);
  EXPECT_EQ(ShownUpdateControls(), kListShown);

  Click(Id::kVerify);  // closes and reopens the link
  EXPECT_TRUE(link_->IsOpen());
  EXPECT_EQ(Text(Id::kStatus), "OK - BL V1.2, FW V2.3");

  sheet_.setCurrentWidget(other_);
  sheet_.setCurrentWidget(page_);
  EXPECT_EQ(Text(Id::kStatus), "");
  EXPECT_EQ(page_->Verified(), 0);
  EXPECT_EQ(ShownUpdateControls(), std::vector<int>{});
  EXPECT_TRUE(prompts_->messages.empty());
}

class FlashPageFaultTest : public FlashPageTest {
 protected:
  FlashPageFaultTest() : FlashPageTest({"--fault", "no-answer:version@2"}) {}
};

// A later Verify that gets no answer keeps the controls in view but leaves
// Browse and Upgrade disabled; called anyway, they refuse.
TEST_F(FlashPageFaultTest, FailedLaterVerifyLeavesTheUpgradeDisabled) {
  Click(Id::kVerify);
  EXPECT_TRUE(Button(Id::kUpgrade)->isEnabled());
  Click(Id::kVerify);
  EXPECT_EQ(Text(Id::kStatus), "ERROR: NO RESPONSE!");
  EXPECT_EQ(page_->Verified(), 1);
  EXPECT_EQ(ShownUpdateControls(), kListShown);
  EXPECT_FALSE(Button(Id::kUpgrade)->isEnabled());
  EXPECT_FALSE(Button(Id::kBrowse)->isEnabled());
  page_->OnBrowse();
  page_->OnUpgrade();
  EXPECT_EQ(prompts_->messages,
            (std::vector<std::string>{"Please verify the connection!", "Please verify the connection!"}));
  EXPECT_EQ(page_->Verified(), 0) << "every upgrade attempt ends unverified";
}

// An update cut off in the main program: the pedal gone gets its report and
// the way out, no question; one that refused a block is asked "Verify
// anyhow?", then told what to do next.
class FlashPageCutOffTest : public FlashPageTest {
 protected:
  explicit FlashPageCutOffTest(const char* fault) : FlashPageTest({"--fault", fault}) {
    std::ofstream hex(folder_.File("KT-9 V2.4.hex"), std::ios::binary);
    sim::TestFirmwareOptions firmware;
    firmware.mainBytes = 0x800;
    sim::WriteTestFirmware(firmware, hex);
  }
};
class FlashPageGoneTest : public FlashPageCutOffTest {
 protected:
  FlashPageGoneTest() : FlashPageCutOffTest("go-silent:write@0x1880") {}
};
class FlashPageRefusedTest : public FlashPageCutOffTest {
 protected:
  FlashPageRefusedTest() : FlashPageCutOffTest("no-answer:write@0x1880") {}
};

TEST_F(FlashPageGoneTest, APedalGoneIsNotAskedToVerify) {
  Click(Id::kVerify);
  Click(Id::kUpgrade);
  EXPECT_TRUE(prompts_->questions.empty());
  ASSERT_EQ(prompts_->messages.size(), 1u);
  EXPECT_TRUE(prompts_->messages[0].starts_with("KT-9 Update FAILED:\r\n")) << prompts_->messages[0];
  EXPECT_TRUE(prompts_->messages[0].ends_with(
      "run the update again. Until the update has run to its end, the KT-9 can only start in programming mode."))
      << prompts_->messages[0];
}

TEST_F(FlashPageRefusedTest, ARefusedBlockIsAskedAboutThenToldTheWayOn) {
  Click(Id::kVerify);
  Click(Id::kUpgrade);
  ASSERT_EQ(prompts_->questions.size(), 1u);
  EXPECT_TRUE(prompts_->questions[0].ends_with("\r\nVerify anyhow?"));
  EXPECT_EQ(prompts_->messages, std::vector<std::string>{"The update did not finish: the KT-9 stays in programming "
                                                         "mode. Run the update again without switching it off."});
}

TEST(FlashPageAlone, VerifyReportsEveryAnswer) {
  const struct {
    std::vector<std::string> simArgs;  // empty: no pedal at all
    std::vector<std::string> messages;
    std::string status;
    int verified;
  } cases[] = {
      {{"--bl-version", "0.0"}, {}, "ERROR: NORVANE KT-9 NOT IN PROGRAMMING MODE!", 0},
      {{"--bl-version", "3.14", "--fw-version", "2.4"}, {}, "OK - BL V3.14, FW V2.4", 1},
      {{"--fault", "no-answer:version"}, {}, "ERROR: NO RESPONSE!", 0},
      {{}, {"Device not found", "Error: Communication is closed"}, "", 0},
  };
  for (const auto& c : cases) {
    std::optional<test::SimProcess> sim;
    if (!c.simArgs.empty()) {
      std::vector<std::string> args{"--bootloader"};
      args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
      sim.emplace(args);
      ASSERT_TRUE(sim->Started());
    }
    Communicator link(BootLinkOptions(sim ? sim->Port() : "/dev/kt9-no-such-port"));
    CFlashPage page(link);
    auto prompts = std::make_shared<ScriptedPrompts>();
    page.SetPrompts(prompts);
    page.show();
    page.OnVerify();
    EXPECT_EQ(prompts->messages, c.messages);
    EXPECT_EQ(qobject_cast<QLineEdit*>(page.Control(Id::kStatus))->text().toStdString(), c.status);
    EXPECT_EQ(page.Verified(), c.verified);
  }
  // A pedal started normally answers no bootloader question, but a normal
  // request: the owner is told how to start programming mode.
  test::SimProcess normal;
  ASSERT_TRUE(normal.Started());
  Communicator link(BootLinkOptions(normal.Port()));
  CFlashPage page(link);
  auto prompts = std::make_shared<ScriptedPrompts>();
  page.SetPrompts(prompts);
  page.show();
  page.OnVerify();
  EXPECT_EQ(prompts->messages, std::vector<std::string>{kInNormalModeMessage});
  EXPECT_EQ(qobject_cast<QLineEdit*>(page.Control(Id::kStatus))->text().toStdString(), kNotInProgrammingMode);
  EXPECT_FALSE(page.Verified());
}

TEST_F(FlashPageTest, FirmwareListOffersTheFilesBesideTheProgram) {
  // No two names differ in case alone: a Windows folder holds such two as one file.
  for (const char* name : {"KT-9 V2.3.hex", "KT-9 V2.4.hex", "KT-9 V10.hex", "kt-9 v2.5.hex", "UPPER.HEX",
                           "notes.txt", "hex"}) {
    Touch(folder_.File(name));
  }
  page_->FillFirmwareList();
  auto* list = qobject_cast<QListWidget*>(Control(Id::kFirmwareList));
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
  // Descending by code units: lower case before upper, "V2" before "V10".
  EXPECT_EQ(entries, (QStringList{"kt-9 v2.5", "UPPER", "KT-9 V2.4\t (Recommended!)", "KT-9 V2.3", "KT-9 V10"}));
  EXPECT_EQ(list->currentRow(), 0);
  // The chosen file stays marked when the focus moves to the upgrade button.
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    EXPECT_EQ(list->palette().color(QPalette::Inactive, role), list->palette().color(QPalette::Active, role));
  }
  EXPECT_EQ(page_->FirmwarePath(), Beside("kt-9 v2.5.hex"));
  EXPECT_EQ(Text(Id::kFirmwarePath).toStdString(), Beside("kt-9 v2.5.hex"));

  const struct {
    int row;
    std::string path;
  } selections[] = {{2, Beside("KT-9 V2.4.hex")}, {1, Beside("UPPER.HEX")}};
  for (const auto& s : selections) {
    list->setCurrentRow(s.row);
    EXPECT_EQ(page_->FirmwarePath(), s.path);
    EXPECT_TRUE(PathExists(page_->FirmwarePath()));
  }
  list->clearSelection();
  EXPECT_EQ(page_->FirmwarePath(), "");

  // The mark wants the recommended name in its own case.
  test::TempDir lower;
  Touch(lower.File("kt-9 v2.4.hex"));
  OverrideProgramDirectory(lower.Path());
  page_->FillFirmwareList();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "kt-9 v2.4");

  const std::string shown = page_->FirmwarePath();
  test::TempDir empty;
  OverrideProgramDirectory(empty.Path());
  page_->FillFirmwareList();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(page_->FirmwarePath(), shown) << "an empty list keeps the path";
}

TEST_F(FlashPageTest, UpgradeRunsTheUpdateAndEndsUnverified) {
  {
    std::ofstream hex(folder_.File("KT-9 V2.4.hex"), std::ios::binary);
    sim::TestFirmwareOptions firmware;
    firmware.mainBytes = 0x800;
    sim::WriteTestFirmware(firmware, hex);
  }
  auto* bar = qobject_cast<QProgressBar*>(Control(Id::kProgress));
  bool disabledWhileRunning = false;
  bool choiceLockedWhileRunning = false;  // the file shown stays the file written
  prompts_->onQuestion = [&] {
    disabledWhileRunning = !Button(Id::kVerify)->isEnabled() && !Button(Id::kBrowse)->isEnabled() &&
                           !Button(Id::kUpgrade)->isEnabled();
    choiceLockedWhileRunning = !Control(Id::kFirmwareList)->isEnabled() && !Control(Id::kSourceFile)->isEnabled() &&
                               !Control(Id::kSourceList)->isEnabled();
    EXPECT_EQ(bar->maximum(), 16);  // the main program's blocks, written, then read back
    EXPECT_EQ(bar->value(), 16) << "full once the update has completed";
    EXPECT_TRUE(bar->isTextVisible());
    EXPECT_EQ(bar->format(), "Finishing the update: %p%") << "the bar names the step";
  };
  Click(Id::kVerify);
  EXPECT_EQ(page_->FirmwarePath(), Beside("KT-9 V2.4.hex"));
  sheet_.resize(sheet_.sizeHint());
  test::Shot(sheet_, "update-firmware-page");
  // Declined when asked with the file and the pedal: nothing is sent and
  // the page stays verified.
  prompts_->startAnswer = false;
  Click(Id::kUpgrade);
  ASSERT_EQ(prompts_->startQuestions.size(), 1u);
  EXPECT_EQ(prompts_->startQuestions[0], StartUpdateQuestion(Beside("KT-9 V2.4.hex"), "OK - BL V1.2, FW V2.3"));
  EXPECT_EQ(prompts_->messages, std::vector<std::string>{kUpdateNotStarted});
  EXPECT_TRUE(page_->Verified());
  EXPECT_EQ(Text(Id::kStatus), "OK - BL V1.2, FW V2.3");
  prompts_->messages.clear();
  prompts_->startAnswer = true;
  Click(Id::kUpgrade);
  EXPECT_EQ(prompts_->questions, std::vector<std::string>{kRestartNowQuestion});
  EXPECT_EQ(prompts_->messages, std::vector<std::string>{kStaysInProgrammingMode});
  EXPECT_TRUE(disabledWhileRunning);
  EXPECT_TRUE(choiceLockedWhileRunning);
  EXPECT_TRUE(Control(Id::kFirmwareList)->isEnabled());
  EXPECT_TRUE(Button(Id::kVerify)->isEnabled());
  EXPECT_TRUE(Button(Id::kBrowse)->isEnabled());
  EXPECT_TRUE(Button(Id::kUpgrade)->isEnabled());
  EXPECT_EQ(bar->value(), 0);
  EXPECT_FALSE(bar->isTextVisible());
  EXPECT_EQ(Text(Id::kStatus), "");
  EXPECT_EQ(page_->Verified(), 0);
  EXPECT_EQ(ShownUpdateControls(), std::vector<int>{});

  // Another file, picked with Browse after a new Verify.
  prompts_->messages.clear();
  const std::string other = folder_.File("elsewhere.hex");
  page_->SetBrowsePrompt([&](QWidget*) { return std::optional<std::string>(other); });
  Click(Id::kVerify);
  Click(Id::kSourceFile);
  Click(Id::kBrowse);
  EXPECT_EQ(Text(Id::kFirmwarePath).toStdString(), other);
  Click(Id::kUpgrade);
  EXPECT_EQ(prompts_->messages, std::vector<std::string>{"The file does not exist : [" + other + "]"});
  sim_->Stop();
  std::ifstream log(folder_.File("requests.log"));
  std::vector<std::string> requests;
  for (std::string line; std::getline(log, line);) requests.push_back(line);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back(), "version") << "the second upgrade sent nothing";
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "verify"), 1);
}

// The main window on a pedal in programming mode, the bundled firmware
// beside the program, and its update page shown and verified.
class WindowDuringUpdate : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Started());
    OverrideProgramDirectory(folder_.Path());
    {
      std::ofstream hex(folder_.File("KT-9 V2.4.hex"), std::ios::binary);
      sim::WriteTestFirmware({}, hex);
    }
    state_.emplace(BootLinkOptions(sim_.Port()));
    window_.emplace(*state_);
    page_ = qobject_cast<CFlashPage*>(window_->Sheet()->widget(1));
    ASSERT_TRUE(page_);
    page_->SetPrompts(prompts_);
    window_->show();
    window_->Sheet()->setCurrentWidget(page_);
    QTest::mouseClick(page_->Control(CFlashPage::kVerify), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(page_->Verified());
  }
  void TearDown() override { OverrideProgramDirectory(""); }

  // Upgrade, with `during` called from inside the update's message pump
  // until the update has ended.
  void Upgrade(const std::function<void()>& during) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, during);
    timer.start(0);
    QTest::mouseClick(page_->Control(CFlashPage::kUpgrade), Qt::LeftButton, {}, QPoint(4, 4));
    timer.stop();
  }

  test::TempDir folder_;
  test::SimProcess sim_{{"--bootloader"}};
  std::optional<ProgramState> state_;
  std::optional<CKT9AssistantDlg> window_;
  CFlashPage* page_ = nullptr;
  std::shared_ptr<ScriptedPrompts> prompts_ = std::make_shared<ScriptedPrompts>();
};

// While the update writes, the main window is the update's alone: every
// other way out or in is tried from inside the update's message pump, and
// none does anything; afterwards all work again.
TEST_F(WindowDuringUpdate, NothingElseCanBeDone) {
  CKT9AssistantDlg& window = *window_;
  CKT9PropertySheet& sheet = *window.Sheet();
  auto* backupPage = qobject_cast<CBackupPage*>(sheet.widget(0));
  ASSERT_TRUE(backupPage);
  int operationsStarted = 0;
  const auto operation = [&](OperationUi&, const LinkOptions&, std::string&) { return ++operationsStarted > 0; };
  backupPage->SetOperations(operation, operation);

  bool tried = false;
  bool shot = false;  // the window half way through, for the review of its looks
  auto* bar = qobject_cast<QProgressBar*>(page_->Control(CFlashPage::kProgress));
  Upgrade([&] {
    if (!shot && page_->Updating() && bar->maximum() > 0 && 2 * bar->value() >= bar->maximum()) {
      shot = true;
      test::Shot(window, "update-running");
    }
    if (!page_->Updating() || tried) return;
    tried = true;
    EXPECT_TRUE(window.LockedForUpdate());
    QTabBar* tabs = sheet.tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(sheet.currentWidget(), page_) << "the other tab";
    for (const char* text : {"Backup...", "Restore..."}) {
      QPushButton* button = test::Button(*backupPage, text);
      EXPECT_FALSE(button->isEnabled()) << text;
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::mouseClick(test::Button(window, "Quit"), Qt::LeftButton);
    EXPECT_FALSE(window.close()) << "the close box";
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(page_->Verified()) << "the page was reset under the update";
    EXPECT_EQ(page_->Status(), "OK - BL V1.2, FW V2.3");
  });
  EXPECT_TRUE(tried);
  EXPECT_EQ(operationsStarted, 0);
  EXPECT_EQ(prompts_->questions, std::vector<std::string>{kRestartNowQuestion}) << "the update ran to its end";

  EXPECT_FALSE(window.LockedForUpdate());
  EXPECT_TRUE(sheet.isTabEnabled(0));
  EXPECT_TRUE(test::Button(*backupPage, "Backup...")->isEnabled());
  // The close box tried during the update closes the window once it ended.
  EXPECT_FALSE(window.isVisible());
}

// The window system takes the window away in the middle of an update: the
// update runs to its end, its boxes stand on their own, the owner is told,
// and the program's window ends.
TEST_F(WindowDuringUpdate, AWindowTakenAwayEndsTheProgramAfterTheUpdate) {
  bool gone = false;
  page_->SetWindowGoneCheck([&] { return gone; });
  Upgrade([&] { gone = gone || page_->Updating(); });
  ASSERT_TRUE(gone);
  EXPECT_EQ(prompts_->questions, std::vector<std::string>{kRestartNowQuestion}) << "the update ran to its end";
  ASSERT_EQ(prompts_->messages.size(), 2u);
  EXPECT_EQ(prompts_->messages[1].rfind("The KT-9 Assistant window was closed by the system while the firmware update "
                                        "ran. The update was run to its end first: it completed",
                                        0),
            0u)
      << prompts_->messages[1];
  EXPECT_EQ(prompts_->parents.back(), nullptr) << "boxes of a window that is gone stand alone";
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kt9
