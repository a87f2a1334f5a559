#include "platform/dos_path.h"

#include <sys/stat.h>

#include "platform/ascii.h"
#include "platform/directory_listing.h"

namespace qrfx {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& base, std::string_view name) {
  std::string out = base;
  if (!out.empty() && out.back() != '/') out += '/';
  out.append(name);
  return out;
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ToUpperAscii(c);
  return upper;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

DosPaths::DosPaths() { drives_.fill("/"); }

void DosPaths::MapDrive(char letter, std::string directory) {
  char up = ToUpperAscii(letter);
  if (up < 'A' || up > 'Z') return;
  if (directory.empty()) directory = "/";
  drives_[static_cast<std::size_t>(up - 'A')] = std::move(directory);
}

std::string DosPaths::Resolve(std::string_view dos_path, std::string_view as_written) const {
  // The spelling of unmatched components comes from what the user wrote when
  // that is the same text but for case.
  std::string_view spelling = EqualsIgnoreCase(dos_path, as_written) ? as_written : dos_path;

  std::size_t pos = 0;
  std::string base;  // empty: the current directory
  if (dos_path.size() >= 2 && dos_path[1] == ':' &&
      ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') || (dos_path[0] >= 'a' && dos_path[0] <= 'z'))) {
    base = drives_[static_cast<std::size_t>(ToUpperAscii(dos_path[0]) - 'A')];
    pos = 2;
  } else if (!dos_path.empty() && dos_path[0] == '\\') {
    // The root of the current drive, which is C:.
    base = drives_['C' - 'A'];
  } else if (!dos_path.empty() && dos_path[0] == '/') {
    base = "/";
  }

  bool matching = true;
  bool trailing_separator = !dos_path.empty() && IsSeparator(dos_path.back());
  while (pos < dos_path.size()) {
    while (pos < dos_path.size() && IsSeparator(dos_path[pos])) ++pos;
    if (pos >= dos_path.size()) break;
    std::size_t end = pos;
    while (end < dos_path.size() && !IsSeparator(dos_path[end])) ++end;
    std::string_view name = dos_path.substr(pos, end - pos);
    std::string_view written = spelling.substr(pos, end - pos);
    pos = end;

    std::string next;
    if (matching && name != "." && name != "..") {
      // The spelling written first, then the case variant that comes first
      // in byte order: the all-upper-case one when it exists, which the DOS
      // form of the name is.
      if (Exists(Join(base, written))) {
        next = Join(base, written);
      } else if (name != written && name == UpperCased(name) && Exists(Join(base, name))) {
        next = Join(base, name);
      } else if (const std::string* found = FindListed(base, written)) {
        next = Join(base, *found);
      } else {
        matching = false;
      }
    }
    if (next.empty()) next = Join(base, written);
    base = std::move(next);
  }
  if (base.empty()) base = ".";
  if (trailing_separator && base.back() != '/') base += '/';
  return base;
}

const std::string* DosPaths::FindListed(const std::string& dir, std::string_view name) const {
  auto [it, added] = listings_.try_emplace(dir);
  if (added) it->second.Read(dir);
  const std::string* found = it->second.Find(name);
  if (found && Exists(Join(dir, *found))) return found;
  if (added && !found) return nullptr;
  // The directory has changed since it was read: read it once more.
  it->second.Read(dir);
  return it->second.Find(name);
}

void DosPaths::ForgetListings() { listings_.clear(); }

PathKind TestRealPath(const std::string& real_path) {
  struct stat st {};
  if (::stat(real_path.c_str(), &st) != 0) return kPathMissing;
  return S_ISREG(st.st_mode) ? kPathFile : kPathOther;
}

PathKind DosPaths::Test(std::string_view dos_path, std::string_view as_written) const {
  if (dos_path.empty()) return kPathMissing;
  return TestRealPath(Resolve(dos_path, as_written));
}

}  // namespace qrfx
