#pragma once
// DOS-style paths ("C:\TC2000\DATA", "quotes/prodigy.csv") on a POSIX file
// system: both separators, drive letters through a drive table, and each
// component matched against the existing entries without regard to case.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/directory_listing.h"

namespace qrfx {

/// What a path names: missing (or unknown), a regular file, something else.
enum PathKind : int { kPathMissing = 0, kPathFile = 1, kPathOther = 2 };

class DosPaths {
 public:
  DosPaths();

  /// Maps a drive letter to a directory; the default for every letter is "/".
  /// A path that begins with "\" and no drive is on drive C:; one that
  /// begins with "/" is a path from the real root.
  void MapDrive(char letter, std::string directory);

  /// The real path of a DOS path. Each component is matched against the
  /// entries of its directory: the entry spelled as written (as_written when
  /// it is the same text but for case, else dos_path) first; otherwise, of
  /// the entries equal to it but for case, the first in byte order ("DATA"
  /// before "Data" before "data"; see platform/directory_listing.h). A
  /// component that matches nothing keeps its written spelling, and so do
  /// all after it.
  std::string Resolve(std::string_view dos_path, std::string_view as_written = {}) const;

  /// Classifies a DOS path (Resolve, then the file system's status).
  PathKind Test(std::string_view dos_path, std::string_view as_written = {}) const;

  /// Drops the directory listings kept for matching names without regard
  /// to case (done at the start of each run).
  void ForgetListings();

 private:
  // The entry of a real directory that name matches, from its listing, read
  // once and again when a name is not found in it.
  const std::string* FindListed(const std::string& dir, std::string_view name) const;

  std::array<std::string, 26> drives_;
  mutable std::unordered_map<std::string, DirectoryListing> listings_;
};

/// Classifies a real path.
PathKind TestRealPath(const std::string& real_path);

}  // namespace qrfx
