#include "platform/staging_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

#include "platform/cores.h"
#include "platform/interrupt_cleanup.h"
#include "platform/output_file.h"

namespace qrfx {
namespace {

constexpr int kMaxAttempts = 100;
// Threads that remove the previous folder's files.
constexpr std::size_t kRemovingThreads = 16;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// folder/name.
std::string Below(const std::string& folder, const std::string& name) {
  std::string path = folder;
  path += '/';
  path += name;
  return path;
}

// The names of a folder's entries of one kind (S_IFREG, S_IFDIR), "." and ".." left out.
std::vector<std::string> EntriesOf(const std::string& folder, mode_t kind) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (st.st_mode & S_IFMT) == kind)
      names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Runs work(i) for i from 0 to count - 1 on up to most threads (one for
// each 64 items); false with errno at the first that fails (work sets
// errno and returns false), the rest then not begun.
bool InParallel(std::size_t count, std::size_t most, const std::function<bool(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::atomic<int> failed{0};
  auto run = [&]() {
    for (std::size_t i; failed == 0 && (i = next++) < count;)
      if (!work(i)) failed = errno != 0 ? errno : EIO;
  };
  const std::size_t threads = std::clamp<std::size_t>(count / 64, 1, most);
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
  errno = failed;
  return failed == 0;
}

// Puts the files of a folder on the disk: one syncfs of its file system,
// which writes every file and the names in one journal commit (and reports
// a write-back error of any), instead of one commit a file; where the
// system has no syncfs, each file is synced, several at a time. False with
// errno when that fails.
bool SyncFiles(const std::string& folder, const std::vector<std::string>& paths) {
  if (paths.empty()) return true;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool synced = ::syncfs(dir) == 0;
  const int why = errno;
  ::close(dir);
  if (synced) return true;
  if (why != ENOSYS && why != EINVAL && why != ENOTSUP) {
    errno = why;
    return false;
  }
  return InParallel(paths.size(), std::min<std::size_t>(8, static_cast<std::size_t>(AvailableCores())),
                    [&](std::size_t i) {
                      const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
                      const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
                      const int error = errno;
                      if (fd >= 0) ::close(fd);
                      errno = error;
                      return ok;
                    });
}

// Swaps two folders in one step; false with errno set where the file
// system cannot (EINVAL, ENOSYS) or either is missing.
bool ExchangeFolders(const std::string& a, const std::string& b) {
#ifdef RENAME_EXCHANGE
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
  errno = EINVAL;
  return false;
#endif
}

}  // namespace

StagingFolder::~StagingFolder() { Discard(); }

bool StagingFolder::Open(const std::string& real_folder, const std::string& kind) {
  Discard();
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string path = TemporaryNameFor(Below(real_folder, kind), attempt);
    // Known to the signal handler before it exists.
    bool registered = SetStagingOnInterrupt(path, 0);
    if (::mkdir(path.c_str(), 0700) == 0) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0) {
        path_ = std::move(path);
        device_ = st.st_dev;
        return true;
      }
      error_ = errno;
      ::rmdir(path.c_str());
      SetStagingOnInterrupt({}, 0);
      return false;
    }
    error_ = errno;
    if (registered) SetStagingOnInterrupt({}, 0);
    if (error_ != EEXIST) return false;
  }
  return false;
}

bool StagingFolder::CanHold(const std::string& target) const {
  struct stat st {};
  return IsOpen() && ::stat(FolderOf(target).c_str(), &st) == 0 && st.st_dev == device_;
}

std::string StagingFolder::NameOf(std::size_t number) const { return path_ + "/" + std::to_string(number); }

std::string StagingFolder::Add(const std::string& target) {
  std::size_t number = targets_.size();
  targets_.push_back(target);
  latest_[target] = number;
  SetStagingOnInterrupt(path_, static_cast<int>(targets_.size()));
  return NameOf(number);
}

std::string StagingFolder::Latest(const std::string& target) const {
  auto it = latest_.find(target);
  return it == latest_.end() ? std::string() : NameOf(it->second);
}

