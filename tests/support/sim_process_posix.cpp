// POSIX: kt9-sim as a child process, its terminal's path read from its
// standard output, stopped by SIGTERM; shell commands through popen.
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kt9::test {
namespace {

// The first line the child prints, within `timeout`.
std::string ReadFirstLine(int fd, std::chrono::milliseconds timeout) {
  // Fixing the deadline once makes each poll wait only for the time left; a poll timeout or error
  // loops back and returns empty once that time is gone.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    // One byte per read, so nothing after the newline is taken from the pipe; end of file or a
    // read error gives an empty line.
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0) return {};
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

std::string SimProcess::Binary() { return KT9_SIM_BINARY; }

SimProcess::SimProcess(std::vector<std::string> args) {
  int pipeFds[2];
  // O_CLOEXEC keeps both ends out of the executed program; dup2 gives the child's stdout a copy
  // without that flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> argvStrings{Binary()};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argvStrings, which must outlive execv.
  for (std::string& arg : argvStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    // 127 reports that execv failed.
    _exit(127);
  }
  // The parent drops its write end so reads see end of file once the child exits.
  close(pipeFds[1]);
  stdoutFd_ = pipeFds[0];
  if (pid_ < 0) return;
  port_ = ReadFirstLine(stdoutFd_, std::chrono::seconds(5));
}

SimProcess::~SimProcess() { Stop(); }

int SimProcess::Stop() {
  if (stdoutFd_ >= 0) close(stdoutFd_);
  stdoutFd_ = -1;
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  // waitpid is retried while a signal interrupts it.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  port_.clear();
  // A killed child reports 128 plus its signal, as shells do: SIGTERM gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

ToolRun RunCommand(const std::string& command) {
  ToolRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace kt9::test
