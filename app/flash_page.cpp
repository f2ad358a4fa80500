#include "app/flash_page.h"

#include "app/qt_text.h"
#include "app/worker_ui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "app/pictures.h"
#include "app/platform_shell.h"
#include "app/prompts.h"
#include "app/qt_operation_ui.h"
#include "app/selection_colours.h"
#include "app/static_ex.h"
#include "operations/verify.h"
#include "protocol/pedal_mode.h"
#include "firmware/program_folder.h"
#include "operations/update_procedure.h"
#include "link/communicator.h"

namespace kt9 {

namespace {

constexpr const char* kStepsText =
    "STEPS TO ACTIVATE PROGRAMMING MODE:\n"
    "1. You need to connect a USB cable between the PC and the KT-9\n"
    "2. Turn KT-9 OFF!\n"
    "3. Press down the 'A'-footswitch and keep it pressed while turning KT-9 ON!\n"
    "4. All LED's should now flash, release 'A' footswitch.";

// The firmware the pedal's owners are pointed to first.
constexpr const char* kRecommendedFirmware = "KT-9 V2.4";
constexpr const char* kRecommendedSuffix = "\t (Recommended!)";
constexpr int kListTabStop = 120;  // dialog units

// Where the list keeps the name of an entry's file (the entry's text lacks
// the extension, and on a case-sensitive file system its case matters).
constexpr int kFilePathRole = Qt::UserRole;

// Draws an entry's text up to its first tab, and the rest from one tab stop.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(int tabStop, QObject* parent) : QStyledItemDelegate(parent), tabStop_(tabStop) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QColor under = DrawBackground(*painter, item, *style);
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(TextColour(item, under));
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text.left(tab));
    if (tab >= 0) {
      const QRect rest = box.adjusted(tabStop_, 0, 0, 0);
      painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, text.mid(tab + 1));
    }
    painter->restore();
  }

 private:
  // Draws the entry without its text and returns the colour the style put
  // behind it. Styles draw a selection their own way: Windows' own draws a
  // light one for which the palette's white selected text cannot be read.
  static QColor DrawBackground(QPainter& painter, const QStyleOptionViewItem& item, QStyle& style) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage back(item.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    back.setDevicePixelRatio(ratio);
    back.fill(Qt::transparent);
    {
      QPainter onBack(&back);
      onBack.translate(-item.rect.topLeft());
      style.drawControl(QStyle::CE_ItemViewItem, &item, &onBack, item.widget);
    }
    painter.drawImage(item.rect.topLeft(), back);
    const QColor drawn = back.pixelColor(back.width() / 2, back.height() / 2);
    return drawn.alpha() == 0 ? item.palette.color(QPalette::Base) : drawn;
  }

  // Of the palette's text colours, the one that stands out most from what
  // lies behind the text. While an update runs the list is disabled, and its
  // greyed selection would hide the file being written: the active colours
  // are tried too.
  static QColor TextColour(const QStyleOptionViewItem& item, const QColor& under) {
    if (!(item.state & QStyle::State_Selected)) return item.palette.color(QPalette::Text);
    QColor best;
    int bestDistance = -1;
    for (const QPalette::ColorGroup group : {item.palette.currentColorGroup(), QPalette::Active}) {
      for (const QPalette::ColorRole role : {QPalette::HighlightedText, QPalette::Text}) {
        const QColor colour = item.palette.color(group, role);
        const int distance = std::abs(colour.lightness() - under.lightness());
        if (distance > bestDistance + kClearlyBetter * (group == QPalette::Active ? 1 : 0)) {
          best = colour;
          bestDistance = distance;
        }
      }
    }
    return best;
  }

  // Lightness steps by which an active colour must beat the view's own to be
  // used on a disabled view.
  static constexpr int kClearlyBetter = 60;

  int tabStop_;
};

// The update's progress on the page's own bar; there is no window to open.
class PageBarTarget : public ProgressTarget {
 public:
  PageBarTarget(QProgressBar& bar, CFlashPage& page) : bar_(bar), page_(page) {}
  void Open() override {}
  void Close() override {}
  // The step the update is at, on the bar itself: the page has no status
  // line of its own for it.
  void SetStatus(const std::string& text) override {
    bar_.setFormat(FromUtf8(text) + QStringLiteral(": %p%"));
    bar_.setTextVisible(!text.empty());
  }
  // An empty range (an update with nothing above the vector area) shows an
  // empty bar; an equal minimum and maximum would make the bar a busy
  // indicator instead.
  void SetRange(int lower, int upper) override { bar_.setRange(lower, std::max(upper, lower + 1)); }
  void SetPosition(int position) override { bar_.setValue(position); }
  void Advance() override { bar_.setValue(bar_.value() + 1); }
  void Pump() override { page_.PumpMessages(); }

