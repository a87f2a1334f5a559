#pragma once
// What part of a window's text is shown: the newest lines while the view
// follows the text, or a fixed place once the user has scrolled back. A
// scrolled view works on a copy of the text taken when it left the end, so
// text that arrives meanwhile (and the old lines it pushes out of the buffer)
// does not move what the user is reading. No terminal is involved: the
// window back-ends draw what this says.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_buffer.h"

namespace qrfx {

class TextView {
 public:
  /// True while the newest text is shown.
  bool following() const { return !frozen_.has_value(); }
  /// Shows the newest text again and keeps it shown (End, a new run).
  void Follow() { frozen_.reset(); }

  /// Moves the view by a number of lines (negative: back) in a text area of
  /// height lines. Reaching the newest text follows it again; moving down past
  /// the copied text continues in the text as it is now.
  void Scroll(const TextBuffer& text, long lines, int height);
  /// Shows the oldest line kept (Home).
  void ScrollToTop(const TextBuffer& text, int height);

  /// The lines a text area of height lines shows, top first.
  std::vector<std::string_view> Shown(const TextBuffer& text, int height) const;
  /// Lines written after the last one the scrolled view holds; 0 when following.
  std::size_t LinesBelow(const TextBuffer& text) const;

  /// The first column shown.
  int left() const { return left_; }
  /// Moves the first column shown by columns, never below 0 nor past widest.
  void ScrollSideways(int columns, int widest);

 private:
  struct Frozen {
    std::string text;
    std::vector<std::size_t> starts;  // where each line starts in text
    std::size_t first_line = 0;       // the buffer's count of lines before text
    std::size_t top = 0;              // index of the first line shown
    std::size_t LineCount() const { return starts.size(); }
    std::string_view Line(std::size_t i) const;
  };
  static Frozen Freeze(const TextBuffer& text);

  std::optional<Frozen> frozen_;
  int left_ = 0;
};

/// Lines that a buffer holds in all: the dropped ones and those kept.
std::size_t TotalLines(const TextBuffer& text);

}  // namespace qrfx
