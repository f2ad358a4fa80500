#include "app/patches_page.h"
#include "app/selection_colours.h"

#include "app/qt_text.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/device_job.h"
#include "app/prompts.h"
#include "app/recent_files.h"
#include "app/restore_plan.h"
#include "app/value_tree.h"
#include "records/field_diff.h"
#include "records/field_walk.h"
#include "records/layout_conversion.h"
#include "operations/pedal_records.h"
#include "backup/safety_store.h"

namespace kt9 {

namespace {

constexpr int kSlotRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole;

QString Describe(const LoadedBackup& backup) {
  QString text = backup.FromPedal() ? QStringLiteral("Read from the KT-9 at %1").arg(ShortDate(backup.when))
                                    : QStringLiteral("Open: %1").arg(backup.Heading());
  text += QStringLiteral(", %1 layout, %2 patches.")
              .arg(QString::fromUtf8(LayoutName(backup.contents.layout)))
              .arg(backup.contents.patches.size());
  if (!backup.note.isEmpty()) text += QLatin1Char(' ') + backup.note;
  return text;
}

const Record* RecordOf(const BackupContents& contents, int slot) {
  if (slot == kSystemRow) return &contents.system;
  const auto index = static_cast<std::size_t>(slot);
  return index < contents.patches.size() ? &contents.patches[index] : nullptr;
}

QTreeWidget* MakeTree(const QString& name, const QStringList& headings, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(name);
  tree->setAccessibleName(name);
  tree->setHeaderLabels(headings);
  tree->setRootIsDecorated(false);
  tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  KeepSelectionVisible(*tree);
  return tree;
}

}  // namespace

CPatchesPage::CPatchesPage(std::string& lastBackupPath, LinkOptions link, QWidget* parent)
    : CPropertyPage(QStringLiteral("Patches"), 481, 262, parent),
      lastBackupPath_(lastBackupPath),
      link_(std::move(link)),
      prompts_(std::make_shared<DialogPrompts>()),
      source_(new QLabel(QStringLiteral("Open a KT-9 Backup file, drop one on the window, or read the KT-9."), this)),
      comparison_(new QLabel(this)),
      slots_(new QTableWidget(this)),
      tabs_(new QTabWidget(this)),
      values_(MakeTree(QStringLiteral("Values"), {QStringLiteral("Field")}, this)),
      differingOnly_(new QCheckBox(QStringLiteral("differing only"), this)),
      history_(MakeTree(QStringLiteral("History"),
                        {QStringLiteral("Date"), QStringLiteral("File"), QStringLiteral("Name"),
                         QStringLiteral("What changed")},
                        this)),
      safety_(MakeTree(QStringLiteral("Safety backups"), {QStringLiteral("Date"), QStringLiteral("File")}, this)),
      recent_(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  buttons->addWidget(AddButton(QStringLiteral("Open..."), &CPatchesPage::OnOpen));
  recent_->setText(QStringLiteral("Recent"));
  recent_->setAccessibleName(QStringLiteral("Recent files"));
  recent_->setPopupMode(QToolButton::InstantPopup);
  recent_->setMenu(new QMenu(recent_));
  // Room for the menu arrow beside the word, which styles draw over its end.
  recent_->setMinimumWidth(recent_->fontMetrics().horizontalAdvance(recent_->text()) +
                           3 * recent_->fontMetrics().height());
  buttons->addWidget(recent_);
  buttons->addWidget(AddButton(QStringLiteral("Read KT-9"), &CPatchesPage::OnReadPedal));
  buttons->addSpacing(12);
  buttons->addWidget(AddButton(QStringLiteral("Compare with file..."), &CPatchesPage::OnCompareFile));
  buttons->addWidget(AddButton(QStringLiteral("Compare with KT-9"), &CPatchesPage::OnComparePedal));
  buttons->addSpacing(12);
  restore_ = AddButton(QStringLiteral("Restore..."), &CPatchesPage::OnRestore);
  buttons->addWidget(restore_);
  buttons->addStretch(1);

  source_->setObjectName("source");
  source_->setAccessibleName(QStringLiteral("Open backup"));
  source_->setWordWrap(true);
  comparison_->setObjectName("comparison");
  comparison_->setAccessibleName(QStringLiteral("Compared with"));
  comparison_->setWordWrap(true);
  layout->addWidget(source_);
  layout->addWidget(comparison_);

  slots_->setObjectName("Patches");
  KeepSelectionVisible(*slots_);
  slots_->setAccessibleName(QStringLiteral("Patches"));
  slots_->setColumnCount(3);
  slots_->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Compared")});
  slots_->verticalHeader()->hide();
  // Rows as tight as the value list's beside it: 100 of them are scrolled.
  slots_->verticalHeader()->setMinimumSectionSize(1);
  slots_->verticalHeader()->setDefaultSectionSize(slots_->fontMetrics().height() + 4);
  slots_->setSelectionBehavior(QAbstractItemView::SelectRows);
  slots_->setSelectionMode(QAbstractItemView::SingleSelection);
  slots_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  slots_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  slots_->horizontalHeader()->setStretchLastSection(true);
  slots_->setColumnHidden(2, true);
  connect(slots_, &QTableWidget::itemSelectionChanged, this, &CPatchesPage::Refresh);

  auto* valuesTab = new QWidget(tabs_);
  auto* valuesLayout = new QVBoxLayout(valuesTab);
  valuesLayout->setContentsMargins(2, 2, 2, 2);
  differingOnly_->setAccessibleName(QStringLiteral("differing only"));
  differingOnly_->setEnabled(false);
  connect(differingOnly_, &QCheckBox::toggled, this, &CPatchesPage::ApplyFilter);
  valuesLayout->addWidget(differingOnly_);
  values_->setRootIsDecorated(true);
  valuesLayout->addWidget(values_);
  tabs_->addTab(valuesTab, QStringLiteral("Values"));

  restoreVersion_ = AddButton(QStringLiteral("Restore this version of the patch..."), &CPatchesPage::OnRestoreVersion);
  AddListTab(QStringLiteral("History"), *history_, *restoreVersion_);
  undo_ = AddButton(QStringLiteral("Undo last restore"), &CPatchesPage::OnUndo);
  AddListTab(QStringLiteral("Safety backups"), *safety_, *undo_);
  tabs_->setAccessibleName(QStringLiteral("Views of the selected record"));
  connect(tabs_, &QTabWidget::currentChanged, this, &CPatchesPage::Refresh);
  // A safety backup is opened like any backup, to look at before an undo.
  connect(safety_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OpenFile(item->data(0, kPathRole).toString().toStdString()); });

