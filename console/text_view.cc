/*
 * A view either follows the buffer or holds a frozen copy of it with an index of line starts.
 * Scroll and ScrollToTop make the copy, Shown reads from whichever applies, and Follow drops it.
 * Line numbers counted from the buffer's first line ever, dropped ones included, link a copy to
 * the text as it is now.
 */
#include "console/text_view.h"

#include <algorithm>

namespace qrfx {
namespace {

// The highest first line that still fills the area: 100 lines at height 20 give 80, and 0 means
// everything fits.
std::size_t LastTop(std::size_t line_count, int height) {
  auto h = static_cast<std::size_t>(std::max(height, 1));
  return line_count > h ? line_count - h : 0;
}

}  // namespace

std::size_t TotalLines(const TextBuffer& text) {
  std::string_view kept = text.text();
  return text.dropped_lines() + static_cast<std::size_t>(std::count(kept.begin(), kept.end(), '\n')) + 1;
}

std::string_view TextView::Frozen::Line(std::size_t i) const {
  // The 1 taken off leaves out the line break before the next start.
  std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size();
  return std::string_view(text).substr(starts[i], end - starts[i]);
}

TextView::Frozen TextView::Freeze(const TextBuffer& text) {
  Frozen f;
  f.text = text.text();
  f.first_line = text.dropped_lines();
  f.starts.push_back(0);
  for (std::size_t i = 0; i < f.text.size(); ++i)
    if (f.text[i] == '\n') f.starts.push_back(i + 1);
  return f;
}

void TextView::Scroll(const TextBuffer& text, long lines, int height) {
  if (lines == 0) return;
  if (!frozen_) {
    if (lines > 0) return;  // already at the end
    Frozen f = Freeze(text);
    std::size_t last = LastTop(f.LineCount(), height);
    if (last == 0) return;  // everything fits: nothing to scroll back to
    f.top = last;
    frozen_ = std::move(f);
  }
  Frozen& f = *frozen_;
  if (lines < 0) {
    auto back = static_cast<std::size_t>(-lines);
    f.top = f.top > back ? f.top - back : 0;
    return;
  }
  auto forward = static_cast<std::size_t>(lines);
  if (f.top + forward < LastTop(f.LineCount(), height)) {
    f.top += forward;
    return;
  }
  // To or past the copy's end: carry on in the text as it is now, at the
  // same line where it is still kept, or follow it when that is its end.
  std::size_t target = f.first_line + f.top + forward;
  Frozen now = Freeze(text);
  std::size_t at = target > now.first_line ? target - now.first_line : 0;
  if (at >= LastTop(now.LineCount(), height)) {
    Follow();
    return;
  }
  now.top = at;
  frozen_ = std::move(now);
}

void TextView::ScrollToTop(const TextBuffer& text, int height) {
  Frozen f = Freeze(text);
  if (LastTop(f.LineCount(), height) == 0) {
    Follow();
    return;
  }
  f.top = 0;
  frozen_ = std::move(f);
}

// The returned views point into the frozen copy or into the buffer, so they must be used before
// either changes.
std::vector<std::string_view> TextView::Shown(const TextBuffer& text, int height) const {
  std::vector<std::string_view> shown;
  auto h = static_cast<std::size_t>(std::max(height, 0));
  if (frozen_) {
    for (std::size_t i = frozen_->top; i < frozen_->LineCount() && shown.size() < h; ++i)
      shown.push_back(frozen_->Line(i));
    return shown;
  }
  std::vector<std::string_view> lines = text.Lines();
  std::size_t first = LastTop(lines.size(), height);
  shown.assign(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
  return shown;
}

std::size_t TextView::LinesBelow(const TextBuffer& text) const {
  if (!frozen_) return 0;
  // The absolute number just past the copy: first_line 10 with 80 lines holds up to 90, so a total
  // of 95 leaves 5 below.
  std::size_t held = frozen_->first_line + frozen_->LineCount();
  std::size_t total = TotalLines(text);
  return total > held ? total - held : 0;
}

void TextView::ScrollSideways(int columns, int widest) {
  left_ = std::clamp(left_ + columns, 0, std::max(widest, 0));
}

}  // namespace qrfx