 private:
  QProgressBar& bar_;
  CFlashPage& page_;
};

// The page's face for the update: its boxes, its bar, and the upgrade button
// off while the update runs.
// Once the window system has taken the window away, the update's boxes
// stand on their own: the owner still has to see and answer them.
class UpdatePageUi : public QtOperationUi {
 public:
  UpdatePageUi(QWidget* parent, Prompts& prompts, ProgressTarget& progress, QPushButton& upgrade,
               const std::function<bool()>& windowGone)
      : QtOperationUi(parent, prompts, progress), upgrade_(upgrade), windowGone_(windowGone) {}
  void SetUpdateRunning(bool running) override { upgrade_.setEnabled(!running); }

 protected:
  QWidget* Parent() const override { return windowGone_() ? nullptr : QtOperationUi::Parent(); }

 private:
  QPushButton& upgrade_;
  const std::function<bool()>& windowGone_;
};

// Said, on its own and on standard error, when the window went during an
// update that was then finished.
std::string WindowLostNote(const OperationOutcome& outcome) {
  return std::string("The KT-9 Assistant window was closed by the system while the firmware update ran. The update "
                     "was run to its end first: ") +
         (outcome.error == OperationError::None ? "it completed, as the message before this one said."
                                                : "it did not complete, as the message before this one said.") +
         " KT-9 Assistant ends now; start it again to verify the KT-9 or to run the update again.";
}

