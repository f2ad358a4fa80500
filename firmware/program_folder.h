// The folder the program runs from, where the bundled firmware files lie, and
// the one file-system question the update asks. Each platform answers them in
// a file of its own (program_folder_linux.cpp, program_folder_windows.cpp).
#pragma once

#include <string>
#include <vector>

namespace kt9 {

// The folder that holds the program's executable file, with a trailing
// separator, so a file name can be appended directly. Tests may put another
// folder in its place.
std::string ProgramDirectory();
// Replaces the executable's folder for the rest of the run; an empty folder
// brings the executable's back. `folder` gets a trailing separator if it lacks one.
void OverrideProgramDirectory(const std::string& folder);

// The folders the firmware files are looked for in, each with a trailing
// separator: the program's folder, then the data folder an installed program
// keeps them in (<prefix>/share/kt9-assistant/firmware beside <prefix>/bin).
// With an override, only the override.
std::vector<std::string> FirmwareFolders();

// The firmware files (*.hex, any case) in FirmwareFolders(), as full paths;
// a name found in an earlier folder hides the same name in a later one.
std::vector<std::string> FirmwareFiles();

// True when a file or folder exists at the UTF-8 path.
bool PathExists(const std::string& path);

// Platform parts.
std::string ExecutableDirectory();  // with a trailing separator; empty when unknown
char PathSeparator();

}  // namespace kt9
