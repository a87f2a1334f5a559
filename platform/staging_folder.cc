#include "platform/staging_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/interrupt_cleanup.h"
#include "platform/output_file.h"

namespace qrfx {
namespace {

constexpr int kMaxAttempts = 100;

}  // namespace

StagingFolder::~StagingFolder() { Discard(); }

bool StagingFolder::Open(const std::string& real_folder) {
  Discard();
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string path = TemporaryNameFor(real_folder + "/staging", attempt);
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
  bool ok = true;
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
