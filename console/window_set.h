#pragma once
// The windows of the console platform and the main window's menus, as every
// back-end keeps them: which windows are open, which one PrintText writes to,
// their titles, sizes, text and view, and the commands bound to menu ids.
// The back-ends differ only in how (and whether) they show them.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_window.h"
#include "console/menu_table.h"
#include "console/text_buffer.h"
#include "console/text_view.h"

namespace qrfx {

class WindowSet {
 public:
  /// A window's text area when none was asked for: the size of a help window.
  static constexpr int kDefaultColumns = 70;
  static constexpr int kDefaultLines = 22;

  struct Window {
    std::string title;
    TextBuffer text;
    TextView view;
    unsigned options = 0;
    int columns = 0;  ///< Text area asked for; 0 for the main window, which fills the screen.
    int lines = 0;
    int place = 0;  ///< Order of creation among the other windows (for cascading).
    explicit Window(std::size_t buffer_size) : text(buffer_size) {}
  };

  /// Creates the main window with the standard menus; module_name titles
  /// windows created without a title of their own.
  explicit WindowSet(std::string module_name);

  const std::string& module_name() const { return module_name_; }

  /// A new open window with the size given last (70 x 22 when none was).
  WindowHandle Create(std::string_view title, std::size_t buffer_size, unsigned options);
  void SetNextSize(int columns, int lines);
  /// The open window of this handle; nullptr when there is none.
  Window* Find(WindowHandle handle);
  const Window* Find(WindowHandle handle) const;
  /// The main window; it exists until CloseMain.
  Window& main() { return windows_.at(kMainWindow); }
  const Window& main() const { return windows_.at(kMainWindow); }
  /// Open windows other than the main one, oldest first.
  std::vector<WindowHandle> Others() const;

  WindowHandle current() const { return current_; }
  /// Makes an open window current; returns the one that was current.
  WindowHandle SetCurrent(WindowHandle window);
  /// The window PrintText writes to: the current one while open, else the main window.
  Window& Target();
  /// Adds text to the target window.
  void Print(std::string_view text) { Target().text.Append(text); }

  /// Closes one window other than the main one; the main window becomes
  /// current if it was.
  void Close(WindowHandle handle);
  /// Closes the main window and every window it owns.
  void CloseMain();
  /// Closes every window (the program is being ended).
  void CloseAll();
  bool main_open() const { return windows_.count(kMainWindow) != 0; }
  bool AnyOpen() const { return !windows_.empty(); }

  /// The main window's menus; only the main window has any.
  MenuTable& menu() { return menu_; }
  const MenuTable& menu() const { return menu_; }
  /// Binds an id to a command; ids outside 1 to 35 are ignored.
  void Bind(int id, MenuCallback callback);
  /// The command bound to an id; nullptr when none is.
  const MenuCallback* Command(int id) const;

  void SetAbout(std::string_view text) { about_ = text.substr(0, 512); }
  const std::string& about() const { return about_; }

 private:
  std::string module_name_;
  std::map<WindowHandle, Window> windows_;
  WindowHandle current_ = kMainWindow;
  WindowHandle next_handle_ = kMainWindow + 1;
  int next_columns_ = 0;
  int next_lines_ = 0;
  int created_ = 0;
  MenuTable menu_ = MenuTable::Standard();
  std::map<int, MenuCallback> commands_;
  std::string about_;
};

}  // namespace qrfx
