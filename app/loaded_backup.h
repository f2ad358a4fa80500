// A backup as the Patches page holds it: its records, where they came from
// (a file, or the pedal as it is now) and the heading that names that source
// above its column.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>

#include "backup/backup_reader.h"

namespace kt9 {

struct LoadedBackup {
  std::string path;  // empty: read from the pedal
  QDateTime when;    // the file's last change, or the time of the read
  BackupContents contents;
  QString note;      // a file cut short: what it lacks (a restore refuses it)

  bool FromPedal() const { return path.empty(); }
  // "mine.kt9 (2024-05-01 12:00)" or "KT-9 now".
  QString Heading() const;
};

// A backup file read to look at: its records, or nothing with `error`
// saying why not. A file cut short is read all the same, with a note.
std::optional<LoadedBackup> LoadBackupToView(const std::string& path, QString* error = nullptr);

// What the pedal holds now, read at `when`.
LoadedBackup PedalBackup(BackupContents contents, QDateTime when = QDateTime::currentDateTime());

// The text the history and the headings show for a time: "2024-05-01 12:00".
QString ShortDate(const QDateTime& when);

}  // namespace kt9
