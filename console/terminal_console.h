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

#include "console/console_window.h"
#include "console/menu_bar.h"
#include "console/screen.h"
#include "console/terminal_dialogs.h"
#include "console/terminal_drawing.h"
#include "console/terminal_focus.h"
#include "console/window_set.h"
#include "console/window_set_console.h"

namespace qrfx {

class TerminalConsole : public WindowSetConsole {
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
  void DrawMenuBar(WindowHandle window) override;
  void CloseMainWindow() override;
  void SendPageUp(WindowHandle window) override;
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
  explicit TerminalConsole(std::string module_name);
  bool Start(std::string* why);
  void WindowsChanged() override { dirty_ = true; }

  // Input.
  void CheckInterrupt();
  void Service();  // during PrintText: one pending event, drawing at a bounded rate
  void HandleKey(const Key& key);
  void HandleWindowKey(const Key& key);
  void HandleMouse(const Key& key);
  void Invoke(int id);
  void ContextHelp();
  void Focus(WindowHandle handle);
  void CloseHelpWindow(WindowHandle handle);
  /// After a resize: no window's text moved further sideways than its lines need.
  void KeepSidewaysInWidth();
  void SaveBuffer();

  void Draw();

  // What the modal boxes ask of the window below them.
  struct DialogHost : TerminalDialogs::Host {
    TerminalConsole& console;
    explicit DialogHost(TerminalConsole& c) : console(c) {}
    void ModalOpened() override { console.bar_.Close(); }
    bool Interrupted() override;
    void RedrawIfChanged() override;
    void Changed() override { console.dirty_ = true; }
    void Resized() override { console.KeepSidewaysInWidth(); }
  };

  Screen screen_;
  MenuBar bar_{windows_.menu()};
  WindowFocus focus_{windows_};
  TerminalDrawing drawing_{screen_, windows_, bar_, focus_};
  DialogHost dialog_host_{*this};
  TerminalDialogs dialogs_{screen_, drawing_, dialog_host_};

  bool started_ = false;
  bool interrupted_ = false;
  bool dirty_ = true;
  int print_depth_ = 0;
  std::chrono::steady_clock::time_point last_poll_{};
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace qrfx