std::optional<std::string> BrowseForHexFile(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setNameFilter(QStringLiteral("(*.hex)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  StartInLastFolder(dialog);
  return RunFilePrompt(dialog);
}

// The wait cursor for as long as the object lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CFlashPage::CFlashPage(Communicator& communicator, QWidget* parent)
    : CPropertyPage(QStringLiteral("Update Firmware"), 499, 257, parent),
      communicator_(communicator),
      prompts_(std::make_shared<DialogPrompts>()),
      browse_(BrowseForHexFile),
      windowGone_([this] { return WindowGone(*window()); }),
      title_(new CStaticEx(QStringLiteral("KT-9 Firmware Update"), this)),
      statusEdit_(new QLineEdit(this)),
      verify_(new QPushButton(QStringLiteral("<< Verify"), this)),
      sourceList_(new QRadioButton(QStringLiteral("Select bundled firmware from list"), this)),
      sourceFile_(new QRadioButton(QStringLiteral("Other firmware file"), this)),
      sourceGroup_(new QButtonGroup(this)),
      firmwareList_(new QListWidget(this)),
      fileLabel_(nullptr),
      pathEdit_(new QLineEdit(this)),
      browseButton_(new QPushButton(QStringLiteral("<< Browse..."), this)),
      upgradeLabel_(nullptr),
      upgrade_(new QPushButton(QStringLiteral("Upgrade KT-9"), this)),
      progressLabel_(nullptr),
      progress_(new QProgressBar(this)),
      steps_(nullptr) {
  const DialogUnits& units = Units();

  auto* picture = new QLabel(this);
  const QRect pictureCell = units.Rect(5, 5, 171, 248);
  picture->setGeometry(pictureCell);
  picture->setPixmap(PedalPicture(pictureCell.size(), devicePixelRatioF()));

  units.Place(title_, 185, 8, 240, 15);
  steps_ = AddText(QString::fromUtf8(kStepsText), 185, 28, 305, 50);
  AddText(QStringLiteral("Please verify the status. Status should say OK and show version numbers."), 185, 82, 305,
          8);
  statusEdit_->setReadOnly(true);
  units.Place(statusEdit_, 185, 94, 220, 14);
  units.Place(verify_, 410, 94, 75, 14);

  units.Place(sourceList_, 185, 114, 150, 10);
  units.Place(sourceFile_, 340, 114, 120, 10);
  sourceList_->setChecked(true);
  sourceGroup_->addButton(sourceList_, 0);
  sourceGroup_->addButton(sourceFile_, 1);

  units.Place(firmwareList_, 185, 128, 300, 34);
  firmwareList_->setItemDelegate(new TabStopDelegate(units.X(kListTabStop), firmwareList_));
  KeepSelectionVisible(*firmwareList_);
  fileLabel_ = AddText(QStringLiteral("Select the firmware file you wish to use for programming."), 185, 166, 300, 8);
  pathEdit_->setReadOnly(true);
  units.Place(pathEdit_, 185, 176, 220, 14);
  units.Place(browseButton_, 410, 176, 75, 14);

  upgradeLabel_ = AddText(
      QStringLiteral("Press the upgrade button and wait until done (this may take several minutes)."), 185, 196, 305,
      8);
  units.Place(upgrade_, 185, 208, 80, 16);
  progressLabel_ = AddText(QStringLiteral("Progress:"), 185, 234, 40, 8);
  units.Place(progress_, 230, 232, 255, 12);
  progress_->setTextVisible(false);
  progress_->setRange(0, 100);
  progress_->setValue(0);

  connect(verify_, &QPushButton::clicked, this, &CFlashPage::OnVerify);
  connect(browseButton_, &QPushButton::clicked, this, &CFlashPage::OnBrowse);
  connect(upgrade_, &QPushButton::clicked, this, &CFlashPage::OnUpgrade);
  connect(sourceList_, &QRadioButton::clicked, this, &CFlashPage::OnSourceChanged);
  connect(sourceFile_, &QRadioButton::clicked, this, &CFlashPage::OnSourceChanged);
  connect(firmwareList_, &QListWidget::itemSelectionChanged, this, &CFlashPage::OnFirmwareSelChange);

  // Names for screen readers and for tests that find controls by name.
  picture->setAccessibleName(QStringLiteral("KT-9"));
  statusEdit_->setAccessibleName(QStringLiteral("Status"));
  verify_->setAccessibleName(QStringLiteral("Verify"));
  firmwareList_->setAccessibleName(QStringLiteral("Bundled firmware"));
  pathEdit_->setAccessibleName(QStringLiteral("Firmware file"));
  browseButton_->setAccessibleName(QStringLiteral("Browse"));
  upgrade_->setAccessibleName(QStringLiteral("Upgrade KT-9"));
  progress_->setAccessibleName(QStringLiteral("Update progress"));

  SetUpPageTitle(*title_);
  UpdateControls();
}

CFlashPage::~CFlashPage() = default;

void CFlashPage::SetPrompts(std::shared_ptr<Prompts> prompts) { prompts_ = std::move(prompts); }

void CFlashPage::SetBrowsePrompt(BrowsePrompt prompt) { browse_ = std::move(prompt); }

void CFlashPage::SetWindowGoneCheck(std::function<bool()> check) { windowGone_ = std::move(check); }

QWidget* CFlashPage::Control(Part part) const {
  switch (part) {
    case kVerify: return verify_;
    case kStatus: return statusEdit_;
    case kFirmwarePath: return pathEdit_;
    case kBrowse: return browseButton_;
    case kUpgrade: return upgrade_;
    case kProgress: return progress_;
    case kFileLabel: return fileLabel_;
    case kUpgradeLabel: return upgradeLabel_;
    case kProgressLabel: return progressLabel_;
    case kSteps: return steps_;
    case kTitle: return title_;
    case kSourceList: return sourceList_;
    case kSourceFile: return sourceFile_;
    case kFirmwareList: return firmwareList_;
  }
  return nullptr;
}

void CFlashPage::ShowState() {
  statusEdit_->setText(FromUtf8(status_));
  pathEdit_->setText(FromUtf8(firmwarePath_));
  (fromFile_ ? sourceFile_ : sourceList_)->setChecked(true);
}

void CFlashPage::showEvent(QShowEvent* event) {
  // Shown because its tab was chosen (or the window came up), not because
  // the desktop uncovered it; never while an update runs on the page.
  if (!event->spontaneous() && !updating_) {
    status_.clear();
    verified_ = false;
    lastVerify_.reset();
    ShowState();
    UpdateControls();
  }
  CPropertyPage::showEvent(event);
}

void CFlashPage::UpdateControls() {
  const bool verified = verified_;
  const bool fromList = !fromFile_;
  sourceList_->setVisible(verified);
  sourceFile_->setVisible(verified);
  firmwareList_->setVisible(verified && fromList);
  for (QWidget* control : {static_cast<QWidget*>(fileLabel_), static_cast<QWidget*>(pathEdit_),
                           static_cast<QWidget*>(browseButton_)}) {
    control->setVisible(verified && !fromList);
  }
  for (QWidget* control : {static_cast<QWidget*>(upgradeLabel_), static_cast<QWidget*>(upgrade_),
                           static_cast<QWidget*>(progressLabel_), static_cast<QWidget*>(progress_)}) {
    control->setVisible(verified);
  }
  // Shown once a Verify found the bootloader, but usable only while the last
  // one did: a Verify that fails afterwards leaves nothing to update.
  const bool usable = !verified || IsVerifiedNow();
  browseButton_->setEnabled(usable);
  upgrade_->setEnabled(usable);
}

bool CFlashPage::IsVerifiedNow() const { return lastVerify_ && lastVerify_->Found(); }

// The link is opened anew (closed first when open) and stays open: the
// update that follows runs on it.
void CFlashPage::OnVerify() {
  PageBarTarget bar(*progress_, *this);
  QtOperationUi ui(this, *prompts_, bar);
  // Waits for a look at the pedal from the panel to end: the port takes one
  // client at a time.
  const PedalLinkLock port;
  if (!communicator_.Open()) {
    ui.ShowDeviceNotFound(communicator_.OpenHint());
    ui.ShowMessage(kCommunicationClosed);
    return;
  }
  VerifyResult found;
  {
    WaitCursor wait;
    found = RunVerify(communicator_);
  }
  lastVerify_ = found;
  status_ = VerifyStatusText(found);
  if (found.Found()) verified_ = true;  // a failed later Verify keeps the controls shown, but disabled
  FillFirmwareList();
  UpdateControls();
  ShowState();
  // The status line says what is wrong; the owner also needs to know how to
  // start programming mode.
  if (found.mode == FoundMode::kNormal) ui.ShowMessage(kInNormalModeMessage);
}

void CFlashPage::FillFirmwareList() {
  // Filling the list is not the user's choice: it selects explicitly below.
  const QSignalBlocker quiet(firmwareList_);
  firmwareList_->clear();
  struct Entry {
    QString name;  // without folder and extension
    QString path;  // the whole path: the file may lie beside the program or in the data folder
  };
  std::vector<Entry> entries;
  for (const std::string& path : FirmwareFiles()) {
    const QString fileName = QFileInfo(FromUtf8(path)).fileName();
    entries.push_back({fileName.left(fileName.size() - 4), FromUtf8(path)});
  }
  // Descending by plain code-unit comparison: "KT-9 V2.4" before "KT-9 V10".
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name > b.name; });
  for (const Entry& entry : entries) {
    QString text = entry.name;
    if (entry.name == QString::fromUtf8(kRecommendedFirmware)) text += QString::fromUtf8(kRecommendedSuffix);
    auto* item = new QListWidgetItem(text, firmwareList_);
    item->setData(kFilePathRole, entry.path);
  }
  if (firmwareList_->count() == 0) return;  // the path stays what it was
  firmwareList_->setCurrentRow(0);
  OnFirmwareSelChange();
}

