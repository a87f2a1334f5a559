/*
 * Keeps two separate facts, the handle with the keys and the overlap order of the help windows,
 * and checks the handle against the window set when asked.
 */
#include "console/terminal_focus.h"

#include <algorithm>

namespace qrfx {

void WindowFocus::Opened(WindowHandle handle) {
  stacking_.push_back(handle);
  focus_ = handle;
}

void WindowFocus::Closed(WindowHandle handle) {
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), handle), stacking_.end());
  if (focus_ == handle) focus_ = stacking_.empty() ? kMainWindow : stacking_.back();
}

void WindowFocus::Clear() {
  stacking_.clear();
  focus_ = kMainWindow;
}

WindowHandle WindowFocus::Focused() const { return windows_.Find(focus_) != nullptr ? focus_ : kMainWindow; }

bool WindowFocus::Focus(WindowHandle handle) {
  if (windows_.Find(handle) == nullptr) return false;
  focus_ = handle;
  // The main window is not in stacking_, so focusing it leaves the help windows' order as it was.
  if (auto it = std::find(stacking_.begin(), stacking_.end(), handle); it != stacking_.end()) {
    stacking_.erase(it);
    stacking_.push_back(handle);
  }
  return true;
}

bool WindowFocus::Cycle(int step) {
  std::vector<WindowHandle> ring = windows_.Others();
  ring.insert(ring.begin(), kMainWindow);
  auto n = static_cast<int>(ring.size());
  if (n < 2) return false;
  int at = static_cast<int>(std::find(ring.begin(), ring.end(), Focused()) - ring.begin());
  // Adding n makes a negative remainder positive: from index 0 of 3, step -1 gives (-1 + 3) % 3 =
  // 2, the last window.
  return Focus(ring[static_cast<std::size_t>(((at + step) % n + n) % n)]);
}

}  // namespace qrfx
