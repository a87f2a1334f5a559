/*
 * Wraps getcwd, chdir and realpath so that a failure comes back as an empty string or false;
 * ChangeCurrentFolder shifts what relative paths mean for the whole process.
 */
#include "platform/current_folder.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace qrfx {

std::string CurrentFolder() {
  char name[PATH_MAX];
  if (::getcwd(name, sizeof name) == nullptr) return std::string();
  return name;
}

bool ChangeCurrentFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

std::string AbsoluteFolderName(const std::string& folder) {
  char name[PATH_MAX];
  if (::realpath(folder.c_str(), name) == nullptr) return std::string();
  return name;
}

}  // namespace qrfx
