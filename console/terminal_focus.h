#pragma once
// Which window of the terminal has the keys, and the order the help windows
// overlap in: the main window lies below them all, the focused help window
// on top.

#include <vector>

#include "console/console_window.h"
#include "console/window_set.h"

namespace qrfx {

class WindowFocus {
 public:
  explicit WindowFocus(const WindowSet& windows) : windows_(windows) {}

  /// A help window just opened: on top, with the keys.
  void Opened(WindowHandle handle);
  /// A help window just closed: the keys go to the one now on top, or to the main window.
  void Closed(WindowHandle handle);
  /// Every help window has gone.
  void Clear();

  /// The window that has the keys: the main window when the focused one has closed.
  WindowHandle Focused() const;
  /// Gives an open window the keys and brings it to the top; false for one not open.
  bool Focus(WindowHandle handle);
  /// Passes the keys step windows on (back for a negative step), the main
  /// window first and the help windows in the order they were made; false
  /// when there is no other window.
  bool Cycle(int step);

  /// Open help windows, bottom to top.
  const std::vector<WindowHandle>& stacking() const { return stacking_; }

 private:
  const WindowSet& windows_;
  std::vector<WindowHandle> stacking_;
  WindowHandle focus_ = kMainWindow;
};

}  // namespace qrfx
