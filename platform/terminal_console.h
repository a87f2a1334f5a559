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
#include "platform/menu_table.h"
#include "platform/text_buffer.h"

namespace qrfx {

class TerminalConsole : public ConsoleWindow {
 public:
  /// Takes over the terminal and creates the main window with the standard
  /// menus; nullptr, with the reason in why, when the terminal cannot be used.
  static std::unique_ptr<TerminalConsole> Create(std::string module_name, std::string* why);
  /// Gives the terminal back as it was.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void PrintText(std::string_view text) override;
  WindowHandle CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                   unsigned options) override;
  void SetNextWindowSize(int columns, int lines) override;
  WindowHandle GetCurrentWindow() override { return current_; }
  WindowHandle SetCurrentWindow(WindowHandle window) override;
  void SetWindowTitle(WindowHandle window, std::string_view title) override;
  void SetAboutText(std::string_view text) override;
  void AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) override;
  void InsertMenuItem(WindowHandle window, MenuPlace place, int position, std::string_view label,
                      int id) override;
  void SetMenuCommand(WindowHandle window, int id, MenuCallback callback) override;
  void DrawMenuBar(WindowHandle window) override;
  void CloseMainWindow() override;
  void SendPageUp(WindowHandle window) override;
  bool AnyWindowOpen() override;
  void RunEventLoop() override;
  std::optional<std::string> ChooseFile(WindowHandle owner, const std::vector<FileFilter>& filters) override;
  void ShowMessage(std::string_view caption, std::string_view text) override;
  void ShowStatusLine(std::string_view text) override;
  /// Named in the status line; F2 lists them in a message box.
  void ShowNotes(const std::vector<std::string>& notes) override;
  void Flush() override;

  /// True once Ctrl-C, a hang-up or a termination request has closed the windows.
  bool interrupted() const { return interrupted_; }

 private:
  struct Window {
    std::string title;
    TextBuffer text;
    unsigned options = 0;
    int columns = 0;  // text area asked for; 0 fills the screen
    int lines = 0;
    bool follow = true;        // shows the newest text
    std::size_t top_line = 0;  // first line shown when not following, counted with the dropped ones
    int left = 0;              // first column shown
    int cascade = 0;           // place among the help windows
    bool open = true;
    explicit Window(std::size_t buffer_size) : text(buffer_size) {}
  };
  struct Rect {
    int y = 0, x = 0, h = 0, w = 0;  // outer box
    int text_y = 0, text_x = 0, text_h = 0, text_w = 0;
    bool Contains(int row, int col) const { return row >= y && row < y + h && col >= x && col < x + w; }
  };
  struct Key {
    int code = -1;  // -1 none; curses key codes otherwise
    bool alt = false;
    int mouse_y = -1, mouse_x = -1;
    unsigned long mouse_buttons = 0;
  };

  explicit TerminalConsole(std::string module_name);
  bool Start(std::string* why);

  // Input.
  Key ReadKey(int timeout_ms);
  void CheckInterrupt();
  void Service();  // during PrintText: one pending event, drawing at a bounded rate
  void HandleKey(const Key& key);
  bool HandleMenuKey(const Key& key);
  void OpenMenuEntry(int entry);
  void MoveMenuItem(int step);
  void HandleMouse(const Key& key);
  void Invoke(int id);
  WindowHandle FocusedWindow() const;

  // Windows.
  Window* Find(WindowHandle handle);
  Window& Main() { return *Find(1); }
  Rect Layout(WindowHandle handle, const Window& w) const;
  WindowHandle TopHelpWindow() const;
  void CloseHelpWindow(WindowHandle handle);
  void Scroll(WindowHandle handle, int lines);
  void ScrollTo(WindowHandle handle, bool to_end);
  std::size_t FirstShownLine(const Window& w, std::size_t line_count, int height) const;

  // Drawing.
  void Draw();
  void DrawMain();
  void DrawHelpWindow(WindowHandle handle, const Window& w, bool focused);
  void DrawText(const Window& w, const Rect& r);
  void DrawMenu();
  int BarColumn(int entry) const;
  void DrawLabel(int y, int x, std::string_view label, bool selected, int width);

  // Modal boxes: each runs until its handler returns true; painters stack.
  void RunModal(const std::function<void()>& paint, const std::function<bool(const Key&)>& handle);
  void MessageBox(std::string_view caption, std::string_view text);
  /// Draws a centred box with a caption, wrapped text lines and a button row.
  void PaintDialog(std::string_view caption, const std::vector<std::string>& lines, std::string_view buttons,
                   int button_attr);
  bool AskYesNo(std::string_view caption, std::string_view text);
  std::optional<std::string> PromptText(std::string_view caption, std::string_view label,
                                        std::string initial);
  void SaveBuffer();
  void ListNotes();

  std::string module_name_;
  std::map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> help_order_;  // open help windows, bottom to top; the last has the focus
  bool main_focused_ = false;             // Tab gives the keys to the main window
  WindowHandle current_ = 1;
  WindowHandle next_handle_ = 2;
  int next_columns_ = 0;
  int next_lines_ = 0;
  int cascade_count_ = 0;
  MenuTable menu_;
  std::map<int, MenuCallback> commands_;
  std::string about_;
  std::string status_;
  std::string notice_;              // shown in the status line when no status is set
  std::vector<std::string> notes_;  // of the last run, listed by F2

  // Menu state.
  bool menu_active_ = false;
  bool menu_open_ = false;
  int menu_entry_ = 0;
  int menu_item_ = 0;

  std::vector<std::function<void()>> overlays_;
  int cursor_y_ = -1;  // where an edit field wants the cursor; -1 hides it
  int cursor_x_ = 0;
  void* screen_ = nullptr;  // the curses screen
  bool started_ = false;
  bool interrupted_ = false;
  bool dirty_ = true;
  int print_depth_ = 0;
  std::chrono::steady_clock::time_point last_poll_{};
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace qrfx