void CFlashPage::OnFirmwareSelChange() {
  const QList<QListWidgetItem*> selected = firmwareList_->selectedItems();
  if (selected.isEmpty()) {
    firmwarePath_.clear();
  } else {
    firmwarePath_ = selected.front()->data(kFilePathRole).toString().toStdString();
  }
  ShowState();
}

void CFlashPage::OnSourceChanged() {
  fromFile_ = sourceFile_->isChecked();
  UpdateControls();
  ShowState();
}

void CFlashPage::OnBrowse() {
  if (!IsVerifiedNow()) {
    prompts_->Message(this, "Please verify the connection!");
    return;
  }
  const std::optional<std::string> path = browse_ ? browse_(this) : std::nullopt;
  if (!path) return;
  firmwarePath_ = *path;
  ShowState();
}

// After every attempt the page is unverified again: the pedal must be
// verified anew before another update.
void CFlashPage::OnUpgrade() {
  updating_ = true;
  emit UpdateRunning(true);
  verify_->setEnabled(false);
  browseButton_->setEnabled(false);
  // The file being written stays the one shown: no other can be chosen
  // until the update has ended.
  const std::vector<QWidget*> choice{sourceList_, sourceFile_, firmwareList_, pathEdit_};
  for (QWidget* control : choice) control->setEnabled(false);
  OperationOutcome outcome;
  {
    // A look at the pedal from the Backup/Restore page's panel is skipped
    // meanwhile: a second client on the port would break into the update.
    const PedalLinkLock port;
    WaitCursor wait;
    UpdateRequest request{lastVerify_, firmwarePath_};
    request.confirm = true;  // the owner sees the file and the pedal before anything is sent
    PageBarTarget bar(*progress_, *this);
    UpdatePageUi ui(this, *prompts_, bar, *upgrade_, windowGone_);
    outcome = RunUpdate(communicator_, request, ui);
    bar.SetStatus({});
  }
  for (QWidget* control : choice) control->setEnabled(true);
  verify_->setEnabled(true);
  browseButton_->setEnabled(true);
  // Declined at the question, nothing was sent: the pedal is as Verify
  // found it. Otherwise it must be verified anew.
  if (outcome.error != OperationError::Cancelled) {
    status_.clear();
    verified_ = false;
    lastVerify_.reset();
  }
  ShowState();
  UpdateControls();
  updating_ = false;
  emit UpdateRunning(false);
  if (windowGone_()) {
    const std::string note = WindowLostNote(outcome);
    std::fprintf(stderr, "%s\n", note.c_str());
    prompts_->Message(nullptr, note);
    emit WindowLostDuringUpdate();
  }
}

void CFlashPage::PumpMessages() { QCoreApplication::processEvents(); }

}  // namespace kt9
