// The restore's plan as the owner sees it before anything is written: one
// row with a tick box for the system settings and for every patch slot,
// what the file holds against what the KT-9 holds now, and what a
// conversion between the layouts leaves out. Also the box that says, after
// the restore, what became of each ticked record.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/restore_plan.h"

class QTreeWidget;

namespace kt9 {

class RestorePlanDlg : public QDialog {
 public:
  RestorePlanDlg(RestorePlan plan, QWidget* parent = nullptr);

  // The plan with the owner's ticks.
  const RestorePlan& Plan();
  // As a click on the row's tick box does.
  void SetTicked(int slot, bool ticked);

 private:
  void ReadTicks();

  RestorePlan plan_;
  QTreeWidget* rows_;
};

// A modal box listing `lines`, one record each.
void ShowRestoreResult(QWidget* parent, const std::string& title, const std::vector<std::string>& lines);

}  // namespace kt9
