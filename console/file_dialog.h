#pragma once
// The open-file dialog's workings, apart from its drawing: a folder listing
// narrowed by a filter, moving between folders, and what a typed name means.

#include <string>
#include <string_view>
#include <vector>

#include "console/console_window.h"
#include "platform/name_pattern.h"

namespace qrfx {

class FileDialogModel {
 public:
  struct Entry {
    std::string name;
    bool is_directory = false;
  };
  /// What a typed name or a chosen entry came to.
  enum class Outcome { kChosen, kMoved, kFiltered, kNotFound, kFolderMissing, kTooLong };
  /// The longest path handed back (the parameter file name's limit).
  static constexpr std::size_t kMaxPath = 255;

  /// Starts in the current folder with the first filter.
  explicit FileDialogModel(std::vector<FileFilter> filters);

  /// The folder shown, as a path to hand back: "" is the current folder,
  /// otherwise it ends in "/" ("sub/", "../", "/tmp/").
  const std::string& folder() const { return folder_; }
  /// The folder's full name, for the dialog's heading.
  std::string FolderDisplayName() const;
  const std::vector<FileFilter>& filters() const { return filters_; }
  int filter_index() const { return filter_index_; }
  /// The pattern in force (a typed wildcard replaces the filter's).
  const std::string& pattern() const { return pattern_; }
  /// Folders first (".." at the top unless at the root), then the files that
  /// match the pattern, each group sorted by name.
  const std::vector<Entry>& entries() const { return entries_; }
  /// The chosen file's path, after kChosen.
  const std::string& chosen() const { return chosen_; }
  /// The folder part of a typed name that names no folder, after kFolderMissing.
  const std::string& missing_folder() const { return missing_folder_; }

  void SelectFilter(int index);
  /// Re-reads the folder.
  void Refresh();
  /// Opens a folder entry or chooses a file entry.
  Outcome Open(const Entry& entry);
  /// Takes a typed name: a file that exists is chosen, a folder is opened,
  /// a name with "*" or "?" becomes the pattern; a name whose folder part
  /// names no folder has its folder missing; anything else is not found.
  /// A relative name is taken in the folder shown; a name that differs from
  /// an entry only in case names that entry.
  Outcome Type(std::string_view typed);

 private:
  std::string Join(std::string_view name) const;
  void MoveTo(std::string_view folder);

  std::vector<FileFilter> filters_;
  int filter_index_ = 0;
  std::string pattern_;
  std::string folder_;
  std::vector<Entry> entries_;
  std::string chosen_;
  std::string missing_folder_;
};

}  // namespace qrfx
