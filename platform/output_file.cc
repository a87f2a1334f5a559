#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/interrupt_cleanup.h"

namespace qrfx {
namespace {

constexpr int kMaxLinks = 40;
constexpr int kMaxAttempts = 100;

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A file's metadata entry reaches the disk only with its folder's.
void SyncFolder(const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(::fsync(fd));  // the file itself is synced; this only hurries its name
  ::close(fd);
}

// Creates a new file beside target, registered for removal by a signal
// before it exists; -1 with errno set when none can be made.
int CreateTemporary(const std::string& target, mode_t mode, std::string* temp, int* slot) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string name = TemporaryNameFor(target, attempt);
    *slot = AddRemoveOnInterrupt(name);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *temp = std::move(name);
      return fd;
    }
    int why = errno;
    DropRemoveOnInterrupt(*slot);
    *slot = -1;
    errno = why;
    if (why != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

std::string SystemErrorText(int error) { return std::strerror(error); }

std::string FollowLinks(const std::string& real_path) {
  std::string path = real_path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path).append("/").append(link);
  }
  return path;  // a loop of links: opening it says so
}

std::string TemporaryNameFor(const std::string& target, int attempt) {
  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + ".qrfx-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

int CheckCanCreate(const std::string& target) {
  std::string path = FollowLinks(target);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (::access(path.c_str(), W_OK) != 0) return errno;
    return 0;  // replaced beside it, or else written in place
  }
  if (errno != ENOENT) return errno;
  std::string folder = FolderOf(path);
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Create(const std::string& target) {
  Discard();
  target_ = FollowLinks(target);
  replaces_ = false;
  struct stat st {};
  bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return FileWriter::Create(target_);  // a device, a pipe; a folder fails
  // A file that may not be written is not replaced either.
  if (exists && ::access(target_.c_str(), W_OK) != 0) {
    Fail(errno);
    return false;
  }
  mode_t mode = exists ? static_cast<mode_t>(st.st_mode & 07777) : 0666;
  int fd = CreateTemporary(target_, exists ? 0600 : mode, &temp_, &cleanup_slot_);
  if (fd < 0) {
    int why = errno;
    // A folder that takes no new file may still hold a file that can be
    // written: then it is written in place, as nothing else can be done.
    if (exists && (why == EACCES || why == EPERM)) return FileWriter::Create(target_);
    Fail(why);
    return false;
  }
  // The new file keeps the permissions of the one it replaces.
  if (exists) static_cast<void>(::fchmod(fd, mode));  // failing, it stays private to its owner
  Adopt(fd);
  SyncOnClose(true);
  replaces_ = true;
  return true;
}

bool OutputFile::Keep() {
  if (temp_.empty()) return Close();
  bool ok = Close();
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    ok = false;
  }
  if (ok) {
    SyncFolder(target_);
  } else {
    ::unlink(temp_.c_str());
  }
  ForgetTemporary();
  return ok;
}

void OutputFile::Discard() {
  SyncOnClose(false);
  static_cast<void>(Close());  // what was written is being thrown away
  if (temp_.empty()) return;
  ::unlink(temp_.c_str());
  ForgetTemporary();
}

void OutputFile::ForgetTemporary() {
  DropRemoveOnInterrupt(cleanup_slot_);
  cleanup_slot_ = -1;
  temp_.clear();
}

}  // namespace qrfx
