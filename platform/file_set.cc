/*
 * Turns one DOS path into a list of real files. ListFileSet first resolves the whole path and, if
 * that is a folder, lists all of it; only then does it look for a wildcard after the last
 * separator and list the folder before it. A plain name comes back with is_set false, while a
 * wildcard that matches nothing keeps is_set true with no files.
 */
#include "platform/file_set.h"

#include "platform/ascii.h"
#include "platform/directory_listing.h"
#include "platform/file_status.h"
#include "platform/name_pattern.h"

namespace qrfx {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t LastSeparator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

// The regular files of real_dir whose names match pattern (all when empty).
std::vector<std::string> ListMatching(const std::string& real_dir, std::string_view pattern) {
  std::vector<std::string> files;
  DirectoryListing listing;
  if (!listing.Read(real_dir)) return files;
  for (const std::string& name : listing.names()) {
    if (!pattern.empty() && !MatchesFilter(name, pattern)) continue;
    std::string path;
    if (!real_dir.empty() && real_dir != ".") {
      path = real_dir;
      if (path.back() != '/') path += '/';
    }
    path += name;
    // The test follows symbolic links, so a link to a regular file is listed, while a folder or a
    // dangling link is not.
    if (TestRealPath(path) == kPathFile) files.push_back(std::move(path));
  }
  return files;
}

}  // namespace

FileSet ListFileSet(const DosPaths& paths, std::string_view dos_path, std::string_view as_written) {
  FileSet set;
  const std::string real = paths.Resolve(dos_path, as_written);
  if (IsDirectory(real)) {
    set.is_set = true;
    set.files = ListMatching(real, {});
    return set;
  }
  std::string_view spelling = EqualsIgnoreCase(dos_path, as_written) ? as_written : dos_path;
  const std::size_t cut = LastSeparator(spelling);
  // For "QUOTES\*.CSV" cut is 6, which gives the folder "QUOTES\" and the pattern "*.CSV".
  std::string_view pattern = cut == std::string_view::npos ? spelling : spelling.substr(cut + 1);
  if (pattern.find_first_of("*?") == std::string_view::npos) return set;
  set.is_set = true;
  if (cut == std::string_view::npos) {
    set.files = ListMatching("", pattern);
    return set;
  }
  // The folder keeps its separator, so that "\" alone stays the root.
  std::string_view folder = spelling.substr(0, cut + 1);
  // cut fits dos_path too, since spelling is either dos_path itself or a text of equal length.
  std::string real_dir = paths.Resolve(dos_path.substr(0, cut + 1), folder);
  if (IsDirectory(real_dir)) set.files = ListMatching(real_dir, pattern);
  return set;
}

}  // namespace qrfx