  auto* splitter = new QSplitter(this);
  splitter->addWidget(slots_);
  splitter->addWidget(tabs_);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  FillRecentMenu(LoadRecentFiles());
  FillSafetyBackups();
  Refresh();
}

CPatchesPage::~CPatchesPage() = default;

QPushButton* CPatchesPage::AddButton(const QString& text, void (CPatchesPage::*slot)()) {
  auto* button = new QPushButton(text, this);
  button->setAccessibleName(QString(text).remove(QStringLiteral("...")));
  connect(button, &QPushButton::clicked, this, slot);
  return button;
}

// A tab holding a list with its one button under it.
void CPatchesPage::AddListTab(const QString& title, QTreeWidget& list, QPushButton& button) {
  auto* tab = new QWidget(tabs_);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(&list);
  layout->addWidget(&button, 0, Qt::AlignLeft);
  tabs_->addTab(tab, title);
}

void CPatchesPage::SetPrompts(std::shared_ptr<Prompts> prompts) { prompts_ = std::move(prompts); }

bool CPatchesPage::OpenFile(const std::string& path) {
  QString error;
  std::optional<LoadedBackup> loaded = LoadBackupToView(path, &error);
  if (!loaded) {
    prompts_->Message(this, error.toStdString());
    return false;
  }
  FillRecentMenu(RememberRecentFile(path));
  Show(std::move(*loaded));
  return true;
}

void CPatchesPage::OnOpen() {
  const std::optional<std::string> path = prompts_->OpenPath(this, shown_ ? shown_->path : lastBackupPath_);
  if (path) OpenFile(*path);
}

void CPatchesPage::FillRecentMenu(const std::vector<std::string>& files) {
  QMenu* menu = recent_->menu();
  menu->clear();
  for (const std::string& file : files) {
    const std::string path = file;
    menu->addAction(FromUtf8(file), this, [this, path] { OpenFile(path); });
  }
  recent_->setEnabled(!files.empty());
}

std::optional<LoadedBackup> CPatchesPage::ReadPedal() {
  std::optional<BackupContents> contents;
  OperationOutcome failure;
  DeviceJob job(*this, *prompts_, kReadCancelNote);
  job.Run([&](OperationUi& ui) { contents = ReadWholePedal(ui, link_, failure); });
  if (contents) return PedalBackup(std::move(*contents));
  if (failure.error == OperationError::Stopped) {
    prompts_->Message(this, "Stopped: nothing was read. The KT-9 is unchanged.");
  } else if (failure.error == OperationError::ReadFailed) {
    prompts_->Message(this, "Failed: Not all patches could be read from the KT-9 Device");
  }
  return std::nullopt;
}

