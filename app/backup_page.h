// CBackupPage: the "Backup/Restore" page. Its two buttons run the backup and
// the restore through the toolkit-free operations on a worker thread, with
// the page's prompts and a "Please wait" window owned by the page; the click
// returns when the operation has ended. The restore shows its plan first:
// the records that differ from the pedal's are ticked, or every record when
// the page's check box asks for them all.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/planned_restore.h"
#include "app/property_page.h"
#include "link/communicator.h"

class QCheckBox;

namespace kt9 {

class CStaticEx;
class DeviceJob;
class OperationUi;
class PedalPanel;
class Prompts;

class CBackupPage : public CPropertyPage {
  Q_OBJECT

 public:
  // An operation as the buttons run it: the prompts and progress, the link
  // settings, and the program-wide path of the last backup file, which it
  // updates. Its result is for callers that need it; the operation shows its
  // own messages.
  using Operation = std::function<bool(OperationUi& ui, const LinkOptions& link, std::string& lastBackupPath)>;

  // `lastBackupPath` must outlive the page.
  CBackupPage(std::string& lastBackupPath, LinkOptions link, QWidget* parent = nullptr);
  ~CBackupPage() override;

  // Tests put scripted answers and operations of their own here.
  void SetPrompts(std::shared_ptr<Prompts> prompts);
  void SetOperations(Operation backup, Operation restore);

  CStaticEx* Title() const { return title_; }
  PedalPanel* Panel() const { return panel_; }

  // The port the owner picked in the pedal panel (empty: discover it).
  void SetPort(const std::string& port) { link_.port = port; }

  // The file the program was started with: named on the page and proposed
  // by the restore's open prompt.
  void SetRestoreFile(const std::string& path);
  const std::string& RestoreFile() const { return restoreFile_; }

 public slots:
  void OnBackup();
  void OnRestore();

 private:
  void RunOperation(const Operation& operation, const std::string& cancelNote);

  std::string& lastBackupPath_;
  LinkOptions link_;
  std::shared_ptr<Prompts> prompts_;
  Operation backup_;
  Operation restore_;
  CStaticEx* title_;
  PedalPanel* panel_;
  QCheckBox* writeMatching_ = nullptr;  // the plan proposes every record, matching or not
  std::string restoreFile_;
  DeviceJob* job_ = nullptr;  // the job under way
  PlannedRestore planned_;
};

}  // namespace kt9
