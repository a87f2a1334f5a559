#pragma once
// The process's current folder, and the absolute names of folders.

#include <string>

namespace qrfx {

/// The current folder's absolute name; empty when it cannot be found.
std::string CurrentFolder();
/// Makes a folder the current one; false when it cannot be entered.
bool ChangeCurrentFolder(const std::string& folder);
/// The absolute name of a folder, with its links and "." and ".." resolved;
/// empty when it cannot be found.
std::string AbsoluteFolderName(const std::string& folder);

}  // namespace qrfx
