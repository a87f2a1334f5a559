/*
 * Names temporary files after their target and the writing process, and reads the process number
 * back out of such a name. FollowLinks finds the file a chain of links ends at, so that the
 * temporary name can be made in that file's own folder.
 */
#include "platform/temporary_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"

namespace qrfx {
namespace {

constexpr int kMaxLinks = 40;

}  // namespace

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FollowLinks(const std::string& real_path) {
  std::string path = real_path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    // readlink cuts a long target without an error, so a result that fills the buffer counts as
    // unreadable.
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    // A relative target starts from the folder holding the link: /a/b pointing to c gives /a/c.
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

long TemporaryOwner(std::string_view name) {
  constexpr std::string_view kMark = ".qrfx-";
  std::size_t mark = name.rfind(kMark);
  // "." + the target's name (not empty) + ".qrfx-" + process + "-" + attempt
  if (name.empty() || name[0] != '.' || mark == std::string_view::npos || mark < 2) return 0;
  std::string_view rest = name.substr(mark + kMark.size());
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !AllAsciiDigits(rest.substr(0, dash)) ||
      !AllAsciiDigits(rest.substr(dash + 1)) || dash > 9)
    return 0;
  // For ".notes.qrfx-123-0" the mark is at 6, the rest is "123-0", the dash is at 3 and the result
  // is 123. At most nine digits get here, which a 32-bit long can hold.
  long pid = 0;
  for (char c : rest.substr(0, dash)) pid = pid * 10 + (c - '0');
  return pid;
}

}  // namespace qrfx
