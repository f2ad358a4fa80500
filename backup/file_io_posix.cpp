// POSIX: write a temporary file beside the target, fsync it, rename it over
// the target and fsync the folder so the rename itself survives a power cut.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "backup/file_io.h"

namespace kt9 {

namespace {

bool Fail(std::string* error, const std::string& what, const std::string& path) {
  if (error) *error = what + " " + path + ": " + std::strerror(errno);
  return false;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// An open file descriptor, closed when the owner goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now. A failed close can mean the data never reached the disk
  // (a network file system, a full quota), so the writer checks it.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The temporary file beside the target, removed unless it became the target.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    if (!path.empty() && !kept) ::unlink(path.c_str());
  }
  std::string path;
  bool kept = false;
};

// A fresh name beside the target; O_EXCL makes sure it is our own file.
FileDescriptor CreateTemporary(const std::string& path, TemporaryFile& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    FileDescriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Valid()) temporary.path = name;
    if (fd.Valid() || errno != EEXIST) return fd;
  }
  return FileDescriptor(-1);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  TemporaryFile temporary;
  FileDescriptor fd = CreateTemporary(path, temporary);
  if (!fd.Valid()) return Fail(error, "Cannot create a file beside", path);
  if (!WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || !fd.Close()) {
    return Fail(error, "Cannot write", temporary.path);
  }
  if (::rename(temporary.path.c_str(), path.c_str()) != 0) return Fail(error, "Cannot replace", path);
  temporary.kept = true;
  const FileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.Get());  // best effort: some file systems cannot sync a folder
  return true;
}

}  // namespace kt9
