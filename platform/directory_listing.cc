/*
 * Matches names against directory entries in two ways under one rule. FindEntry scans the
 * directory and keeps the best entry so far by asking PrefersEntry. DirectoryListing::Read stores
 * the entries sorted, so that Find can answer many lookups without reading the directory again.
 */
#include "platform/directory_listing.h"

#include <dirent.h>

#include <algorithm>

#include "platform/ascii.h"

namespace qrfx {
namespace {

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ToUpperAscii(c);
  return upper;
}

}  // namespace

bool PrefersEntry(std::string_view candidate, std::string_view best, std::string_view name) {
  if (!EqualsIgnoreCase(candidate, name)) return false;
  if (best.empty()) return true;
  // An exact match is final: nothing displaces it.
  if (best == name) return false;
  return candidate == name || candidate < best;
}

std::string FindEntry(const std::string& real_dir, std::string_view name) {
  DIR* d = ::opendir(real_dir.empty() ? "." : real_dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (PrefersEntry(entry, best, name)) best = entry;
    if (best == name) break;
  }
  ::closedir(d);
  return best;
}

bool DirectoryListing::Read(const std::string& real_dir) {
  names_.clear();
  by_upper_.clear();
  DIR* d = ::opendir(real_dir.empty() ? "." : real_dir.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry != "." && entry != "..") names_.emplace_back(entry);
  }
  ::closedir(d);
  std::sort(names_.begin(), names_.end());
  // In byte order the first case variant of a name is met first.
  for (std::size_t i = 0; i < names_.size(); ++i) by_upper_.emplace(UpperCased(names_[i]), i);
  return true;
}

// The result points into names_ and is good only until the next Read. With "DATA" and "data"
// listed, "data" finds itself in the binary search, while "Data" misses there and gets "DATA"
// through by_upper_.
const std::string* DirectoryListing::Find(std::string_view name) const {
  auto exact = std::lower_bound(names_.begin(), names_.end(), name);
  if (exact != names_.end() && *exact == name) return &*exact;
  auto it = by_upper_.find(UpperCased(name));
  return it == by_upper_.end() ? nullptr : &names_[it->second];
}

}  // namespace qrfx
