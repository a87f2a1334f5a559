/*
 * Consoles that work without a terminal screen. HeadlessConsole answers dialogs from values
 * prepared beforehand and records what it was asked; StreamConsole writes printed text to standard
 * output and notes to standard error; RecordingConsole appends text to the windows and also keeps
 * a transcript for each. Prepared file, text and browse answers are used up by the call that
 * returns them, so each must be set again before the next.
 */
#include "console/stream_console.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace qrfx {

HeadlessConsole::HeadlessConsole(std::string module_name) : WindowSetConsole(std::move(module_name)) {}

// Scrolls up by one line less than the height, so one line stays in view: 24 lines in a window of
// 25. An unknown handle is neither counted nor scrolled.
void HeadlessConsole::SendPageUp(WindowHandle window) {
  WindowSet::Window* w = windows_.Find(window);
  if (w == nullptr) return;
  ++page_ups_[window];
  int height = w->lines > 0 ? w->lines : WindowSet::kDefaultLines;
  w->view.Scroll(w->text, -(height - 1), height);
}

std::optional<std::string> HeadlessConsole::ChooseFile(WindowHandle, const std::vector<FileFilter>& filters) {
  last_filters_ = filters;
  ++dialog_count_;
  std::optional<std::string> answer = std::move(dialog_answer_);
  // Moving from an optional leaves it engaged, so without the reset the next call would return a
  // hollow answer instead of none.
  dialog_answer_.reset();
  return answer;
}

void HeadlessConsole::ShowMessage(std::string_view caption, std::string_view text) {
  messages_.emplace_back(caption, text);
}

bool HeadlessConsole::AskYesNo(std::string_view caption, std::string_view text) {
  messages_.emplace_back(caption, text);
  return question_answer_;
}

// Hands out the prepared answers in order, and none once they run out, as if the user had
// cancelled. The proposed text is ignored.
std::optional<std::string> HeadlessConsole::AskText(std::string_view caption, std::string_view label,
                                                    std::string_view) {
  messages_.emplace_back(caption, label);
  if (text_answers_.empty()) return std::nullopt;
  std::string answer = std::move(text_answers_.front());
  text_answers_.erase(text_answers_.begin());
  return answer;
}

BrowseOutcome HeadlessConsole::Browse(std::string_view, std::vector<BrowserRow> rows,
                                      const BrowserPrices& prices, const std::vector<int>& marked) {
  browsed_marks_ = marked;
  ++browse_count_;
  browsed_rows_ = std::move(rows);
  browsed_prices_ = prices;
  BrowseOutcome outcome = std::move(browse_outcome_);
  browse_outcome_ = {};
  return outcome;
}

bool HeadlessConsole::Choose(int id) { return CallCommand(id); }

bool HeadlessConsole::PressF1(HelpPlace place) { return CallCommand(ContextHelpId(place)); }

const WindowSet::Window& HeadlessConsole::window(WindowHandle handle) const {
  const WindowSet::Window* w = windows_.Find(handle);
  if (w == nullptr) throw std::out_of_range("no open window of this handle");
  return *w;
}

// Looks up with find, so a window never paged gives 0 without gaining an entry.
int HeadlessConsole::page_ups(WindowHandle handle) const {
  auto it = page_ups_.find(handle);
  return it == page_ups_.end() ? 0 : it->second;
}

// Text cannot be printed once the main window is closed; the exception carries that to the caller.
WindowSet::Window& HeadlessConsole::PrintTarget() {
  if (!windows_.main_open()) throw MainWindowClosed{};
  return windows_.Target();
}

StreamConsole::StreamConsole() {
  // On a terminal PrintText flushes after each call, so text appears at once; otherwise it may
  // wait in out_ until a flush.
  line_buffered_ = ::isatty(STDOUT_FILENO) == 1;
  out_.Attach(STDOUT_FILENO, 1 << 16);
}

StreamConsole::~StreamConsole() { out_.Flush(); }

void StreamConsole::PrintText(std::string_view text) {
  out_.Write(text);
  if (line_buffered_) out_.Flush();
}

void StreamConsole::ShowNotes(const std::vector<std::string>& notes) {
  HeadlessConsole::ShowNotes(notes);
  out_.Flush();  // the report so far comes before what is said about it
  for (const std::string& note : notes) std::fprintf(stderr, "qrfx: %s\n", note.c_str());
}

void StreamConsole::Flush() { static_cast<void>(out_.Flush()); }  // standard output may be gone

void RecordingConsole::PrintText(std::string_view text) {
  WindowSet::Window& target = PrintTarget();
  target.text.Append(text);
  // The target comes as a reference without its handle, so its address is compared with the
  // current window's; if they differ, the text is filed under the main window.
  WindowHandle handle = &target == windows_.Find(windows_.current()) ? windows_.current() : kMainWindow;
  transcripts_[handle].append(text);
}

const std::string& RecordingConsole::text(WindowHandle handle) const {
  // Gives the returned reference something lasting to refer to when the window has no transcript.
  static const std::string kNone;
  auto it = transcripts_.find(handle);
  return it == transcripts_.end() ? kNone : it->second;
}

}  // namespace qrfx
