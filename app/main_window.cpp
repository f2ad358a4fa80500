#include "app/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "app/pictures.h"
#include "app/platform_shell.h"
#include "app/program_state.h"
#include "app/program_texts.h"
#include "app/property_sheet.h"
#include "app/backup_page.h"
#include "app/flash_page.h"
#include "app/patches_page.h"
#include "app/pedal_panel.h"

namespace kt9 {

namespace {

// The sheet's own frame sits this far outside the rectangle marked for it,
// so the pages' content lines up with the marked place.
constexpr int kSheetOffset = 7;

}  // namespace

CKT9AssistantDlg::CKT9AssistantDlg(ProgramState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      sheet_(new CKT9PropertySheet(this)) {
  const DialogUnits units(font());
  setWindowTitle(QString::fromUtf8(kMainCaption));
  setWindowIcon(ProgramIcon());
  setFixedSize(units.Size(511, 322));

  // Tabs in this order; each page's tab shows its title.
  auto* backupPage = new CBackupPage(state.lastBackupPath, state.link, sheet_);
  if (!state.restoreFile.empty()) backupPage->SetRestoreFile(state.restoreFile);
  sheet_->AddPage(backupPage);
  auto* flashPage = new CFlashPage(state.communicator, sheet_);
  sheet_->AddPage(flashPage);
  // The librarian comes after the two pages owners know.
  patchesPage_ = new CPatchesPage(state.lastBackupPath, state.link, sheet_);
  sheet_->AddPage(patchesPage_);
  // A file named at the start is ready to look at as well as to restore.
  if (!state.restoreFile.empty()) patchesPage_->OpenFile(state.restoreFile);
  connect(backupPage->Panel(), &PedalPanel::PortChosen, patchesPage_,
          [this](const QString& port) { patchesPage_->SetPort(port.toStdString()); });
  setAcceptDrops(true);
  connect(flashPage, &CFlashPage::UpdateRunning, this, [this](bool running) { LockForUpdate(running); });
  // Gone from the screen, the window cannot be closed by the owner: the
  // program ends once the update it ran has ended.
  connect(flashPage, &CFlashPage::WindowLostDuringUpdate, this, [this] { QDialog::done(QDialog::Accepted); });

  const QRect marked = units.Rect(5, 5, 505, 285);
  sheet_->setGeometry(QRect(marked.topLeft() - QPoint(kSheetOffset, kSheetOffset), sheet_->sizeHint()));

  quit_ = new QPushButton(QStringLiteral("Quit"), this);
  quit_->setDefault(true);
  units.Place(quit_, 440, 295, 50, 14);
  connect(quit_, &QPushButton::clicked, this, &QDialog::accept);

  // The about box is modal: opened from inside the update's message pump,
  // it would hold the update until it is closed.
  InstallAboutEntry(*this, QString::fromUtf8(kAboutMenuText), [this] {
    if (!lockedForUpdate_) ShowAboutBox();
  });
}

void CKT9AssistantDlg::LockForUpdate(bool locked) {
  lockedForUpdate_ = locked;
  // A disabled tab cannot be chosen, and its page with its buttons is
  // disabled along with it.
  for (int i = 0; i < sheet_->count(); ++i) {
    if (i != sheet_->currentIndex()) sheet_->setTabEnabled(i, !locked);
  }
  quit_->setEnabled(!locked);
  // A close asked for during the update (the close box, the system ending
  // the session) is carried out once the update has ended.
  if (!locked && closeAskedDuringUpdate_) {
    closeAskedDuringUpdate_ = false;
    QDialog::done(QDialog::Accepted);
  }
}

void CKT9AssistantDlg::done(int result) {
  if (lockedForUpdate_) return;
  QDialog::done(result);
}

void CKT9AssistantDlg::closeEvent(QCloseEvent* event) {
  if (lockedForUpdate_) closeAskedDuringUpdate_ = true;
  if (!isEnabled() || lockedForUpdate_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

namespace {

// The one backup file a drag carries, or nothing.
QString DroppedBackup(const QMimeData* data) {
  if (data == nullptr || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return {};
  const QString path = data->urls().front().toLocalFile();
  return path.endsWith(QStringLiteral(".kt9"), Qt::CaseInsensitive) ? path : QString();
}

}  // namespace

void CKT9AssistantDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (isEnabled() && !lockedForUpdate_ && !DroppedBackup(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// A backup dropped anywhere on the window opens on the Patches page.
void CKT9AssistantDlg::dropEvent(QDropEvent* event) {
  const QString path = DroppedBackup(event->mimeData());
  if (path.isEmpty() || !isEnabled() || lockedForUpdate_) return;
  event->acceptProposedAction();
  sheet_->setCurrentWidget(patchesPage_);
  patchesPage_->OpenFile(path.toStdString());
}

void CKT9AssistantDlg::ShowAboutBox() {
  CAboutDlg about(this);
  about.exec();
}

}  // namespace kt9
