// Windows, under Wine: the simulator is the build machine's kt9-sim, a Linux
// program. Wine starts a Unix program named by its Windows path (Z:\...)
// through CreateProcess, but hands it neither our pipes (it writes to Wine's
// own standard output and error) nor a handle to wait on or to end it by. So
// the two sides meet in files only:
// - scripts/test-windows.sh maps one COM port of the prefix to a fixed Unix
//   path (KT9_SIM_PORT, KT9_SIM_LINK), and --link makes that path lead to the
//   simulator's terminal: the simulator is up once the link leads somewhere;
// - --run-file keeps it serving while the file exists: removing the file
//   stops it as SIGTERM does, and it removes the link last, after saving its
//   memory and flash files.
// kt9-sim's file options take Unix paths, so their arguments are translated
// the way Wine maps its drives.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "common/wide_text_windows.h"
#include "tests/support/sim_process.h"

namespace kt9::test {
namespace {

// The options of kt9-sim whose argument is a file the test names.
constexpr const char* kPathOptions[] = {"--memory", "--flash", "--log", "--stats"};

// As long as the POSIX side waits for the terminal's path.
constexpr std::chrono::seconds kStartLimit{5};
// The simulator looks at its run file every 50 ms at most, then saves its
// files; a flash image of a few hundred KiB is written well within this.
constexpr std::chrono::seconds kStopLimit{5};

// Wine's own exports, absent on Windows itself.
using UnixNameOf = char* (*)(const wchar_t*);
using DosNameOf = wchar_t* (*)(const char*);

template <typename Function>
Function WineExport(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::optional<std::string> UnixPath(const std::string& windowsPath) {
  static const auto convert = WineExport<UnixNameOf>("wine_get_unix_file_name");
  char* unixPath = convert ? convert(WideFromUtf8(windowsPath).c_str()) : nullptr;
  if (unixPath == nullptr) return std::nullopt;
  std::string path(unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  return path;
}

std::optional<std::wstring> WindowsPath(const std::string& unixPath) {
  static const auto convert = WineExport<DosNameOf>("wine_get_dos_file_name");
  wchar_t* windowsPath = convert ? convert(unixPath.c_str()) : nullptr;
  if (windowsPath == nullptr) return std::nullopt;
  std::wstring path(windowsPath);
  HeapFree(GetProcessHeap(), 0, windowsPath);
  return path;
}

std::string Environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? Utf8FromWide(value) : std::string();
}

// One argument as the C runtime splits a command line: quoted when it holds
// a blank or a quote, with the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

bool PathOption(const std::string& argument) {
  for (const char* option : kPathOptions) {
    if (argument == option) return true;
  }
  return false;
}

// The command line: the Linux program, then `args` with every path given to
// a path option made a Unix one. Nothing when a path has no Unix name.
std::optional<std::wstring> CommandLine(const std::string& binary, const std::vector<std::string>& args) {
  std::wstring line = Quoted(WideFromUtf8(binary));
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string argument = args[i];
    if (i > 0 && PathOption(args[i - 1])) {
      const std::optional<std::string> unixPath = UnixPath(argument);
      if (!unixPath) return std::nullopt;
      argument = *unixPath;
    }
    line += L" " + Quoted(WideFromUtf8(argument));
  }
  return line;
}

// Whether the link leads to a terminal. Wine refuses GetFileAttributesW on a
// terminal (ERROR_INVALID_PARAMETER), but lists the link in its folder while
// it leads somewhere, and leaves out one that leads nowhere.
bool Exists(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// Waits up to `limit` for the link to lead somewhere (or nowhere).
bool AwaitLink(const std::wstring& link, bool leads, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Exists(link) != leads) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Where the test and the simulator meet: the port, and the two files by
// their Unix names (for the simulator) and their Windows names (for us).
struct Rendezvous {
  std::string port;  // COM6
  std::string unixLink, unixRunFile;
  std::wstring link, runFile;
};

std::optional<Rendezvous> FindRendezvous() {
  Rendezvous meeting;
  meeting.port = Environment(L"KT9_SIM_PORT");
  meeting.unixLink = Environment(L"KT9_SIM_LINK");
  meeting.unixRunFile = meeting.unixLink + ".run";  // beside the link, in the script's folder
  if (meeting.port.empty() || meeting.unixLink.empty()) return std::nullopt;
  const std::optional<std::wstring> link = WindowsPath(meeting.unixLink);
  const std::optional<std::wstring> runFile = WindowsPath(meeting.unixRunFile);
  if (!link || !runFile) return std::nullopt;
  meeting.link = *link;
  meeting.runFile = *runFile;
  return meeting;
}

// Starts the Linux program; Wine gives it no handles, close any it gives.
bool Launch(const std::wstring& program, std::wstring line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL created =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  if (!created) std::fprintf(stderr, "SimProcess: Windows error %lu\n", static_cast<unsigned long>(GetLastError()));
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return created != 0;
}

bool CreateEmptyFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The one simulator this process may run: its port is shared by whoever opens it.
bool running = false;

}  // namespace

std::string SimProcess::Binary() { return Environment(L"KT9_SIM"); }

SimProcess::SimProcess(std::vector<std::string> args) {
  const std::optional<Rendezvous> meeting = FindRendezvous();
  if (!meeting || Binary().empty()) {
    std::fprintf(stderr, "SimProcess: kt9-sim runs only under Wine, with KT9_SIM, KT9_SIM_PORT and KT9_SIM_LINK set "
                         "(scripts/test-windows.sh sets them)\n");
    return;
  }
  if (running) {
    std::fprintf(stderr, "SimProcess: one simulator at a time on %s: Wine does not open COM ports exclusively\n",
                 meeting->port.c_str());
    return;
  }
  std::optional<std::wstring> line = CommandLine(Binary(), args);
  const std::optional<std::wstring> program = WindowsPath(Binary());
  if (!line || !program) {
    std::fprintf(stderr, "SimProcess: kt9-sim or a file of its arguments has no name on the other side\n");
    return;
  }
  *line += L" --run-file " + Quoted(WideFromUtf8(meeting->unixRunFile)) + L" --link " +
           Quoted(WideFromUtf8(meeting->unixLink));
  // A link left by a simulator that was never stopped would pass for this one.
  DeleteFileW(meeting->link.c_str());
  if (!CreateEmptyFile(meeting->runFile)) return;
  if (!Launch(*program, *line) || !AwaitLink(meeting->link, true, kStartLimit)) {
    std::fprintf(stderr, "SimProcess: kt9-sim did not start\n");
    DeleteFileW(meeting->runFile.c_str());
    return;
  }
  running = true;
  port_ = meeting->port;
}

SimProcess::~SimProcess() { Stop(); }

int SimProcess::Stop() {
  if (port_.empty()) return -1;
  port_.clear();
  running = false;
  const std::optional<Rendezvous> meeting = FindRendezvous();
  if (!meeting) return -1;
  DeleteFileW(meeting->runFile.c_str());
  return AwaitLink(meeting->link, false, kStopLimit) ? 0 : -1;
}

}  // namespace kt9::test
