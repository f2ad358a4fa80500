// The name a backup gets when the user gives none: the command line's
// `kt9 backup` without a file and the window's save prompt propose the same.
#pragma once

#include <ctime>
#include <string>

namespace kt9 {

// "KT-9 backup YYYY-MM-DD HHMM.kt9" for the given local time.
std::string DefaultBackupName(const std::tm& local);

// DefaultBackupName for now, in `folder` (empty: the current folder, as an
// absolute path). When a
// file of that name is already there (a second backup within the same
// minute), " (2)", " (3)", ... goes before the extension, so an earlier
// backup is never replaced by one that was not asked to replace it.
std::string UnusedDefaultBackupPath(const std::string& folder = {});

}  // namespace kt9
