#include "app/loaded_backup.h"

#include "app/qt_text.h"

#include <QFileInfo>

#include "backup/file_io.h"

namespace kt9 {

QString ShortDate(const QDateTime& when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

QString LoadedBackup::Heading() const {
  if (FromPedal()) return QStringLiteral("KT-9 now");
  return QFileInfo(FromUtf8(path)).fileName() + QStringLiteral(" (") + ShortDate(when) + QStringLiteral(")");
}

std::optional<LoadedBackup> LoadBackupToView(const std::string& path, QString* error) {
  std::string reason;
  const std::optional<std::string> text = ReadWholeFile(path, &reason);
  if (!text) {
    if (error) *error = FromUtf8(reason);
    return std::nullopt;
  }
  std::optional<BackupContents> contents = ReadBackupText(*text);
  if (!contents) {
    if (error) {
      *error = QStringLiteral("%1 is not a KT-9 Backup file this program can read: %2.")
                   .arg(FromUtf8(path), FromUtf8(UnrecognisedBackupReason(*text)));
    }
    return std::nullopt;
  }
  LoadedBackup loaded{path, QFileInfo(FromUtf8(path)).lastModified(), std::move(*contents), {}};
  const FileCompleteness completeness = CheckCompleteness(*text);
  if (!completeness.Complete()) {
    loaded.note = QStringLiteral("This file was cut short: %1. A restore would refuse it.")
                      .arg(FromUtf8(DescribeIncompleteFile(completeness)));
  }
  return loaded;
}

LoadedBackup PedalBackup(BackupContents contents, QDateTime when) {
  return LoadedBackup{{}, std::move(when), std::move(contents), {}};
}

}  // namespace kt9
