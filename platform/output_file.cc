#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ascii.h"
#include "platform/interrupt_cleanup.h"

namespace qrfx {
namespace {

constexpr int kMaxAttempts = 100;

// Gives a new temporary name beside target to a file that make creates
// under it, registered for removal by a signal before it exists; false with
// errno set when no name could be given.
template <typename Make>
bool NameTemporary(const std::string& target, std::string* temp, int* slot, Make make) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string name = TemporaryNameFor(target, attempt);
    *slot = AddRemoveOnInterrupt(name);
    if (make(name)) {
      *temp = std::move(name);
      return true;
    }
    int why = errno;
    DropRemoveOnInterrupt(*slot);
    *slot = -1;
    errno = why;
    if (why != EEXIST) return false;
  }
  return false;
}

// Creates a new file beside target under a temporary name; -1 with errno set
// when none can be made.
int CreateTemporary(const std::string& target, mode_t mode, std::string* temp, int* slot) {
  int fd = -1;
  NameTemporary(target, temp, slot, [&](const std::string& name) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return fd >= 0;
  });
  return fd;
}

// A file without a name in target's folder, which nothing can leave behind;
// -1 where the file system offers none, or where it could not be given a
// name later (without /proc).
int CreateUnnamed(const std::string& target, mode_t mode) {
#ifdef O_TMPFILE
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  return ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
  static_cast<void>(target);
  static_cast<void>(mode);
  return -1;
#endif
}

bool ProcessIsGone(long pid) {
  if (pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Calls visit(folder, name) for each entry of the folder open as fd, which
// it then closes.
template <typename Visit>
void VisitEntries(int fd, Visit visit) {
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) visit(fd, e->d_name);
  ::closedir(dir);
}

bool IsKind(int folder, const char* name, mode_t kind) {
  struct stat st {};
  return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Removes a staging folder's numbered files (every file of a staged
// directory's, which bear their own names from the end of its run on), then
// the folder if that left it empty.
void RemoveStagingFolder(int parent, const char* name) {
  const bool directory = std::string_view(name).starts_with(std::string(".") + kStagedDirectoryName + ".");
  VisitEntries(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
               [directory](int folder, const char* entry) {
                 if ((directory || AllAsciiDigits(entry)) && IsKind(folder, entry, S_IFREG))
                   ::unlinkat(folder, entry, 0);
               });
  ::unlinkat(parent, name, AT_REMOVEDIR);  // fails when something else is in it: then it stays
}

}  // namespace

void SyncFolder(const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(::fsync(fd));  // the file itself is synced; this only hurries its name
  ::close(fd);
}

void RemoveStaleTemporaries(const std::string& real_folder) {
  VisitEntries(::open(real_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
               [](int folder, const char* name) {
                 long owner = TemporaryOwner(name);
                 if (owner <= 0 || !ProcessIsGone(owner)) return;
                 if (IsKind(folder, name, S_IFREG)) {
                   ::unlinkat(folder, name, 0);
                 } else if (IsKind(folder, name, S_IFDIR)) {
                   RemoveStagingFolder(folder, name);
                 }
               });
}

std::string SystemErrorText(int error) { return std::strerror(error); }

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
  int fd = CreateUnnamed(target_, exists ? 0600 : mode);
  unnamed_ = fd >= 0;
  if (fd < 0) fd = CreateTemporary(target_, exists ? 0600 : mode, &temp_, &cleanup_slot_);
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
  if (temp_.empty() && !unnamed_) return Close();
  bool ok = MoveInto(target_);
  if (ok) SyncFolder(target_);
  return ok;
}

bool OutputFile::Stage(const std::string& staged_path) {
  if (temp_.empty() && !unnamed_) return Close();
  // The staging folder puts all its files on the disk at once before they take their names.
  SyncOnClose(false);
  return MoveInto(staged_path);
}

bool OutputFile::MoveInto(const std::string& path) {
  bool ok = true;
  if (unnamed_) {
    // A name beside the target first: a file cannot be linked over another.
    unnamed_ = false;
    std::string fd_path = "/proc/self/fd/" + std::to_string(descriptor());
    ok = Flush() && NameTemporary(target_, &temp_, &cleanup_slot_, [&](const std::string& name) {
           return ::linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
         });
    if (!ok && !Failed()) Fail(errno);
  }
  ok = Close() && ok;
  if (ok && ::rename(temp_.c_str(), path.c_str()) != 0) {
    Fail(errno);
    ok = false;
  }
  if (!ok && !temp_.empty()) ::unlink(temp_.c_str());
  ForgetTemporary();
  return ok;
}

void OutputFile::Discard() {
  SyncOnClose(false);
  unnamed_ = false;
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
