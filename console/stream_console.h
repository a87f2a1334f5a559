#pragma once
// Console windows without a screen: the stream back-end writes the text of
// every window to standard output; the recording back-end keeps it for tests.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console_window.h"
#include "console/window_set.h"
#include "console/window_set_console.h"
#include "platform/text_file.h"

namespace qrfx {

/// The window set without a screen: windows, menus and views behave as in the
/// terminal window, and a menu item can be chosen by calling Choose.
class HeadlessConsole : public WindowSetConsole {
 public:
  explicit HeadlessConsole(std::string module_name = "qrfx");

  void DrawMenuBar(WindowHandle) override {}
  void CloseMainWindow() override { windows_.CloseMain(); }
  void SendPageUp(WindowHandle window) override;
  void RunEventLoop() override {}
  std::optional<std::string> ChooseFile(WindowHandle owner, const std::vector<FileFilter>& filters) override;
  void ShowMessage(std::string_view caption, std::string_view text) override;
  /// Gives the answer set with SetQuestionAnswer (No unless set).
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  /// The next answer set with SetTextAnswers, nothing (cancel) when none is left.
  std::optional<std::string> AskText(std::string_view caption, std::string_view label,
                                     std::string_view initial) override;
  /// Keeps the rows and gives the outcome set with SetBrowseOutcome.
  BrowseOutcome Browse(std::string_view title, std::vector<BrowserRow> rows, const BrowserPrices& prices,
                       const std::vector<int>& marked) override;
  void ShowStatusLine(std::string_view) override {}
  void ShowNotes(const std::vector<std::string>& notes) override { notes_ = notes; }
  void Flush() override {}

  /// Calls the command bound to a menu id, as choosing the item would.
  bool Choose(int id);
  /// F1 in a window of this kind, as the terminal window answers it.
  bool PressF1(HelpPlace place);
  /// The answer the next open-file dialog gives (nothing: cancel).
  void SetDialogAnswer(std::optional<std::string> path) { dialog_answer_ = std::move(path); }
  /// The answers of the following AskText questions, in order.
  void SetTextAnswers(std::vector<std::string> answers) { text_answers_ = std::move(answers); }
  /// The outcome of the next Browse.
  void SetBrowseOutcome(BrowseOutcome outcome) { browse_outcome_ = std::move(outcome); }
  /// The rows of the last Browse, and its prices.
  const std::vector<BrowserRow>& browsed_rows() const { return browsed_rows_; }
  const BrowserPrices& browsed_prices() const { return browsed_prices_; }
  int browse_count() const { return browse_count_; }
  /// The rows the last Browse was opened with marked.
  const std::vector<int>& browsed_marks() const { return browsed_marks_; }
  /// The answer every following question gets.
  void SetQuestionAnswer(bool yes) { question_answer_ = yes; }

  /// An open window; throws std::out_of_range when there is none.
  const WindowSet::Window& window(WindowHandle handle) const;
  bool IsOpen(WindowHandle handle) const { return windows_.Find(handle) != nullptr; }
  const MenuTable& menu() const { return windows_.menu(); }
  const std::string& about_text() const { return windows_.about(); }
  /// Caption and text of every message box shown, questions included, oldest first.
  const std::vector<std::pair<std::string, std::string>>& messages() const { return messages_; }
  const std::vector<FileFilter>& last_dialog_filters() const { return last_filters_; }
  int dialog_count() const { return dialog_count_; }
  /// Times SendPageUp was asked of a window.
  int page_ups(WindowHandle handle) const;
  /// The notes of the last run that ended.
  const std::vector<std::string>& notes() const { return notes_; }
  WindowHandle main_window() const { return kMainWindow; }

 protected:
  /// The window text goes to: throws MainWindowClosed once the main window is closed.
  WindowSet::Window& PrintTarget();

 private:
  std::optional<std::string> dialog_answer_;
  bool question_answer_ = false;
  std::vector<std::string> text_answers_;
  BrowseOutcome browse_outcome_;
  std::vector<BrowserRow> browsed_rows_;
  std::vector<int> browsed_marks_;
  BrowserPrices browsed_prices_;
  int browse_count_ = 0;
  std::vector<FileFilter> last_filters_;
  int dialog_count_ = 0;
  std::map<WindowHandle, int> page_ups_;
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
  int WriteError() const override { return out_.Failed() ? out_.error() : 0; }

 private:
  FileWriter out_;
  bool line_buffered_ = false;
};

/// Drops every text; the notes of a run are kept (a check run).
class SilentConsole : public HeadlessConsole {
 public:
  void PrintText(std::string_view) override {}
};

/// Keeps each window's text in its buffer, as the terminal window does, and
/// all of it in a transcript for the tests.
class RecordingConsole : public HeadlessConsole {
 public:
  void PrintText(std::string_view text) override;
  /// Everything written to the main window.
  const std::string& text() const { return text(kMainWindow); }
  /// Everything written to a window; empty for one never written to.
  const std::string& text(WindowHandle handle) const;
  void ClearText() { transcripts_[kMainWindow].clear(); }

 private:
  std::map<WindowHandle, std::string> transcripts_;
};

}  // namespace qrfx
