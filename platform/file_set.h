#pragma once
// A set of input files named by one DOS path: a folder (every regular file
// in it) or a wildcard in the last component ("QUOTES\*.CSV").

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"

namespace qrfx {

struct FileSet {
  /// The path names a folder or holds a wildcard; false for a plain file name.
  bool is_set = false;
  /// The real paths of the set's regular files, in byte order of their names.
  std::vector<std::string> files;
};

/// The files a DOS path names as a set (as_written its spelling as written);
/// the last name is matched as the open-file dialog matches its filters.
FileSet ListFileSet(const DosPaths& paths, std::string_view dos_path, std::string_view as_written);

}  // namespace qrfx
