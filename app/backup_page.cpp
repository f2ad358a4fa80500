#include "app/backup_page.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "app/device_job.h"
#include "app/pedal_panel.h"
#include "app/pictures.h"
#include "app/prompts.h"
#include "app/qt_operation_ui.h"
#include "app/static_ex.h"
#include "operations/backup_operation.h"
#include "operations/restore_operation.h"

namespace kt9 {

namespace {

struct PageText {
  const char* text;
  int x, y, width, height;
};

// The page's fixed texts with their places, in dialog units.
constexpr PageText kTexts[] = {
    {"Reads the KT-9 configuration and patches and saves it to a KT-9 Backup file.", 275, 70, 195, 25},
    {"Open a KT-9 Backup file and restore it to the KT-9. All existing data in the KT-9 will be overwritten.", 275,
     100, 190, 25},
    {"You need to first connect your PC to the KT-9 using a USB cable.", 185, 30, 230, 8},
    {"Dont' turn power off while these Backup or Restore operations are ongoing.", 185, 40, 255, 8},
};

}  // namespace

CBackupPage::CBackupPage(std::string& lastBackupPath, LinkOptions link, QWidget* parent)
    : CPropertyPage(QStringLiteral("Backup/Restore"), 481, 262, parent),
      lastBackupPath_(lastBackupPath),
      link_(std::move(link)),
      prompts_(std::make_shared<DialogPrompts>()),
      backup_([](OperationUi& ui, const LinkOptions& options, std::string& lastPath) {
        BackupSummary summary;
        const OperationOutcome outcome = RunBackup(ui, options, lastPath, &summary);
        // The owner sees where the backup went, as kt9 backup says it; a save
        // prompt closed after the whole read keeps nothing, which is said too.
        if (outcome.Completed()) ui.ShowMessage(SavedBackupMessage(summary));
        if (outcome.error == OperationError::Cancelled) ui.ShowMessage(kBackupNotSaved);
        return outcome.Completed();
      }),
      restore_([this](OperationUi& ui, const LinkOptions& options, std::string& lastPath) {
        planned_.everything = writeMatching_->isChecked();
        return RunPlannedRestore(*job_, ui, *prompts_, this, options, lastPath, planned_).Completed();
      }),
      title_(new CStaticEx(QStringLiteral("KT-9 Full Backup and Restore"), this)),
      panel_(new PedalPanel(link_, this)) {
  const DialogUnits& units = Units();

  auto* backup = new QPushButton(QStringLiteral("Backup..."), this);
  units.Place(backup, 185, 70, 80, 25);
  backup->setAccessibleName(QStringLiteral("Backup"));
  connect(backup, &QPushButton::clicked, this, &CBackupPage::OnBackup);
  auto* restore = new QPushButton(QStringLiteral("Restore..."), this);
  units.Place(restore, 185, 100, 80, 25);
  restore->setAccessibleName(QStringLiteral("Restore"));
  connect(restore, &QPushButton::clicked, this, &CBackupPage::OnRestore);

  // For an owner who suspects a record that reads back right but plays
  // wrong: off, the plan ticks only what differs from the pedal.
  writeMatching_ = new QCheckBox(QStringLiteral("Restore writes every record, even those that already match"), this);
  units.Place(writeMatching_, 185, 133, 290, 10);

  for (const PageText& text : kTexts) AddText(QString::fromUtf8(text.text), text.x, text.y, text.width, text.height);

  auto* picture = new QLabel(this);
  const QRect pictureCell = units.Rect(5, 5, 171, 248);
  picture->setGeometry(pictureCell);
  picture->setPixmap(PedalPicture(pictureCell.size(), devicePixelRatioF()));
  picture->setAccessibleName(QStringLiteral("KT-9"));

  units.Place(panel_, 185, 150, 290, 100);
  connect(panel_, &PedalPanel::PortChosen, this, [this](const QString& port) { SetPort(port.toStdString()); });

  units.Place(title_, 185, 10, 240, 15);
  SetUpPageTitle(*title_);
}

CBackupPage::~CBackupPage() = default;

void CBackupPage::SetRestoreFile(const std::string& path) {
  restoreFile_ = path;
  const QString name = QFileInfo(QString::fromStdString(path)).fileName();
  AddText(QStringLiteral("Ready to restore: ") + name + QStringLiteral(" (press Restore...)"), 185, 135, 290, 8)
      ->setAccessibleName(QStringLiteral("File ready to restore"));
}

void CBackupPage::SetPrompts(std::shared_ptr<Prompts> prompts) { prompts_ = std::move(prompts); }

void CBackupPage::SetOperations(Operation backup, Operation restore) {
  backup_ = std::move(backup);
  restore_ = std::move(restore);
}

void CBackupPage::OnBackup() { RunOperation(backup_, kReadCancelNote); }

void CBackupPage::OnRestore() {
  planned_ = PlannedRestore{};
  RunOperation(restore_, kRestoreCancelNote);
  ShowPlannedResult(*prompts_, this, planned_);
}

// The operation runs on a worker thread while this one keeps the window
// alive; the window stays disabled until it has ended.
void CBackupPage::RunOperation(const Operation& operation, const std::string& cancelNote) {
  if (!operation) return;
  DeviceJob job(*this, *prompts_, cancelNote);
  job.WindowUi().SetOpenStart(restoreFile_);
  job_ = &job;
  job.Run([&](OperationUi& ui) { operation(ui, link_, lastBackupPath_); });
  job_ = nullptr;
}

}  // namespace kt9
