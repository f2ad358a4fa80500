#include "app/recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <optional>

#include "backup/data_folder.h"

namespace kt9 {

namespace {

std::optional<QString> ListFile() {
  const std::optional<std::string> data = UserDataFolder();
  if (!data) return std::nullopt;
  return QString::fromStdString(*data) + QStringLiteral("/kt9-assistant/recent-files.txt");
}

}  // namespace

std::vector<std::string> LoadRecentFiles() {
  std::vector<std::string> files;
  const std::optional<QString> list = ListFile();
  if (!list) return files;
  QFile file(*list);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return files;
  QTextStream in(&file);
  while (!in.atEnd() && files.size() < kRecentFilesKept) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty()) files.push_back(line.toStdString());
  }
  return files;
}

std::vector<std::string> RememberRecentFile(const std::string& path) {
  std::vector<std::string> files = LoadRecentFiles();
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  if (files.size() > kRecentFilesKept) files.resize(kRecentFilesKept);
  if (const std::optional<QString> list = ListFile()) {
    QDir().mkpath(QFileInfo(*list).absolutePath());
    QFile file(*list);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
      QTextStream out(&file);
      for (const std::string& entry : files) out << QString::fromStdString(entry) << '\n';
    }
  }
  return files;
}

}  // namespace kt9
