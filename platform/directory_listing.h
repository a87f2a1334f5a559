#pragma once
// The entries of one directory, read once, and the rule every part of the
// program matches a name against entries with: the entry spelled exactly as
// the name first; otherwise, of the entries equal to it but for the case of
// a to z, the first in byte order (so "DATA" before "Data" before "data").
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrfx {

/// True when candidate is to be taken instead of best (empty: none yet) as
/// the entry matching name: both equal name but for case, and candidate is
/// name itself or comes before best in byte order while best is not name.
bool PrefersEntry(std::string_view candidate, std::string_view best, std::string_view name);

/// The entry of real_dir ("" for the current directory) that name matches
/// by the rule above; empty when none does or the directory cannot be read.
std::string FindEntry(const std::string& real_dir, std::string_view name);

class DirectoryListing {
 public:
  /// Reads the entries of real_dir; false (and no entries) when it cannot be read.
  bool Read(const std::string& real_dir);
  /// The entry name matches, or nullptr.
  const std::string* Find(std::string_view name) const;
  /// The entries in byte order.
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
  // Upper-cased name to the first of its case variants in byte order.
  std::unordered_map<std::string, std::size_t> by_upper_;
};

}  // namespace qrfx
