/*
 * Keeps the state of an open-file dialog: the folder shown, the pattern in force and the listing
 * that follows from both. Picked entries and typed text are tested against the disk and then
 * change the folder, change the pattern or choose a file. A change of folder or pattern has to be
 * followed by Refresh, or the entries no longer match it. The folder is text that is empty for the
 * current folder or ends in a slash, and Join relies on that when it appends a name.
 */
#include "console/file_dialog.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/current_folder.h"
#include "platform/directory_listing.h"
#include "platform/dos_path.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

// "a/./b/../c" becomes "a/c"; leading ".." of a relative path stay. The
// result is "" for the current folder or ends in "/".
std::string NormalizeFolder(std::string_view path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." cancels the folder before it but not another "..": "sub/.." becomes "", while
      // "../.." becomes "../../". At the root it is dropped, so "/.." gives "/". Only the text is
      // used, not the disk.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (absolute) continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::string_view part : parts) {
    out.append(part);
    out += '/';
  }
  return out;
}

// The path with each component that names nothing replaced by an entry of
// its folder equal to it but for case, as names are matched everywhere else
// in the program; the path as it is when some component matches nothing.
std::string MatchCase(const std::string& path) {
  // A path that exists as typed wins over one that differs in case.
  if (TestRealPath(path) != kPathMissing) return path;
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  std::string_view rest = path;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty()) continue;
    std::string candidate = out + std::string(part);
    if (part != "." && part != ".." && TestRealPath(candidate) == kPathMissing) {
      std::string found = FindEntry(out, part);
      if (found.empty()) return path;
      candidate = out + found;
    }
    out = candidate;
    // A slash at the end is not put back, so "Sub/" can return as "sub"; NormalizeFolder adds it
    // again for folders.
    if (!rest.empty()) out += '/';
  }
  return out;
}

}  // namespace

FileDialogModel::FileDialogModel(std::vector<FileFilter> filters) : filters_(std::move(filters)) {
  // From here on there is at least one filter, so filters_[0] exists.
  if (filters_.empty()) filters_.push_back({"All Files", "*.*"});
  pattern_ = filters_[0].pattern;
  Refresh();
}

std::string FileDialogModel::FolderDisplayName() const {
  std::string real = AbsoluteFolderName(folder_.empty() ? "." : folder_);
  return real.empty() ? folder_ : real;
}

void FileDialogModel::SelectFilter(int index) {
  if (index < 0 || index >= static_cast<int>(filters_.size())) return;
  filter_index_ = index;
  pattern_ = filters_[static_cast<std::size_t>(index)].pattern;
  Refresh();
}

void FileDialogModel::Refresh() {
  entries_.clear();
  std::vector<Entry> files;
  std::string dir = folder_.empty() ? "." : folder_;
  if (folder_ != "/") entries_.push_back({"..", true});
  DirectoryListing listing;
  listing.Read(dir);  // a folder that cannot be read lists nothing
  for (const std::string& name : listing.names()) {
    // This also drops "." and ".." from the listing, which is why the parent entry is added by
    // hand above.
    if (name.empty() || name[0] == '.') continue;
    PathKind kind = TestRealPath(Join(name));
    if (kind == kPathOther && IsDirectory(Join(name))) {
      entries_.push_back({name, true});
    } else if (kind == kPathFile && MatchesFilter(name, pattern_)) {
      files.push_back({name, false});
    }
  }
  // Without regard to case first, as people read a listing.
  auto by_name = [](const Entry& a, const Entry& b) {
    auto lower = [](const std::string& s) {
      std::string out = s;
      for (char& c : out) c = ToLowerAscii(c);
      return out;
    };
    std::string la = lower(a.name), lb = lower(b.name);
    // Names equal but for case fall back to a plain comparison, so "A.par" comes before "a.par"
    // whatever order the directory gave.
    return la != lb ? la < lb : a.name < b.name;
  };
  // The parent entry is kept out of the sort, because a name such as "(old)" would come before it.
  std::sort(entries_.begin() + (folder_ != "/" ? 1 : 0), entries_.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  entries_.insert(entries_.end(), files.begin(), files.end());
}

std::string FileDialogModel::Join(std::string_view name) const {
  if (!name.empty() && name[0] == '/') return std::string(name);
  return folder_ + std::string(name);
}

void FileDialogModel::MoveTo(std::string_view folder) {
  folder_ = NormalizeFolder(folder);
  Refresh();
}

FileDialogModel::Outcome FileDialogModel::Open(const Entry& entry) {
  if (entry.is_directory) {
    MoveTo(Join(entry.name));
    return Outcome::kMoved;
  }
  return Type(entry.name);
}

FileDialogModel::Outcome FileDialogModel::Type(std::string_view typed) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty()) return Outcome::kNotFound;
  if (typed.find_first_of("*?") != std::string_view::npos) {
    std::size_t slash = typed.rfind('/');
    std::string_view pattern = slash == std::string_view::npos ? typed : typed.substr(slash + 1);
    if (slash != std::string_view::npos) {
      std::string folder = MatchCase(Join(typed.substr(0, slash + 1)));
      if (!IsDirectory(folder)) {
        missing_folder_ = typed.substr(0, slash + 1);
        return Outcome::kFolderMissing;
      }
      folder_ = NormalizeFolder(folder);
    }
    pattern_ = std::string(pattern);
    Refresh();
    return Outcome::kFiltered;
  }
  std::string path = MatchCase(Join(typed));
  PathKind kind = TestRealPath(path);
  if (kind == kPathFile) {
    // Applies to a file that exists: a path of 255 bytes is chosen, one of 256 is refused.
    if (path.size() > kMaxPath) return Outcome::kTooLong;
    chosen_ = path;
    return Outcome::kChosen;
  }
  if (kind == kPathOther && IsDirectory(path)) {
    MoveTo(path + "/");
    return Outcome::kMoved;
  }
  // Tells a missing folder from a missing file: "nope/x.par" reports "nope/" if there is no such
  // folder. When the only slash is the first character, as in "/x.par", the folder is the root and
  // the name is simply not found.
  if (std::size_t slash = typed.rfind('/'); slash != std::string_view::npos && slash > 0) {
    if (!IsDirectory(MatchCase(Join(typed.substr(0, slash))))) {
      missing_folder_ = typed.substr(0, slash + 1);
      return Outcome::kFolderMissing;
    }
  }
  return Outcome::kNotFound;
}

}  // namespace qrfx
