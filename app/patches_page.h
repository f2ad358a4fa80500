// CPatchesPage: the "Patches" page, the owner's librarian. It opens a backup
// file (or reads the pedal) and lists the system settings and the 99 patches
// by the numbers the pedal shows; the selected record's values are shown by
// field path. A second source (another file, or the pedal now) is compared
// slot by slot and value by value. From here a restore runs with its plan,
// the last restore is undone from its safety backup, and one patch is
// followed through every backup and safety backup where it changed.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/loaded_backup.h"
#include "app/patch_history.h"
#include "app/planned_restore.h"
#include "app/property_page.h"
#include "link/link_options.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;

namespace kt9 {

class Prompts;

class CPatchesPage : public CPropertyPage {
  Q_OBJECT

 public:
  // `lastBackupPath` must outlive the page.
  CPatchesPage(std::string& lastBackupPath, LinkOptions link, QWidget* parent = nullptr);
  ~CPatchesPage() override;

  void SetPrompts(std::shared_ptr<Prompts> prompts);
  void SetPort(const std::string& port) { link_.port = port; }

  // False (with a message shown) when the file cannot be read.
  bool OpenFile(const std::string& path);
  bool CompareWithFile(const std::string& path);
  void SelectSlot(int slot);  // kSystemRow or 0 to 98

  // What the page shows, for tests and screen readers alike.
  QTableWidget* Slots() const { return slots_; }
  QTreeWidget* Values() const { return values_; }
  QTreeWidget* History() const { return history_; }
  QTreeWidget* SafetyBackups() const { return safety_; }
  QTabWidget* Tabs() const { return tabs_; }
  QCheckBox* DifferingOnly() const { return differingOnly_; }
  // The slots marked different (kSystemRow for the system settings).
  std::vector<int> DifferingSlots() const;
  const std::optional<LoadedBackup>& Shown() const { return shown_; }
  const std::vector<PatchVersion>& Versions() const { return versions_; }

 public slots:
  void OnOpen();
  void OnReadPedal();
  void OnCompareFile();
  void OnComparePedal();
  void OnRestore();
  void OnUndo();
  void OnRestoreVersion();

 private:
  QPushButton* AddButton(const QString& text, void (CPatchesPage::*slot)());
  void AddListTab(const QString& title, QTreeWidget& list, QPushButton& button);
  void Show(LoadedBackup backup);
  void SetComparison(std::optional<LoadedBackup> other);
  std::optional<LoadedBackup> ReadPedal();
  void FillSlots();
  void ApplyFilter();
  int SelectedSlot() const;
  void ShowValues();
  void FillHistory();
  void FillSafetyBackups();
  void FillRecentMenu(const std::vector<std::string>& files);
  void RunPlanned(const std::string& path, std::optional<std::vector<int>> only);
  std::vector<std::string> SafetyFiles() const;
  void Refresh();

  std::string& lastBackupPath_;
  LinkOptions link_;
  std::shared_ptr<Prompts> prompts_;
  std::optional<LoadedBackup> shown_;
  std::optional<LoadedBackup> other_;
  std::vector<bool> differs_;  // [0] the system settings, [1 + slot] the patches
  std::vector<PatchVersion> versions_;
  QLabel* source_;
  QLabel* comparison_;
  QTableWidget* slots_;
  QTabWidget* tabs_;
  QTreeWidget* values_;
  QCheckBox* differingOnly_;
  QTreeWidget* history_;
  QTreeWidget* safety_;
  QToolButton* recent_;
  QPushButton* restore_ = nullptr;
  QPushButton* restoreVersion_ = nullptr;
  QPushButton* undo_ = nullptr;
};

}  // namespace kt9
