#include "app/prompts.h"

#include "app/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStandardPaths>

#include <ctime>

#include "app/restore_plan_dlg.h"
#include "backup/backup_name.h"

namespace kt9 {

namespace {

constexpr const char* kBackupFilter = "KT-9 Backup (*.kt9)";

// During an operation the prompts' parent window is disabled, and a child
// window takes over that state; a prompt must stay usable all the same.
template <typename Box>
std::unique_ptr<Box> MakeEnabled(QWidget* parent) {
  auto box = std::make_unique<Box>(parent);
  box->setEnabled(true);
  return box;
}

// The folder a file prompt was last answered in, for the next prompt that is
// given no file of its own: Windows' own dialog would start in the program's
// folder, where no owner keeps backups.
QString& LastFolder() {
  static QString folder;
  return folder;
}

std::unique_ptr<QFileDialog> MakeBackupFileDialog(QWidget* parent) {
  auto dialog = MakeEnabled<QFileDialog>(parent);
  dialog->setNameFilter(QString::fromUtf8(kBackupFilter));
  // A name typed without an extension still gets ".kt9", so the file shows
  // up in the restore's prompt, which lists backup files only.
  dialog->setDefaultSuffix(QStringLiteral("kt9"));
  return dialog;
}

void SelectInitial(QFileDialog& dialog, const std::string& path) {
  const QFileInfo initial(FromUtf8(path));
  dialog.setDirectory(initial.absolutePath());
  dialog.selectFile(initial.fileName());
}

// Keeps the widest line of a message from setting the box's width alone: a
// short text such as "Device not found" makes a box so narrow that the
// window system cuts its title.
void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const QFontMetrics metrics(box.font());
  // The title bar's buttons and icon take about eight lines' height.
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

void StartInLastFolder(QFileDialog& dialog) {
  const QString folder = LastFolder().isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : LastFolder();
  if (!folder.isEmpty()) dialog.setDirectory(folder);
}

void SetLastFolder(const std::string& path) { LastFolder() = QFileInfo(FromUtf8(path)).absolutePath(); }

std::optional<std::string> RunFilePrompt(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  LastFolder() = QFileInfo(chosen).absolutePath();
  return QDir::toNativeSeparators(chosen).toStdString();
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const std::string& text, bool question) {
  auto box = MakeEnabled<QMessageBox>(parent);
  box->setIcon(QMessageBox::NoIcon);
  box->setWindowTitle(QGuiApplication::applicationDisplayName());
  KeepTitleWhole(*box);
  box->setTextFormat(Qt::PlainText);
  box->setText(FromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  if (question) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
  } else {
    box->setStandardButtons(QMessageBox::Ok);
  }
  return box;
}

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const std::string& initialPath) {
  auto dialog = MakeBackupFileDialog(parent);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // The backup replaces an existing file without a question.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!initialPath.empty()) {
    SelectInitial(*dialog, initialPath);
  } else {
    StartInLastFolder(*dialog);
    // The same name kt9 backup gives a backup made without one.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (const std::tm* converted = std::localtime(&now)) local = *converted;
    dialog->selectFile(FromUtf8(DefaultBackupName(local)));
  }
  return dialog;
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const std::string& initialPath) {
  auto dialog = MakeBackupFileDialog(parent);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  if (!initialPath.empty()) {
    SelectInitial(*dialog, initialPath);
  } else {
    StartInLastFolder(*dialog);
  }
  return dialog;
}

void DialogPrompts::Message(QWidget* parent, const std::string& text) { MakeMessageBox(parent, text, false)->exec(); }

void DialogPrompts::MessageWithDetail(QWidget* parent, const std::string& text, const std::string& detail) {
  std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, text, false);
  if (!detail.empty()) box->setInformativeText(FromUtf8(detail));
  box->exec();
}

bool DialogPrompts::Question(QWidget* parent, const std::string& text) {
  return MakeMessageBox(parent, text, true)->exec() == QMessageBox::Yes;
}

std::optional<std::string> DialogPrompts::SavePath(QWidget* parent, const std::string& initialPath) {
  return RunFilePrompt(*MakeSaveDialog(parent, initialPath));
}

std::optional<std::string> DialogPrompts::OpenPath(QWidget* parent, const std::string& initialPath) {
  return RunFilePrompt(*MakeOpenDialog(parent, initialPath));
}

bool DialogPrompts::ChooseRecords(QWidget* parent, RestorePlan& plan) {
  RestorePlanDlg dialog(plan, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  plan = dialog.Plan();
  return true;
}

void DialogPrompts::RestoreResult(QWidget* parent, const std::vector<std::string>& lines) {
  ShowRestoreResult(parent, "Restore result", lines);
}

}  // namespace kt9
