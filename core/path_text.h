#pragma once
// A file name in both its spellings: the stored form, which messages show and
// comparisons use (upper-cased when it comes from a parameter file or the
// command line), and the spelling as written, which the file system gets for
// components that do not exist yet and which diagnostics show.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/bounded_text.h"
#include "platform/dos_path.h"

namespace qrfx {

template <std::size_t N>
class PathText {
 public:
  static constexpr std::size_t kCapacity = N;

  PathText() = default;
  PathText(std::string_view text) { assign(text); }  // NOLINT: implicit by design

  /// Both spellings become this text, cut to N characters.
  PathText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  void assign(std::string_view text) {
    written_.assign(text.substr(0, N));
    stored_ = written_;
  }
  /// The stored form upper-cased (a to z only); the written spelling kept.
  void AssignUpperCased(std::string_view written) {
    assign(written);
    UpperCaseInPlace(stored_);
  }
  /// Appends to both spellings what fits.
  void append(std::string_view text) {
    std::size_t before = stored_.size();
    stored_.append(text);
    written_.append(text.substr(0, stored_.size() - before));
  }
  void clear() {
    stored_.clear();
    written_.clear();
  }

  bool empty() const { return stored_.empty(); }
  std::size_t size() const { return stored_.size(); }
  const char* c_str() const { return stored_.c_str(); }
  std::string_view view() const { return stored_.view(); }
  operator std::string_view() const { return view(); }  // NOLINT: implicit by design
  char operator[](std::size_t i) const { return stored_[i]; }
  /// The name as the user wrote it.
  const std::string& written() const { return written_; }

  /// The real path, spelled as written where nothing exists yet.
  std::string Resolve(const DosPaths& paths) const { return paths.Resolve(view(), written_); }
  /// What the path names, found as Resolve finds it.
  PathKind Test(const DosPaths& paths) const { return paths.Test(view(), written_); }

  friend bool operator==(const PathText& a, std::string_view b) { return a.view() == b; }

 private:
  BoundedText<N> stored_;
  std::string written_;
};

}  // namespace qrfx