bool StagingFolder::PutInPlace() {
  if (!IsOpen()) return true;
  std::set<std::string> folders;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < targets_.size(); ++i)
    if (latest_[targets_[i]] == i) files.push_back(NameOf(i));
  // On the disk before any takes its name.
  bool ok = SyncFiles(path_, files);
  if (!ok) error_ = errno;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    std::string staged = NameOf(i);
    if (!ok || latest_[targets_[i]] != i) {
      ::unlink(staged.c_str());
    } else if (::rename(staged.c_str(), targets_[i].c_str()) == 0) {
      folders.insert(FolderOf(targets_[i]));
    } else {
      error_ = errno;
      ok = false;
      ::unlink(staged.c_str());
    }
  }
  for (const std::string& folder : folders) SyncFolder(folder + "/.");
  targets_.clear();
  Discard();
  return ok;
}

bool StagingFolder::PutInPlaceAsFolder(const std::string& target_folder,
                                       const std::function<bool(std::string_view)>& carried) {
  if (!IsOpen()) return true;
  auto fail = [this]() {
    error_ = errno;
    for (const std::string& name : EntriesOf(path_, S_IFREG)) ::unlink(Below(path_, name).c_str());
    Discard();
    return false;
  };
  // The files take their names in the hidden folder first: one sync then
  // puts the files and their names on the disk together.
  std::set<std::string> staged;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const std::string name = BaseName(targets_[i]);
    if (latest_[targets_[i]] != i) {
      ::unlink(NameOf(i).c_str());
    } else if (::rename(NameOf(i).c_str(), Below(path_, name).c_str()) != 0) {
      return fail();
    } else {
      staged.insert(name);
      files.push_back(Below(path_, name));
    }
  }
  struct stat st {};
  const bool existed = ::stat(target_folder.c_str(), &st) == 0;
  if (existed && !S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return fail();
  }
  if (existed) {
    for (const std::string& name : EntriesOf(target_folder, S_IFREG)) {
      if (staged.count(name) != 0 || !carried(name)) continue;
      if (::link(Below(target_folder, name).c_str(), Below(path_, name).c_str()) != 0) return fail();
    }
  }
  // The folder takes the previous one's permissions, or those of a new folder.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  static_cast<void>(::chmod(path_.c_str(), existed ? (st.st_mode & 07777) : (0777 & ~mask)));
  if (!SyncFiles(path_, files)) return fail();
  SyncFolder(path_ + "/.");
  // The previous folder ends where the staging folder was (or, where no swap
  // is offered, beside it under a name no clean-up of leftovers takes).
  std::string previous = path_;
  if (!existed) {
    if (::rename(path_.c_str(), target_folder.c_str()) != 0) return fail();
  } else if (!ExchangeFolders(path_, target_folder)) {
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail();
    previous = path_ + "-previous";
    if (::rename(target_folder.c_str(), previous.c_str()) != 0) return fail();
    if (::rename(path_.c_str(), target_folder.c_str()) != 0) {
      const int why = errno;
      static_cast<void>(::rename(previous.c_str(), target_folder.c_str()));
      errno = why;
      return fail();
    }
  }
  SyncFolder(target_folder);
  SetStagingOnInterrupt({}, 0);
  if (existed) {
    for (const std::string& name : EntriesOf(previous, S_IFDIR))
      static_cast<void>(::rename(Below(previous, name).c_str(), Below(target_folder, name).c_str()));
    // Many at a time: a removal waits on the disk more than it works.
    const std::vector<std::string> files_left = EntriesOf(previous, S_IFREG);
    static_cast<void>(InParallel(files_left.size(), kRemovingThreads, [&](std::size_t i) {
      ::unlink(Below(previous, files_left[i]).c_str());
      return true;
    }));
    ::rmdir(previous.c_str());  // stays only when something could not be moved
  }
  path_.clear();
  targets_.clear();
  latest_.clear();
  return true;
}

void StagingFolder::Discard() {
  if (!IsOpen()) return;
  for (std::size_t i = 0; i < targets_.size(); ++i) ::unlink(NameOf(i).c_str());
  ::rmdir(path_.c_str());
  SetStagingOnInterrupt({}, 0);
  path_.clear();
  targets_.clear();
  latest_.clear();
}

}  // namespace qrfx
