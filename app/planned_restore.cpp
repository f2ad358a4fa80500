#include "app/planned_restore.h"

#include <QFileInfo>
#include <QString>

#include "app/device_job.h"
#include "app/prompts.h"

namespace kt9 {

OperationOutcome RunPlannedRestore(DeviceJob& job, OperationUi& ui, Prompts& prompts, QWidget* parent, const LinkOptions& link,
                                   std::string& lastBackupPath, PlannedRestore& planned) {
  RestoreOptions options;
  options.report = &planned.report;
  options.choose = [&](const RestorePlanInput& input) -> std::optional<RestoreSelection> {
    std::optional<RestoreSelection> answer;
    job.OnWindowThread([&] {
      // The restore has set the path of the file it took by now.
      const std::string source = QFileInfo(QString::fromStdString(lastBackupPath)).fileName().toStdString();
      RestorePlan plan = MakeRestorePlan(input, source, planned.only, planned.everything);
      if (!prompts.ChooseRecords(parent, plan)) return;
      answer = plan.Ticked();
      planned.plan = std::move(plan);
    });
    return answer;
  };
  return RunRestore(ui, link, lastBackupPath, options);
}

void ShowPlannedResult(Prompts& prompts, QWidget* parent, const PlannedRestore& planned) {
  if (!planned.plan) return;
  const std::vector<std::string> lines = RestoreResultLines(*planned.plan, planned.report);
  if (!lines.empty()) prompts.RestoreResult(parent, lines);
}

}  // namespace kt9
