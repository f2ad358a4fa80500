// POSIX: arguments are bytes, passed on as they are.
#include "cli/utf8_arguments.h"

namespace kt9::cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace kt9::cli
