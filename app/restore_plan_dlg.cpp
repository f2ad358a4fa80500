#include "app/restore_plan_dlg.h"
#include "app/selection_colours.h"

#include "app/qt_text.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kt9 {

namespace {

constexpr int kSlotRole = Qt::UserRole;

QString Heading(const RestorePlan& plan) {
  return QStringLiteral("Restore %1 into the KT-9 (%2 layout). The records that differ are ticked; only the ticked "
                        "ones are written.")
      .arg(FromUtf8(plan.source), QString::fromUtf8(LayoutName(plan.pedalLayout)));
}

QString Losses(const RestorePlan& plan) {
  if (plan.losses.empty()) return {};
  QString text = QStringLiteral("The file is in the %1 layout. The %2 layout of this KT-9 cannot hold these "
                                "settings of the file, so they will be left out:")
                     .arg(QString::fromUtf8(LayoutName(plan.fileLayout)), QString::fromUtf8(LayoutName(plan.pedalLayout)));
  for (const std::string& loss : plan.losses) text += QStringLiteral("\n- ") + FromUtf8(loss);
  return text;
}

QString Change(const PlanRow& row) {
  if (row.changes == 0) return QStringLiteral("same");
  return row.changes == 1 ? QStringLiteral("differs (1 value)") : QStringLiteral("differs (%1 values)").arg(row.changes);
}

}  // namespace

RestorePlanDlg::RestorePlanDlg(RestorePlan plan, QWidget* parent)
    : QDialog(parent), plan_(std::move(plan)), rows_(new QTreeWidget(this)) {
  setWindowTitle(QStringLiteral("Restore plan"));
  setEnabled(true);  // its parent window is disabled while the restore runs
  KeepSelectionVisible(*rows_);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(Heading(plan_), this);
  heading->setWordWrap(true);
  heading->setAccessibleName(QStringLiteral("What the restore does"));
  layout->addWidget(heading);
  if (const QString losses = Losses(plan_); !losses.isEmpty()) {
    auto* label = new QLabel(losses, this);
    label->setWordWrap(true);
    label->setObjectName("losses");
    label->setAccessibleName(QStringLiteral("What the conversion leaves out"));
    layout->addWidget(label);
  }
  rows_->setObjectName("planRows");
  rows_->setAccessibleName(QStringLiteral("Records to write"));
  rows_->setRootIsDecorated(false);
  rows_->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("In the file"), QStringLiteral("In the KT-9 now"),
                          QStringLiteral("Change")});
  for (const PlanRow& row : plan_.rows) {
    auto* item = new QTreeWidgetItem(rows_);
    item->setText(0, FromUtf8(RowTitle(row.slot)));
    item->setText(1, FromUtf8(row.fileName));
    item->setText(2, FromUtf8(row.pedalName));
    item->setText(3, Change(row));
    item->setData(0, kSlotRole, row.slot);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
  }
  rows_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(rows_, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* write = buttons->addButton(QStringLiteral("Write the ticked records"), QDialogButtonBox::AcceptRole);
  write->setAccessibleName(write->text());
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setAccessibleName(QStringLiteral("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(640, 480);
}

void RestorePlanDlg::ReadTicks() {
  for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = rows_->topLevelItem(i);
    plan_.SetTicked(item->data(0, kSlotRole).toInt(), item->checkState(0) == Qt::Checked);
  }
}

const RestorePlan& RestorePlanDlg::Plan() {
  ReadTicks();
  return plan_;
}

void RestorePlanDlg::SetTicked(int slot, bool ticked) {
  for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = rows_->topLevelItem(i);
    if (item->data(0, kSlotRole).toInt() == slot) item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void ShowRestoreResult(QWidget* parent, const std::string& title, const std::vector<std::string>& lines) {
  QDialog box(parent);
  box.setEnabled(true);
  box.setWindowTitle(FromUtf8(title));
  auto* layout = new QVBoxLayout(&box);
  auto* list = new QListWidget(&box);
  list->setObjectName("resultRows");
  list->setAccessibleName(QStringLiteral("What became of each record"));
  for (const std::string& line : lines) list->addItem(FromUtf8(line));
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.resize(480, 360);
  box.exec();
}

}  // namespace kt9
