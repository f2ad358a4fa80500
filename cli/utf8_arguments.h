// The command line as UTF-8, the encoding every path in the program is in.
// Windows hands main() its arguments in the ANSI code page, where a folder
// named "Café" or a file "Neü.kt9" loses its letters; there they are taken
// from the UTF-16 command line instead, and the console is switched to UTF-8
// so the paths kt9 prints read as they were given.
#pragma once

#include <string>
#include <vector>

namespace kt9::cli {

// All arguments, the program's name first.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace kt9::cli