void CPatchesPage::OnReadPedal() {
  if (std::optional<LoadedBackup> pedal = ReadPedal()) Show(std::move(*pedal));
}

bool CPatchesPage::CompareWithFile(const std::string& path) {
  if (!shown_) return false;
  QString error;
  std::optional<LoadedBackup> other = LoadBackupToView(path, &error);
  if (!other) {
    prompts_->Message(this, error.toStdString());
    return false;
  }
  SetComparison(std::move(other));
  return true;
}

void CPatchesPage::OnCompareFile() {
  if (!shown_) return;
  if (const std::optional<std::string> path = prompts_->OpenPath(this, lastBackupPath_)) CompareWithFile(*path);
}

void CPatchesPage::OnComparePedal() {
  if (!shown_) return;
  if (std::optional<LoadedBackup> pedal = ReadPedal()) SetComparison(std::move(pedal));
}

void CPatchesPage::Show(LoadedBackup backup) {
  shown_ = std::move(backup);
  source_->setText(Describe(*shown_));
  other_.reset();
  differs_.clear();
  comparison_->clear();
  FillSlots();
  SelectSlot(kSystemRow);
  Refresh();
}

// The second source compared in the first one's layout, as `kt9 diff`
// compares: converted as a restore into a pedal of that generation would
// write it.
void CPatchesPage::SetComparison(std::optional<LoadedBackup> other) {
  other_ = std::move(other);
  QString text = QStringLiteral("Compared with %1").arg(other_->Heading());
  if (other_->contents.layout != shown_->contents.layout) {
    text += QStringLiteral(" (%1 layout, converted to the %2 layout to compare)")
                .arg(QString::fromUtf8(LayoutName(other_->contents.layout)),
                     QString::fromUtf8(LayoutName(shown_->contents.layout)));
    ConvertContents(other_->contents, shown_->contents.layout);
  }
  const BackupDiff diff = DiffBackups(shown_->contents, other_->contents);
  differs_.assign(1 + shown_->contents.patches.size(), false);
  differs_[0] = !diff.system.empty();
  for (const PatchChanges& patch : diff.patches) {
    if (patch.slot + 1 < differs_.size()) differs_[patch.slot + 1] = true;
  }
  const auto count = std::count(differs_.begin(), differs_.end(), true);
  text += count == 0 ? QStringLiteral(": everything is the same.")
                     : QStringLiteral(": %1 of %2 records differ.").arg(count).arg(differs_.size());
  comparison_->setText(text);
  FillSlots();
  Refresh();
}

std::vector<int> CPatchesPage::DifferingSlots() const {
  std::vector<int> differing;
  for (std::size_t i = 0; i < differs_.size(); ++i) {
    if (differs_[i]) differing.push_back(static_cast<int>(i) - 1);
  }
  return differing;
}

void CPatchesPage::FillSlots() {
  const int selected = SelectedSlot();
  slots_->clearContents();
  slots_->setRowCount(0);
  if (!shown_) return;
  const BackupContents& contents = shown_->contents;
  slots_->setRowCount(static_cast<int>(1 + contents.patches.size()));
  const QBrush highlight(DifferenceColour());
  for (int row = 0; row < slots_->rowCount(); ++row) {
    const int slot = row - 1;
    auto* number = new QTableWidgetItem(slot == kSystemRow ? QString() : QString::number(slot + 1));
    number->setData(kSlotRole, slot);
    number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString name = slot == kSystemRow
                             ? QStringLiteral("System settings")
                             : FromUtf8(PrintableText(ReadText(contents.patches[static_cast<std::size_t>(slot)],
                                                               kPatchNameOffset, kPatchNameSize)));
    auto* nameItem = new QTableWidgetItem(name);
    auto* mark = new QTableWidgetItem();
    if (!differs_.empty()) {
      const bool differs = differs_[static_cast<std::size_t>(row)];
      mark->setText(differs ? QStringLiteral("different") : QStringLiteral("equal"));
      if (differs) {
        for (QTableWidgetItem* item : {number, nameItem, mark}) item->setBackground(highlight);
      }
    }
    slots_->setItem(row, 0, number);
    slots_->setItem(row, 1, nameItem);
    slots_->setItem(row, 2, mark);
  }
  slots_->setColumnHidden(2, differs_.empty());
  differingOnly_->setEnabled(!differs_.empty());
  ApplyFilter();
  SelectSlot(selected);
}

void CPatchesPage::ApplyFilter() {
  const bool only = differingOnly_->isChecked() && !differs_.empty();
  for (int row = 0; row < slots_->rowCount(); ++row) {
    slots_->setRowHidden(row, only && !differs_[static_cast<std::size_t>(row)]);
  }
  ShowValues();
}

