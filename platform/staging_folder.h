#pragma once
// The complete files of one run that are put in place together when the run
// ends, so that a run ended early leaves the previous files whole (a file
// per security). They wait in a hidden folder beside their targets, named
// as a temporary file of that folder (TemporaryNameFor): a signal removes
// it, and after a kill a later run does (RemoveStaleTemporaries). Its files
// are numbered in the order they came; a target given twice keeps its last.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrfx {

class StagingFolder {
 public:
  StagingFolder() = default;
  /// Removes what was not put in place.
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  /// Makes the staging folder in real_folder, named after kind (as a
  /// temporary file of that name); false with the system's error number in
  /// error(). The folder of a whole directory (PutInPlaceAsFolder) is of
  /// the kind kStagedDirectoryName.
  [[nodiscard]] bool Open(const std::string& real_folder, const std::string& kind = "staging");
  bool IsOpen() const { return !path_.empty(); }
  /// True when a file of target can wait here: its folder is on the staging
  /// folder's file system (a link may lead elsewhere).
  bool CanHold(const std::string& target) const;
  /// A new name in the staging folder for the complete file of target.
  std::string Add(const std::string& target);
  /// The name Add last gave for target; empty when none.
  std::string Latest(const std::string& target) const;
  /// Puts the staged files on the disk (one sync of the file system), then
  /// renames each target's last file over it and removes the folder; false
  /// when the sync fails (nothing then renamed) or at the first rename that
  /// fails (error()), the rest then removed.
  [[nodiscard]] bool PutInPlace();
  /// Puts the staging folder itself in place of target_folder, as one
  /// step where the file system can swap two folders: the staged files are
  /// put on the disk (one sync of the file system), each target's last
  /// file (its folder being target_folder) takes its own name, the previous
  /// folder's files that carried() names are linked in beside them, and its
  /// subfolders follow once the swap is done; the rest of the previous
  /// folder is removed. False with error() at the first step that fails
  /// before the swap, the target then as it was.
  [[nodiscard]] bool PutInPlaceAsFolder(const std::string& target_folder,
                                        const std::function<bool(std::string_view)>& carried);
  /// Removes the staged files and the folder.
  void Discard();
  int error() const { return error_; }

 private:
  std::string NameOf(std::size_t number) const;

  std::string path_;
  dev_t device_ = 0;
  std::vector<std::string> targets_;  // by number
  std::unordered_map<std::string, std::size_t> latest_;
  int error_ = 0;
};

}  // namespace qrfx
