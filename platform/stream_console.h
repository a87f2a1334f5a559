#pragma once
// Console windows without a screen: the stream back-end writes the text of
// every window to standard output; the recording back-end keeps it for tests.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console_window.h"
#include "platform/text_file.h"

namespace qrfx {

/// Window bookkeeping shared by the back-ends that have no screen; menus are
/// recorded and can be chosen by calling Choose.
class HeadlessConsole : public ConsoleWindow {
 public:
  struct MenuItem {
    MenuPlace place;
    std::string label;
    int id;
  };
  struct Window {
    std::string title;
    std::string text;
    unsigned options = 0;
    int columns = 0;
    int lines = 0;
    int page_ups = 0;
    bool open = true;
    std::vector<MenuItem> menu;
  };

  HeadlessConsole();

  WindowHandle CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                   unsigned options) override;
  void SetNextWindowSize(int columns, int lines) override;
  WindowHandle GetCurrentWindow() override { return current_; }
  WindowHandle SetCurrentWindow(WindowHandle window) override;
  void SetWindowTitle(WindowHandle window, std::string_view title) override;
  void SetAboutText(std::string_view text) override { about_ = text; }
  void AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) override;
  void InsertMenuItem(WindowHandle window, MenuPlace place, int position, std::string_view label,
                      int id) override;
  void SetMenuCommand(WindowHandle window, int id, MenuCallback callback) override;
  void DrawMenuBar(WindowHandle) override {}
  void CloseMainWindow() override;
  void SendPageUp(WindowHandle window) override;
  bool AnyWindowOpen() override;
  void RunEventLoop() override {}
  std::optional<std::string> ChooseFile(WindowHandle owner, const std::vector<FileFilter>& filters) override;
  void ShowMessage(std::string_view caption, std::string_view text) override;
  void ShowStatusLine(std::string_view) override {}
  void ShowNotes(const std::vector<std::string>& notes) override { notes_ = notes; }
  void Flush() override {}

  /// Calls the command bound to a menu id, as choosing the item would.
  bool Choose(int id);
  /// The answer the next open-file dialog gives (nothing: cancel).
  void SetDialogAnswer(std::optional<std::string> path) { dialog_answer_ = std::move(path); }

  const Window& window(WindowHandle handle) const { return windows_.at(handle); }
  const std::string& about_text() const { return about_; }
  /// Caption and text of every message box shown, oldest first.
  const std::vector<std::pair<std::string, std::string>>& messages() const { return messages_; }
  const std::vector<FileFilter>& last_dialog_filters() const { return last_filters_; }
  int dialog_count() const { return dialog_count_; }
  /// The notes of the last run that ended.
  const std::vector<std::string>& notes() const { return notes_; }
  WindowHandle main_window() const { return 1; }

 protected:
  std::map<WindowHandle, Window> windows_;
  WindowHandle current_ = 1;

 private:
  std::map<int, MenuCallback> commands_;
  std::string about_;
  int next_columns_ = 80;
  int next_lines_ = 25;
  std::optional<std::string> dialog_answer_;
  std::vector<FileFilter> last_filters_;
  int dialog_count_ = 0;
  std::vector<std::pair<std::string, std::string>> messages_;
  std::vector<std::string> notes_;
};

/// Every text goes to standard output, buffered in large blocks.
class StreamConsole : public HeadlessConsole {
 public:
  StreamConsole();
  ~StreamConsole() override;
  void PrintText(std::string_view text) override;
  /// Each note goes to standard error as "qrfx: <note>".
  void ShowNotes(const std::vector<std::string>& notes) override;
  void Flush() override;

 private:
  FileWriter out_;
  bool line_buffered_ = false;
};

/// Drops every text; the notes of a run are kept (a check run).
class SilentConsole : public HeadlessConsole {
 public:
  void PrintText(std::string_view) override {}
};

/// Keeps each window's text in memory.
class RecordingConsole : public HeadlessConsole {
 public:
  void PrintText(std::string_view text) override;
  /// The main window's text.
  const std::string& text() const { return window(1).text; }
  void ClearText() { windows_[1].text.clear(); }
};

}  // namespace qrfx