void CPatchesPage::SelectSlot(int slot) {
  if (slot + 1 < slots_->rowCount()) slots_->selectRow(slot + 1);
}

int CPatchesPage::SelectedSlot() const {
  const QList<QTableWidgetItem*> selected = slots_->selectedItems();
  for (const QTableWidgetItem* item : selected) {
    if (item->column() == 0) return item->data(kSlotRole).toInt();
  }
  return kSystemRow;
}

void CPatchesPage::ShowValues() {
  values_->clear();
  if (!shown_) return;
  const int slot = SelectedSlot();
  const Record* first = RecordOf(shown_->contents, slot);
  if (first == nullptr) return;
  const RecordType& type = slot == kSystemRow ? SystemRecordType() : PatchRecordType();
  std::optional<ShownRecord> second;
  if (other_) {
    if (const Record* record = RecordOf(other_->contents, slot)) second = ShownRecord{record, other_->Heading()};
  }
  FillValueTree(*values_, type, shown_->contents.layout, ShownRecord{first, shown_->Heading()}, second,
                differingOnly_->isChecked() && second.has_value());
}

std::vector<std::string> CPatchesPage::SafetyFiles() const {
  const std::optional<std::string> folder = SafetyBackupFolder();
  return folder ? ListSafetyBackups(*folder) : std::vector<std::string>{};
}

void CPatchesPage::FillSafetyBackups() {
  safety_->clear();
  std::vector<std::string> files = SafetyFiles();
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    const QFileInfo info(FromUtf8(*file));
    auto* item = new QTreeWidgetItem(safety_);
    item->setText(0, info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    item->setText(1, info.fileName());
    item->setData(0, kPathRole, FromUtf8(*file));
  }
  undo_->setEnabled(!files.empty());
}

// The folder the owner keeps backups in: the open file's, or the last one
// saved or restored. The safety backups are listed apart.
void CPatchesPage::FillHistory() {
  history_->clear();
  versions_.clear();
  const int slot = SelectedSlot();
  restoreVersion_->setEnabled(false);
  if (!shown_ || slot == kSystemRow) return;
  const std::string anchor = shown_->FromPedal() ? lastBackupPath_ : shown_->path;
  const std::vector<std::string> safety = SafetyFiles();
  std::vector<std::string> files;
  if (!anchor.empty()) {
    for (std::string& file : BackupFilesIn(QFileInfo(FromUtf8(anchor)).absolutePath().toStdString())) {
      if (std::find(safety.begin(), safety.end(), file) == safety.end()) files.push_back(std::move(file));
    }
  }
  versions_ = PatchHistory(files, safety, slot, shown_->contents.layout);
  for (const PatchVersion& version : versions_) {
    auto* item = new QTreeWidgetItem(history_);
    item->setText(0, ShortDate(version.when));
    item->setText(1, QFileInfo(FromUtf8(version.path)).fileName() +
                         (version.safety ? QStringLiteral(" (safety backup)") : QString()));
    item->setText(2, FromUtf8(version.name));
    item->setText(3, FromUtf8(DescribeChanges(version.changes)));
    item->setData(0, kPathRole, FromUtf8(version.path));
  }
  restoreVersion_->setEnabled(!versions_.empty());
}

void CPatchesPage::Refresh() {
  restore_->setEnabled(shown_.has_value() && !shown_->FromPedal());
  ShowValues();
  if (tabs_->currentIndex() == 1) FillHistory();
}

void CPatchesPage::RunPlanned(const std::string& path, std::optional<std::vector<int>> only) {
  PlannedRestore planned;
  planned.only = std::move(only);
  {
    DeviceJob job(*this, *prompts_, kRestoreCancelNote);
    job.WindowUi().SetOpenAnswer(path);
    job.Run([&](OperationUi& ui) { RunPlannedRestore(job, ui, *prompts_, this, link_, lastBackupPath_, planned); });
  }
  ShowPlannedResult(*prompts_, this, planned);
  FillSafetyBackups();
  Refresh();
}

void CPatchesPage::OnRestore() {
  if (shown_ && !shown_->FromPedal()) RunPlanned(shown_->path, std::nullopt);
}

void CPatchesPage::OnUndo() {
  const std::vector<std::string> files = SafetyFiles();
  if (!files.empty()) RunPlanned(files.back(), std::nullopt);
}

void CPatchesPage::OnRestoreVersion() {
  const QTreeWidgetItem* item = history_->currentItem();
  if (item == nullptr && history_->topLevelItemCount() > 0) item = history_->topLevelItem(0);
  if (item == nullptr) return;
  RunPlanned(item->data(0, kPathRole).toString().toStdString(), std::vector<int>{SelectedSlot()});
}

}  // namespace kt9
