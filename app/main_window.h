// CKT9AssistantDlg: the main window. It holds the property sheet with the
// pages, placed where the designed layout marks it, and the "Quit" button;
// the about box hangs off the window's platform entry (see platform_shell.h).
#pragma once

#include <QDialog>

class QPushButton;

namespace kt9 {

class CKT9PropertySheet;
class CPatchesPage;
struct ProgramState;

class CKT9AssistantDlg : public QDialog {
 public:
  explicit CKT9AssistantDlg(ProgramState& state, QWidget* parent = nullptr);

  CKT9PropertySheet* Sheet() const { return sheet_; }
  CPatchesPage* PatchesPage() const { return patchesPage_; }
  void ShowAboutBox();

  // While a firmware update runs, the window serves it alone: the other
  // tab, Quit, the close box, Escape and the about box do nothing. A pedal
  // whose flash is half written must see the update through.
  void LockForUpdate(bool locked);
  bool LockedForUpdate() const { return lockedForUpdate_; }

  // Quit and Escape end the window through here.
  void done(int result) override;

 protected:
  // A disabled window (a backup or restore is running) is not closed: the
  // operation must be allowed to finish writing the pedal or the file.
  // Neither is a window locked for an update.
  void closeEvent(QCloseEvent* event) override;
  // A backup file dropped on the window opens on the Patches page.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  CKT9PropertySheet* sheet_;
  CPatchesPage* patchesPage_ = nullptr;
  QPushButton* quit_ = nullptr;
  bool lockedForUpdate_ = false;
  bool closeAskedDuringUpdate_ = false;
};

}  // namespace kt9
