#pragma once
// The hidden names a file is written under until it takes its target's
// place: beside the file the target's links end at, marked with the number
// of the process writing it, so that what a killed run left can be told from
// what a running one still writes.

#include <string>
#include <string_view>

namespace qrfx {

/// The folder of a real path ("." for a bare name).
std::string FolderOf(const std::string& path);

/// The path a chain of symbolic links ends at: the path itself when it is no
/// link, the link's target when that does not exist yet.
std::string FollowLinks(const std::string& real_path);

/// A name for a temporary file beside target (same folder, hidden): the
/// attempt number makes each try of one process different.
std::string TemporaryNameFor(const std::string& target, int attempt);

/// The number of the process whose temporary file (or staging folder) a
/// name of TemporaryNameFor's pattern is; 0 for any other name.
long TemporaryOwner(std::string_view name);

/// What the staging folder of a whole directory is named after
/// (TemporaryNameFor): where a process has left one, every file in it is its own.
inline constexpr char kStagedDirectoryName[] = "directory";

}  // namespace qrfx
