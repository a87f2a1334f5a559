#pragma once
// Console windows on a text terminal (ncurses): the main window fills the
// screen with its title, menu bar, text and a status line; help windows
// overlap it; message boxes, the Save Buffer prompt and the open-file dialog
// are modal. Keys and mouse clicks are read when idle and, during a run, one
// at a time from PrintText.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/console_window.h"
#include "platform/menu_bar.h"
#include "platform/screen.h"
#include "platform/window_set.h"

namespace qrfx {

class TerminalConsole : public ConsoleWindow {
 public:
  /// Takes over the terminal and creates the main window with the standard
  /// menus, showing bytes above 127 in a code page; nullptr, with the reason
  /// in why, when the terminal cannot be used.
  static std::unique_ptr<TerminalConsole> Create(std::string module_name, CodePage code_page,
                                                 std::string* why);
  /// Gives the terminal back as it was.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void PrintText(std::string_view text) override;
  WindowHandle CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                   unsigned options) override;
  void SetNextWindowSize(int columns, int lines) override { windows_.SetNextSize(columns, lines); }
  WindowHandle GetCurrentWindow() override { return windows_.current(); }
  WindowHandle SetCurrentWindow(WindowHandle window) override { return windows_.SetCurrent(window); }
  void SetWindowTitle(WindowHandle window, std::string_view title) override;
  void SetAboutText(std::string_view text) override { windows_.SetAbout(text); }
  void AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) override;
  void InsertMenuItem(WindowHandle window, MenuPlace place, int position, std::string_view label,
                      int id) override;
  void SetMenuCommand(WindowHandle window, int id, MenuCallback callback) override;
  void DrawMenuBar(WindowHandle window) override;
  void CloseMainWindow() override;
  void SendPageUp(WindowHandle window) override;
  void FollowText(WindowHandle window) override;
  void SetContextHelp(HelpPlace place, int id) override { context_help_[place] = id; }
  bool AnyWindowOpen() override { return windows_.AnyOpen(); }
  void RunEventLoop() override;
  std::optional<std::string> ChooseFile(WindowHandle owner, const std::vector<FileFilter>& filters) override;
  void ShowMessage(std::string_view caption, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  std::optional<std::string> AskText(std::string_view caption, std::string_view label,
                                     std::string_view initial) override;
  BrowseOutcome Browse(std::string_view title, std::vector<BrowserRow> rows, const BrowserPrices& prices,
                       const std::vector<int>& marked) override;
  void ShowStatusLine(std::string_view text) override;
  /// Named in the status line; F2 lists them in a message box.
  void ShowNotes(const std::vector<std::string>& notes) override;
  void Flush() override;

  /// True once Ctrl-C, a hang-up or a termination request has closed the windows.
  bool interrupted() const { return interrupted_; }

 private:
  struct Rect {
    int y = 0, x = 0, h = 0, w = 0;  // outer box
    int text_y = 0, text_x = 0, text_h = 0, text_w = 0;
    bool Contains(int row, int col) const { return row >= y && row < y + h && col >= x && col < x + w; }
  };

  explicit TerminalConsole(std::string module_name);
  bool Start(std::string* why);

  // Input.
  void CheckInterrupt();
  void Service();  // during PrintText: one pending event, drawing at a bounded rate
  void HandleKey(const Key& key);
  void HandleWindowKey(const Key& key);
  void HandleMouse(const Key& key);
  void Invoke(int id);
  void ContextHelp();

  // Windows.
  WindowHandle FocusedWindow() const;
  void Focus(WindowHandle handle);
  void CycleFocus(int step);
  Rect Layout(WindowHandle handle, const WindowSet::Window& w) const;
  int StatusRow() const { return screen_.Lines() - 1; }
  void CloseHelpWindow(WindowHandle handle);
  /// After a resize: no window's text moved further sideways than its lines need.
  void KeepSidewaysInWidth();
  /// The widest line a window shows now, in columns.
  int WidestShown(WindowHandle handle);

  // Drawing.
  void Draw();
  void DrawMain();
  void DrawHelpWindow(WindowHandle handle, const WindowSet::Window& w, bool focused);
  /// Draws a window's text; true when some line runs past an edge.
  bool DrawText(const WindowSet::Window& w, const Rect& r);
  void DrawStatusLine(bool focused_cut);
  /// The key hints of the focused window in at most room characters.
  std::string KeyHints(bool focused_cut, std::size_t room) const;
  void DrawMenu();
  Rect PopupRect();
  int BarColumn(int entry) const;
  void DrawLabel(int y, int x, std::string_view label, bool selected, int width);

  // Modal boxes: each runs until its handler returns true; painters stack.
  /// hints: the box's keys for the status line.
  void RunModal(const std::function<void()>& paint, const std::function<bool(const Key&)>& handle,
                std::string_view hints = {});
  void MessageBox(std::string_view caption, std::string_view text);
  /// Draws a centred box with a caption, wrapped text lines and a button row.
  void PaintDialog(std::string_view caption, const std::vector<std::string>& lines, std::string_view buttons,
                   Style button_style);
  std::optional<std::string> PromptText(std::string_view caption, std::string_view label, std::string initial,
                                        std::string_view hint = "Enter Save   Esc Cancel");
  void SaveBuffer();
  void ListNotes();

  WindowSet windows_;
  Screen screen_;
  MenuBar bar_{windows_.menu()};
  std::vector<WindowHandle> stacking_;  // open help windows, bottom to top
  WindowHandle focus_ = kMainWindow;    // the window that has the keys
  std::map<HelpPlace, int> context_help_;
  std::string status_;
  std::string notice_;              // shown in the status line until the next key
  std::vector<std::string> notes_;  // of the last run, listed by F2

  std::vector<std::function<void()>> overlays_;
  std::vector<std::string> modal_hints_;  // of the open boxes, innermost last
  int cursor_y_ = -1;                     // where an edit field wants the cursor; -1 hides it
  int cursor_x_ = 0;
  bool started_ = false;
  bool interrupted_ = false;
  bool dirty_ = true;
  int print_depth_ = 0;
  std::chrono::steady_clock::time_point last_poll_{};
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace qrfx
