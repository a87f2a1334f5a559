#pragma once
// An output file that replaces its target whole or not at all. A regular
// file, or a name where nothing exists yet, is written as a file without a
// name in the target's folder (where the file system offers one; else under
// a hidden temporary name) and renamed over the target once it is complete
// and on the disk, so that a reader never sees a partial file under the
// target's name and a program killed half-way leaves nothing behind. A
// symbolic link is followed and the file it points to is replaced. Anything
// else (a terminal, a pipe, a device such as /dev/null) is written directly.
//
// Any file of a run is opened through this type: Create, then Keep to put it
// in place or Discard to leave the target as it was.

#include <string>
#include <string_view>

#include "platform/temporary_name.h"
#include "platform/text_file.h"

namespace qrfx {

class OutputFile : public FileWriter {
 public:
  OutputFile() = default;
  /// Discards what was not kept.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Opens target (a real path) for writing; false when it cannot, with the
  /// system's error number in error().
  [[nodiscard]] bool Create(const std::string& target);
  /// Writes out, syncs and closes the file and moves it into place; false
  /// when any of that failed (error() says why): the temporary file is then
  /// removed and the target left as it was. A direct output is only closed.
  [[nodiscard]] bool Keep();
  /// As Keep, but the complete file is put at staged_path (a new name in the
  /// target's file system, in a StagingFolder, which syncs its files before
  /// they take their names) instead of over the target, without waiting for
  /// the disk; a direct output is only closed. ReplacesFile says which it was.
  [[nodiscard]] bool Stage(const std::string& staged_path);
  /// Closes the file and removes the temporary one: the target stays as it was.
  void Discard();
  /// True when the target is (or is to be) a regular file that Keep replaces;
  /// false for a direct output, which is never removed.
  bool ReplacesFile() const { return replaces_; }
  /// The real path written, links followed; empty before Create.
  const std::string& target() const { return target_; }

 private:
  void ForgetTemporary();
  bool MoveInto(const std::string& path);

  std::string target_;
  std::string temp_;      // empty once kept or discarded, and for a file without a name
  bool unnamed_ = false;  // a file without a name is open (not yet kept or discarded)
  int cleanup_slot_ = -1;
  bool replaces_ = false;
};

/// Where output goes that nobody keeps.
inline constexpr char kNullDevice[] = "/dev/null";

/// Whether OutputFile::Create could open target, without creating anything:
/// 0, or the error number it would fail with.
int CheckCanCreate(const std::string& target);

/// The system's text for an error number ("No such file or directory").
std::string SystemErrorText(int error);

/// Removes from a folder the temporary files, and the staging folders with
/// their numbered files, that processes no longer running have left there.
void RemoveStaleTemporaries(const std::string& real_folder);

/// Makes a file's new or changed name durable with its folder.
void SyncFolder(const std::string& path);

}  // namespace qrfx
