#pragma once
// What every console back-end does the same way over its WindowSet: window
// sizes, titles and the current window, the About text, the main window's
// menus and the commands bound to them, and the menu ids F1 chooses. A
// back-end adds how (and whether) it shows them.

#include <map>
#include <string>
#include <string_view>

#include "console/console_window.h"
#include "console/window_set.h"

namespace qrfx {

class WindowSetConsole : public ConsoleWindow {
 public:
  WindowHandle CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                   unsigned options) override;
  void SetNextWindowSize(int columns, int lines) override { windows_.SetNextSize(columns, lines); }
  WindowHandle GetCurrentWindow() override { return windows_.current(); }
  WindowHandle SetCurrentWindow(WindowHandle window) override { return windows_.SetCurrent(window); }
  void SetWindowTitle(WindowHandle window, std::string_view title) override;
  void SetAboutText(std::string_view text) override { windows_.SetAbout(text); }
  /// Only the main window has menus: items for another window are ignored.
  void AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) override;
  void InsertMenuItem(WindowHandle window, MenuPlace place, int position, std::string_view label,
                      int id) override;
  void SetMenuCommand(WindowHandle window, int id, MenuCallback callback) override;
  void FollowText(WindowHandle window) override;
  void SetContextHelp(HelpPlace place, int id) override { context_help_[place] = id; }
  bool AnyWindowOpen() override { return windows_.AnyOpen(); }

 protected:
  explicit WindowSetConsole(std::string module_name) : windows_(std::move(module_name)) {}

  /// Calls the command bound to a menu id, as choosing the item does; false
  /// when none is bound.
  bool CallCommand(int id);
  /// The menu id F1 chooses in a window of this kind; 0 when none was set.
  int ContextHelpId(HelpPlace place) const;
  /// Told after a window's title or view has changed (a back-end with a
  /// screen redraws).
  virtual void WindowsChanged() {}

  WindowSet windows_;

 private:
  std::map<HelpPlace, int> context_help_;
};

}  // namespace qrfx
