/*
 * Keeps console windows as plain records in a map, so that a program built around windows and
 * menus runs without a screen. The constructor enters window 1, the main window, and the other
 * operations look handles up in that map. Menu commands live in one table for all windows and run
 * when Choose is called with their id. The derived back-ends differ in what PrintText does: one
 * writes to standard output, the other appends to the current window's text.
 */
#include "platform/stream_console.h"

#include <unistd.h>

#include <cstdio>

namespace qrfx {

HeadlessConsole::HeadlessConsole() {
  Window main;
  main.options = kStandardMenus | kFileExitEnabled;
  main.menu = {{MenuPlace::kFile, "&Save Buffer...", kSaveBufferId},
               {MenuPlace::kFile, "", 0},
               {MenuPlace::kFile, "E&xit", kFileExitId},
               {MenuPlace::kHelp, "&About...", kAboutId}};
  windows_[1] = std::move(main);
}

WindowHandle HeadlessConsole::CreateConsoleWindow(std::string_view title, std::size_t, unsigned options) {
  // One above the highest handle in use. The constructor has entered window 1, so rbegin() is
  // valid and the first window created here gets handle 2.
  WindowHandle handle = windows_.rbegin()->first + 1;
  Window w;
  w.title = title.empty() ? "qrfx" : std::string(title);
  w.options = options;
  w.columns = next_columns_;
  w.lines = next_lines_;
  windows_[handle] = std::move(w);
  return handle;
}

void HeadlessConsole::SetNextWindowSize(int columns, int lines) {
  next_columns_ = columns;
  next_lines_ = lines;
}

WindowHandle HeadlessConsole::SetCurrentWindow(WindowHandle window) {
  WindowHandle previous = current_;
  if (windows_.count(window)) current_ = window;
  return previous;
}

void HeadlessConsole::SetWindowTitle(WindowHandle window, std::string_view title) {
  if (auto it = windows_.find(window); it != windows_.end()) it->second.title = title;
}

void HeadlessConsole::AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) {
  if (auto it = windows_.find(window); it != windows_.end())
    it->second.menu.push_back({place, std::string(label), id});
}

void HeadlessConsole::InsertMenuItem(WindowHandle window, MenuPlace place, int position,
                                     std::string_view label, int id) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  auto& menu = it->second.menu;
  int seen = 0;
  auto pos = menu.begin();
  // The position counts items of the same place alone. In the standard menu, kFile position 1
  // stops at the separator and inserts before it; a position past the last such item appends to
  // the whole list.
  for (; pos != menu.end(); ++pos) {
    if (pos->place != place) continue;
    if (seen++ == position) break;
  }
  menu.insert(pos, {place, std::string(label), id});
}

void HeadlessConsole::SetMenuCommand(WindowHandle, int id, MenuCallback callback) {
  commands_[id] = std::move(callback);
}

void HeadlessConsole::CloseMainWindow() {
  for (auto& [handle, w] : windows_) {
    if (handle == 1 || (w.options & kOwnedByMain)) w.open = false;
  }
}

void HeadlessConsole::SendPageUp(WindowHandle window) {
  if (auto it = windows_.find(window); it != windows_.end()) ++it->second.page_ups;
}

bool HeadlessConsole::AnyWindowOpen() {
  for (auto& [handle, w] : windows_)
    if (w.open) return true;
  return false;
}

std::optional<std::string> HeadlessConsole::ChooseFile(WindowHandle, const std::vector<FileFilter>& filters) {
  last_filters_ = filters;
  ++dialog_count_;
  std::optional<std::string> answer = std::move(dialog_answer_);
  // A moved-from optional still holds a value, so without the reset the next dialog would be
  // answered too instead of cancelled.
  dialog_answer_.reset();
  return answer;
}

void HeadlessConsole::ShowMessage(std::string_view caption, std::string_view text) {
  messages_.emplace_back(caption, text);
}

bool HeadlessConsole::Choose(int id) {
  auto it = commands_.find(id);
  if (it == commands_.end()) return false;
  // The command is handed the current window, whichever window it was bound for.
  it->second(current_, id);
  return true;
}

StreamConsole::StreamConsole() {
  // On a terminal each text must appear at once, so PrintText flushes after every write there.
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

void RecordingConsole::PrintText(std::string_view text) { windows_[current_].text.append(text); }

}  // namespace qrfx
