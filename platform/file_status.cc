/*
 * Answers questions about real paths with stat, where a failed call counts as no. RemoveFile uses
 * unlink, which removes a symbolic link itself and not its target.
 */
#include "platform/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qrfx {

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // An inode number is unique only within its device, so both must agree.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PathExists(const std::string& real_path) {
  struct stat st {};
  return ::stat(real_path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& real_path) {
  struct stat st {};
  return ::stat(real_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& real_path) { return ::unlink(real_path.c_str()) == 0; }

}  // namespace qrfx
