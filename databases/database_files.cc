/*
 * Opens a database's files by DOS path, from real folders or from a map in memory. Locate turns a
 * directory and a relative name into a string for Open, which does no matching of its own. For
 * real folders, Locate and Holds fill two caches, of resolved directories and of listings, without
 * a lock, so they must stay on one thread; Open touches neither cache. In memory, paths are folded
 * to one key form, and a directory exists only as the beginning of some file's key.
 */
#include "databases/database_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"
#include "platform/binary_file.h"

namespace qrfx {
namespace {

// An empty dir gives the name alone, not a path from the root, and a dir of "/" gets no second
// slash.
std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
}

class FolderFile final : public DatabaseFile {
 public:
  explicit FolderFile(BinaryFile file) : file_(std::move(file)) {}
  std::uint64_t Size() const override { return file_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t size) const override {
    return file_.ReadAt(offset, out, size);
  }

 private:
  BinaryFile file_;
};

class MemoryFile final : public DatabaseFile {
 public:
  // Views the map's own bytes: replacing or removing that file, or destroying the map, leaves the
  // view dangling.
  explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t size) const override {
    // Must come before the subtraction below, which would wrap around for an offset past the end.
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(size, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string_view bytes_;
};

// A DOS path as the memory files are kept by: upper-cased, "\" between components.
std::string MemoryKey(std::string_view dos_path) {
  std::string key(dos_path);
  for (char& c : key) c = c == '/' ? '\\' : ToUpperAscii(c);
  return key;
}

}  // namespace

bool FolderDatabaseFiles::OpenText(std::string_view dos_path, std::string_view as_written,
                                   TextFileReader& file, int& error) const {
  const PathKind kind = paths_.Test(dos_path, as_written);
  if (kind == kPathFile && file.Open(paths_.Resolve(dos_path, as_written))) return true;
  error = kind == kPathMissing ? ENOENT : file.error();
  return false;
}

const DirectoryListing& FolderDatabaseFiles::ListingOf(const std::string& real_dir) {
  // A new listing is read once, when it is added. Map entries stay in place as others are added,
  // so the references given out remain valid.
  auto [found, added] = listings_.try_emplace(real_dir);
  if (added) found->second.Read(real_dir);
  return found->second;
}

const std::string& FolderDatabaseFiles::RealDirectoryOf(std::string_view dir) {
  auto found = real_dirs_.find(dir);
  if (found == real_dirs_.end()) {
    // Trailing slashes are dropped below so that one directory has one key in listings_; a lone
    // "/" is kept.
    std::string path = paths_.Resolve(dir);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    found = real_dirs_.emplace(std::string(dir), std::move(path)).first;
  }
  return found->second;
}

bool FolderDatabaseFiles::Holds(std::string_view dir, std::string_view name) {
  return ListingOf(RealDirectoryOf(dir)).Find(name) != nullptr;
}

// Walks relative one component at a time. For "A\AB.NDX", "A" is looked up in dir's listing, and
// pos becomes 2, still inside the 8 characters, so the listing below is fetched; "AB.NDX" is
// looked up there, pos becomes 9 and the walk ends.
std::string FolderDatabaseFiles::Locate(std::string_view dir, std::string_view relative) {
  std::string path = RealDirectoryOf(dir);
  const DirectoryListing* listing = &ListingOf(path);
  for (std::size_t pos = 0; pos < relative.size();) {
    const std::size_t end = std::min(relative.find_first_of("\\/", pos), relative.size());
    const std::string part(relative.substr(pos, end - pos));
    pos = end + 1;
    if (part.empty()) continue;
    const std::string* entry = listing->Find(part);
    path = Join(path, entry ? *entry : part);
    if (pos < relative.size()) {
      // A directory that matched no entry has none to match in.
      auto [below, added] = listings_.try_emplace(path);
      // Without an entry the new listing is kept unread, so the components below it stay spelled
      // as written.
      if (added && entry) below->second.Read(path);
      listing = &below->second;
    }
  }
  return path;
}

std::unique_ptr<DatabaseFile> FolderDatabaseFiles::Open(const std::string& located) const {
  BinaryFile file;
  if (located.empty() || !file.Open(located)) return nullptr;
  return std::make_unique<FolderFile>(std::move(file));
}

void MemoryDatabaseFiles::Add(std::string_view dos_path, std::string bytes) {
  files_[MemoryKey(dos_path)] = std::move(bytes);
}

void MemoryDatabaseFiles::Remove(std::string_view dos_path) { files_.erase(MemoryKey(dos_path)); }

PathKind MemoryDatabaseFiles::Test(std::string_view dos_path, std::string_view /*as_written*/) const {
  std::string key = MemoryKey(dos_path);
  if (files_.contains(key)) return kPathFile;
  // The closing backslash keeps "C:\TC" from matching a file "C:\TCX". With "C:\TC\BASENAME" held,
  // the first key not below "C:\TC\" is that file, so the path tests as kPathOther.
  if (key.empty() || key.back() != '\\') key += '\\';
  auto after = files_.lower_bound(key);
  return after != files_.end() && after->first.starts_with(key) ? kPathOther : kPathMissing;
}

bool MemoryDatabaseFiles::OpenText(std::string_view dos_path, std::string_view as_written,
                                   TextFileReader& file, int& error) const {
  auto found = files_.find(MemoryKey(dos_path));
  if (found == files_.end()) {
    error = Test(dos_path, as_written) == kPathMissing ? ENOENT : EISDIR;
    return false;
  }
  file.OpenMemory(found->second.data(), found->second.size());
  return true;
}

// The result is already a folded key, which is why Open can look it up unchanged; whether such a
// file exists is not checked here.
std::string MemoryDatabaseFiles::Locate(std::string_view dir, std::string_view relative) {
  std::string key = MemoryKey(dir);
  if (!key.empty() && key.back() != '\\') key += '\\';
  return key + MemoryKey(relative);
}

bool MemoryDatabaseFiles::Holds(std::string_view dir, std::string_view name) {
  return Test(Locate(dir, name), {}) != kPathMissing;
}

std::unique_ptr<DatabaseFile> MemoryDatabaseFiles::Open(const std::string& located) const {
  auto found = files_.find(located);
  if (found == files_.end()) return nullptr;
  return std::make_unique<MemoryFile>(found->second);
}

}  // namespace qrfx
