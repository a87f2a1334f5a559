#pragma once
// File status and removal on real (already resolved) paths.
#include <string>

namespace qrfx {

/// True when both real paths name one existing file, whatever their texts.
bool IsSameFile(const std::string& a, const std::string& b);
/// True when a real path names a directory (symbolic links followed).
bool IsDirectory(const std::string& real_path);
/// True when a real path names something that exists (symbolic links followed).
bool PathExists(const std::string& real_path);
/// Removes the file a real path names; false when nothing was removed.
[[nodiscard]] bool RemoveFile(const std::string& real_path);

}  // namespace qrfx
