// CFlashPage: the "Update Firmware" page. It walks the user through starting
// the KT-9 in programming mode, checks with Verify that the bootloader
// answers on the shared link, offers the firmware files beside the program
// (or any HEX file) and runs the update on Upgrade, driving its own bar.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/property_page.h"
#include "operations/verify.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace kt9 {

class CStaticEx;
class Communicator;
class Prompts;

class CFlashPage : public CPropertyPage {
  Q_OBJECT

 public:
  // The page's controls, for tests and the page's own bookkeeping.
  enum Part : int {
    kVerify,
    kStatus,
    kFirmwarePath,
    kBrowse,
    kUpgrade,
    kProgress,
    kFileLabel,
    kUpgradeLabel,
    kProgressLabel,
    kSteps,
    kTitle,
    kSourceList,
    kSourceFile,
    kFirmwareList,
  };


  // The file prompt of Browse: the chosen HEX file, nothing when cancelled.
  using BrowsePrompt = std::function<std::optional<std::string>(QWidget* parent)>;

  // `communicator` is the program's shared link and must outlive the page.
  explicit CFlashPage(Communicator& communicator, QWidget* parent = nullptr);
  ~CFlashPage() override;

  // Tests put scripted answers here.
  void SetPrompts(std::shared_ptr<Prompts> prompts);
  void SetBrowsePrompt(BrowsePrompt prompt);
  // Whether the window system has taken the page's window away; by default
  // the platform is asked.
  void SetWindowGoneCheck(std::function<bool()> check);

  QWidget* Control(Part part) const;
  CStaticEx* Title() const { return title_; }
  bool Verified() const { return verified_; }
  const std::string& Status() const { return status_; }
  const std::string& FirmwarePath() const { return firmwarePath_; }
  bool FromFile() const { return fromFile_; }  // "Other firmware file" chosen
  bool Updating() const { return updating_; }

 signals:
  // True when an update starts, false when it has ended: the window holding
  // the page lets nothing else happen in between.
  void UpdateRunning(bool running);
  // The window was taken away while an update ran: the update was finished,
  // the owner told so, and the program should end.
  void WindowLostDuringUpdate();

 public slots:
  void OnVerify();
  void OnBrowse();
  void OnUpgrade();
  void OnSourceChanged();
  void OnFirmwareSelChange();

 public:
  void UpdateControls();
  void FillFirmwareList();
  // Lets the window repaint and the bar move while the update runs.
  void PumpMessages();

 protected:
  // Page activation: back to the unverified state.
  void showEvent(QShowEvent* event) override;

 private:
  // The status, the path and the source choice as the page holds them.
  void ShowState();
  // The last Verify found the bootloader in programming mode.
  bool IsVerifiedNow() const;

  Communicator& communicator_;
  std::shared_ptr<Prompts> prompts_;
  BrowsePrompt browse_;
  std::function<bool()> windowGone_;

  bool verified_ = false;
  // What the last Verify found; the update starts only from a bootloader in
  // programming mode, decided on this, not on the status text.
  std::optional<VerifyResult> lastVerify_;
  std::string status_;
  std::string firmwarePath_;
  bool fromFile_ = false;
  bool updating_ = false;

  CStaticEx* title_;
  QLineEdit* statusEdit_;
  QPushButton* verify_;
  QRadioButton* sourceList_;
  QRadioButton* sourceFile_;
  QButtonGroup* sourceGroup_;
  QListWidget* firmwareList_;
  QLabel* fileLabel_;
  QLineEdit* pathEdit_;
  QPushButton* browseButton_;
  QLabel* upgradeLabel_;
  QPushButton* upgrade_;
  QLabel* progressLabel_;
  QProgressBar* progress_;
  QLabel* steps_;
};

}  // namespace kt9
