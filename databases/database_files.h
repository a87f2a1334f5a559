#pragma once
// The files of a database directory as a reader opens them, by the DOS paths
// it builds: a real folder through the run's paths, or files held in memory
// (the tests'). A reader opens its text files (TELEFILE, BASENAME) and its
// price files through a DatabaseFiles and nothing else.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directory_listing.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace qrfx {

/// A binary file of a database, open for reading.
class DatabaseFile {
 public:
  virtual ~DatabaseFile() = default;
  /// Its size in bytes.
  virtual std::uint64_t Size() const = 0;
  /// Reads up to size bytes at offset; the count read (short at the end).
  virtual std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t size) const = 0;
};

class DatabaseFiles {
 public:
  virtual ~DatabaseFiles() = default;
  /// What a DOS path names; as_written, when given, is its spelling in the
  /// parameter file, which a real folder's entries are matched by first.
  virtual PathKind Test(std::string_view dos_path, std::string_view as_written) const = 0;
  /// Opens the text file a DOS path names, only a regular file; false, with
  /// error an errno value (0 when unknown), when it cannot be opened.
  virtual bool OpenText(std::string_view dos_path, std::string_view as_written, TextFileReader& file,
                        int& error) const = 0;
  /// Where the file relative ("A\AB.NDX") below the DOS directory dir is:
  /// each component matched as the directory's entries are matched, spelled
  /// as written where none matches. Called on the reader's thread only.
  virtual std::string Locate(std::string_view dir, std::string_view relative) = 0;
  /// Opens a file Locate gave; nullptr when it is no regular file that can be read.
  virtual std::unique_ptr<DatabaseFile> Open(const std::string& located) const = 0;
  /// Whether the DOS directory dir has an entry name, matched as Locate
  /// matches; the directory is looked at once. Called on the reader's thread only.
  virtual bool Holds(std::string_view dir, std::string_view name) = 0;
};

/// The real folders the run's DOS paths lead to; each directory below a
/// located one is listed once.
class FolderDatabaseFiles final : public DatabaseFiles {
 public:
  explicit FolderDatabaseFiles(const DosPaths& paths) : paths_(paths) {}
  PathKind Test(std::string_view dos_path, std::string_view as_written) const override {
    return paths_.Test(dos_path, as_written);
  }
  bool OpenText(std::string_view dos_path, std::string_view as_written, TextFileReader& file,
                int& error) const override;
  std::string Locate(std::string_view dir, std::string_view relative) override;
  std::unique_ptr<DatabaseFile> Open(const std::string& located) const override;
  bool Holds(std::string_view dir, std::string_view name) override;

 private:
  // The real directory a DOS directory leads to, resolved the first time it is asked for.
  const std::string& RealDirectoryOf(std::string_view dir);
  // The listing of a real directory, read the first time it is asked for.
  const DirectoryListing& ListingOf(const std::string& real_dir);

  const DosPaths& paths_;
  std::map<std::string, std::string, std::less<>> real_dirs_;  // by DOS directory
  // The listings of the directories read so far, by real path.
  std::map<std::string, DirectoryListing> listings_;
};

/// Files held in memory by DOS path ("C:\TC\BASENAME"), compared without
/// regard to case; a path that begins another's names a directory.
class MemoryDatabaseFiles final : public DatabaseFiles {
 public:
  /// Adds or replaces a file.
  void Add(std::string_view dos_path, std::string bytes);
  void Remove(std::string_view dos_path);
  PathKind Test(std::string_view dos_path, std::string_view as_written) const override;
  bool OpenText(std::string_view dos_path, std::string_view as_written, TextFileReader& file,
                int& error) const override;
  std::string Locate(std::string_view dir, std::string_view relative) override;
  std::unique_ptr<DatabaseFile> Open(const std::string& located) const override;
  bool Holds(std::string_view dir, std::string_view name) override;

 private:
  std::map<std::string, std::string> files_;  // by upper-cased path
};

}  // namespace qrfx
