/*
 * Runs the program's windows on a text terminal: a main window with a menu bar, help windows
 * cascaded over it, and modal boxes. There is no thread of its own; keys are read from
 * RunEventLoop, from RunModal, and from Service, which PrintText and ShowStatusLine call while the
 * program works. Each key goes through HandleKey to the mouse code, the menu bar or the focused
 * window, and may run a command on the spot. Changes set dirty_, and Draw repaints the whole frame
 * from the window set, stacking_, focus_ and overlays_. Start must succeed before the screen is
 * used.
 */
#include "platform/terminal_console.h"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/browser_view.h"
#include "platform/current_folder.h"
#include "platform/file_dialog_view.h"
#include "platform/line_editor.h"
#include "platform/terminal_type.h"
#include "platform/text_file.h"

namespace qrfx {
namespace {

using Clock = std::chrono::steady_clock;

// How often PrintText looks for a key, and how often it redraws.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kDrawInterval = std::chrono::milliseconds(100);
constexpr int kTickMs = 100;

// The main window's rows from the top; the status line is the last row.
constexpr int kTitleRow = 0;
constexpr int kMenuBarRow = 1;
constexpr int kFirstTextRow = 2;
constexpr int kPopupRow = 2;  // a pop-up's top border, just below the bar
// Columns Left and Right move a window's text by.
constexpr int kSidewaysStep = 8;

// Signals reach the process, not an object: the handler can only leave a
// note for the window to find, and on a second signal give the terminal back
// at once.
volatile std::sig_atomic_t g_signal = 0;
// The input settings as they were before the screen changed them, kept in a global because a
// signal handler has no object to ask.
struct termios g_saved_termios;
bool g_have_termios = false;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The earlier handlers, index for index with kSignals; the two arrays must stay the same length.
struct sigaction g_previous[4];

void OnSignal(int sig) {
  // g_signal is cleared in Start alone, so a second signal lands here even when the first was
  // noticed long ago. This branch keeps to write, tcsetattr and _exit, which a signal handler may
  // call. SIGINT, number 2, ends the process with status 130.
  if (g_signal != 0) {
    static const char kReset[] = "\033[?1000l\033[?1002l\033[?1006l\033[0m\033[?25h\033[?1049l\r\n";
    ssize_t ignored = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
    (void)ignored;
    if (g_have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
    ::_exit(128 + sig);
  }
  g_signal = sig;
}

void RestoreSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

// Splits a message into lines of at most width characters, at blanks where possible.
std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  // At least 8, so that a very narrow screen, or a negative width from the caller's subtraction,
  // still lets each pass take some text and the loop end.
  auto w = static_cast<std::size_t>(std::max(width, 8));
  while (true) {
    std::size_t nl = text.find('\n');
    std::string_view para = text.substr(0, nl);
    // The body runs once even for an empty paragraph, so a blank line is kept: "a\n\nb" gives "a",
    // "" and "b".
    do {
      std::size_t cut = para.size();
      if (cut > w) {
        // The search includes index w itself, so a word that ends exactly at the width stays
        // whole: at width 8, "abcdefgh ij" cuts at 8 and gives "abcdefgh" and "ij". With no blank,
        // or one at index 0 alone, the line is cut at the width.
        cut = para.rfind(' ', w);
        if (cut == std::string_view::npos || cut == 0) cut = w;
      }
      lines.emplace_back(para.substr(0, cut));
      para.remove_prefix(cut);
      while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
    } while (!para.empty());
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Puts a terminal key in the terms the menu bar knows. Page Up and Page Down act as Home and End
// there, and Escape with Alt is kept apart so that it does not count as a plain Escape.
MenuKey ToMenuKey(const Key& key) {
  MenuKey m;
  m.alt = key.alt;
  switch (key.code) {
    case kKeyF10:
      m.code = MenuKey::kMenu;
      break;
    case kKeyEscape:
      m.code = key.alt ? MenuKey::kOther : MenuKey::kEscape;
      break;
    case kKeyLeft:
      m.code = MenuKey::kLeft;
      break;
    case kKeyRight:
      m.code = MenuKey::kRight;
      break;
    case kKeyUp:
      m.code = MenuKey::kUp;
      break;
    case kKeyDown:
      m.code = MenuKey::kDown;
      break;
    case kKeyHome:
    case kKeyPageUp:
      m.code = MenuKey::kHome;
      break;
    case kKeyEnd:
    case kKeyPageDown:
      m.code = MenuKey::kEnd;
      break;
    case kKeyEnter:
      m.code = MenuKey::kEnter;
      break;
    default:
      m.letter = key.Letter();
      if (m.letter != 0) m.code = MenuKey::kLetter;
      break;
  }
  return m;
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Create(std::string module_name, CodePage code_page,
                                                         std::string* why) {
  std::unique_ptr<TerminalConsole> console(new TerminalConsole(std::move(module_name)));
  // Comes before Start, which already draws the first frame.
  console->screen_.SetCodePage(code_page);
  // A console whose Start failed is destroyed here with started_ unset, so the destructor leaves
  // the screen and the signals alone.
  if (!console->Start(why)) return nullptr;
  return console;
}

TerminalConsole::TerminalConsole(std::string module_name) : windows_(std::move(module_name)) {}

bool TerminalConsole::Start(std::string* why) {
  // Checked first, so that a refused terminal finds no handler installed and no setting changed.
  if (!TerminalTypeUsable(STDOUT_FILENO, why)) return false;

  // Must be read before the handlers go in, as OnSignal uses it, and before screen_.Start. It
  // fails when standard input is no terminal, and then OnSignal has nothing to put back.
  g_have_termios = ::tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns at once
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);

  if (!screen_.Start()) {
    RestoreSignals();
    *why = "the terminal cannot be opened";
    return false;
  }
  started_ = true;
  Draw();
  return true;
}

TerminalConsole::~TerminalConsole() {
  if (!started_) return;
  // The screen stops while the handlers are still in place, so a signal arriving meanwhile does
  // not meet the earlier ones with the terminal half restored.
  screen_.Stop();
  RestoreSignals();
}

// ---------------------------------------------------------------------------
// The operations the program calls.

void TerminalConsole::PrintText(std::string_view text) {
  // The exception is how a program busy printing is stopped after Exit. A close that happens
  // inside the Service call below shows up at the next PrintText, not in this one.
  if (!windows_.main_open()) throw MainWindowClosed{};
  windows_.Print(text);
  dirty_ = true;
  // May run a menu command, or a whole dialog, before it returns; the caller's printing waits for
  // that.
  Service();
}

WindowHandle TerminalConsole::CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                                  unsigned options) {
  WindowHandle handle = windows_.Create(title, buffer_size, options);
  // stacking_ holds the help windows from bottom to top, so a new one goes on top and takes the
  // keys as well.
  stacking_.push_back(handle);
  focus_ = handle;
  bar_.Close();
  dirty_ = true;
  return handle;
}

void TerminalConsole::SetWindowTitle(WindowHandle window, std::string_view title) {
  if (WindowSet::Window* w = windows_.Find(window)) w->title = title;
  dirty_ = true;
}

void TerminalConsole::AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) {
  // The main window alone has a menu here; an item for another handle is dropped without a word.
  if (window == kMainWindow) windows_.menu().Append(place, label, id);
}

void TerminalConsole::InsertMenuItem(WindowHandle window, MenuPlace place, int position,
                                     std::string_view label, int id) {
  if (window == kMainWindow) windows_.menu().Insert(place, position, label, id);
}

void TerminalConsole::SetMenuCommand(WindowHandle, int id, MenuCallback callback) {
  // Commands are kept by id, whatever window was named.
  windows_.Bind(id, std::move(callback));
}

void TerminalConsole::DrawMenuBar(WindowHandle) {
  dirty_ = true;
  Draw();
}

void TerminalConsole::CloseMainWindow() {
  windows_.CloseMain();
  // Draw and HandleMouse dereference Find for the handles in stacking_, so none may stay there
  // once its window is gone.
  stacking_.clear();
  focus_ = kMainWindow;
  bar_.Close();
}

void TerminalConsole::SendPageUp(WindowHandle window) {
  WindowSet::Window* w = windows_.Find(window);
  if (w == nullptr) return;
  // A page is the window's own height less one line, also when a small
  // terminal shows less of it: six pages then still reach a topic's start.
  int shown = Layout(window, *w).text_h;
  int height = window == kMainWindow ? shown : std::max(w->lines, shown);
  // A help window of 20 lines of which the screen shows 10 moves up by 19, not by 9.
  w->view.Scroll(w->text, -(height - 1), shown);
  dirty_ = true;
}

void TerminalConsole::FollowText(WindowHandle window) {
  if (WindowSet::Window* w = windows_.Find(window)) w->view.Follow();
  dirty_ = true;
}

void TerminalConsole::RunEventLoop() {
  while (AnyWindowOpen()) {
    CheckInterrupt();
    // CheckInterrupt may just have closed every window, and then waiting for a key would be
    // pointless.
    if (!AnyWindowOpen()) break;
    if (dirty_) Draw();
    // The wait is bounded, so a signal that arrives between the check and the read is noticed
    // within about 100 ms even when no key is pressed.
    Key key = screen_.ReadKey(kTickMs);
    if (key.code != kKeyNone) HandleKey(key);
  }
}

void TerminalConsole::ShowMessage(std::string_view caption, std::string_view text) {
  MessageBox(caption, text);
}

void TerminalConsole::ShowStatusLine(std::string_view text) {
  status_ = text;
  dirty_ = true;
  // Serves keys as PrintText does, so a long computation that prints nothing still answers the
  // user as long as it reports its status.
  Service();
}

void TerminalConsole::ShowNotes(const std::vector<std::string>& notes) {
  notes_ = notes;
  dirty_ = true;
}

void TerminalConsole::ListNotes() {
  constexpr std::size_t kMaxListed = 12;
  std::string text;
  // With 15 notes the box lists 12 and then "... and 3 more".
  for (std::size_t i = 0; i < notes_.size() && i < kMaxListed; ++i) text += "- " + notes_[i] + "\n";
  if (notes_.size() > kMaxListed) text += "... and " + std::to_string(notes_.size() - kMaxListed) + " more\n";
  // WrapText would turn the last newline into an empty line at the foot of the box.
  if (!text.empty()) text.pop_back();
  MessageBox("Notes on the last run", text);
}

void TerminalConsole::Flush() {
  // Draws without regard to kDrawInterval, so what was printed last does not wait for another call
  // to Service.
  if (dirty_ && windows_.main_open()) Draw();
}

// ---------------------------------------------------------------------------
// Input.

void TerminalConsole::CheckInterrupt() {
  // interrupted_ stays set, so the windows are closed once. g_signal is left as it is, which lets
  // OnSignal end the process on the next signal.
  if (g_signal == 0 || interrupted_) return;
  interrupted_ = true;
  windows_.CloseAll();
  stacking_.clear();
}

void TerminalConsole::Service() {
  // Once the main window is gone no key is served: a run unwinding past a
  // status line must not meet a second Exit.
  if (!windows_.main_open()) return;
  // Two limits keep frequent small prints cheap: a key is looked for at most every 2 ms, and the
  // frame is redrawn from here at most every 100 ms.
  Clock::time_point now = Clock::now();
  if (print_depth_ == 0 && now - last_poll_ >= kPollInterval) {
    last_poll_ = now;
    // A command served here may write into a window itself; that writing
    // serves no further event.
    struct Depth {
      int& depth;
      explicit Depth(int& d) : depth(d) { ++depth; }
      ~Depth() { --depth; }
    } depth(print_depth_);
    CheckInterrupt();
    Key key = screen_.ReadKey(0);
    if (key.code != kKeyNone) HandleKey(key);
    if (!windows_.main_open()) return;
    // Read again because the key may have run a command or a dialog for some time and drawn
    // meanwhile; the old time could lie before last_draw_.
    now = Clock::now();
  }
  if (dirty_ && now - last_draw_ >= kDrawInterval) Draw();
}

void TerminalConsole::HandleKey(const Key& key) {
  dirty_ = true;
  // Handled before the notice is cleared, so that changing the terminal's size does not wipe a
  // message the user has not read.
  if (key.code == kKeyResize) {
    KeepSidewaysInWidth();
    return;
  }
  notice_.clear();  // a notice stays until the next key, then the key hints return
  if (key.code == kKeyMouse) {
    HandleMouse(key);
    return;
  }
  if (key.code == kKeyF1) {
    bar_.Close();
    ContextHelp();
    return;
  }
  // The menu bar sees the key before the window does; what it keeps for itself, such as an arrow
  // used inside a menu, does not scroll the text as well.
  MenuAction action = bar_.HandleKey(ToMenuKey(key));
  if (action.kind == MenuAction::kCommand) {
    Invoke(action.id);
  } else if (action.kind == MenuAction::kPassed) {
    HandleWindowKey(key);
  }
}

void TerminalConsole::HandleWindowKey(const Key& key) {
  WindowHandle focus = FocusedWindow();
  WindowSet::Window* w = windows_.Find(focus);
  if (w == nullptr) return;
  int height = Layout(focus, *w).text_h;
  // One line less than the height, so that a line of the old page stays in view: 21 rows page by
  // 20. A window of one row still moves by 1.
  int page = std::max(1, height - 1);
  switch (key.code) {
    case kKeyEscape:
      // Escape closes help windows but leaves the main window open.
      if (focus != kMainWindow) CloseHelpWindow(focus);
      break;
    case kKeyTab:
    case kKeyF6:
      CycleFocus(1);
      break;
    case kKeyBackTab:
      CycleFocus(-1);
      break;
    case kKeyPageUp:
      w->view.Scroll(w->text, -page, height);
      break;
    case kKeyPageDown:
      w->view.Scroll(w->text, page, height);
      break;
    case kKeyUp:
      w->view.Scroll(w->text, -1, height);
      break;
    case kKeyDown:
      w->view.Scroll(w->text, 1, height);
      break;
    case kKeyHome:
      w->view.ScrollToTop(w->text, height);
      if (std::size_t dropped = w->text.dropped_lines(); dropped > 0) {
        // The top of what is kept is not the start of what was written.
        notice_ = "The oldest text kept: " + std::to_string(dropped) +
                  (dropped == 1 ? " older line was" : " older lines were") + " dropped from the window.";
      }
      break;
    case kKeyEnd:
      w->view.Follow();
      break;
    case kKeyLeft:
    case kKeyRight: {
      // How far the text may move: a widest shown line of 100 in 80 columns leaves 20.
      int widest = WidestShown(focus) - Layout(focus, *w).text_w;
      int step = key.code == kKeyLeft ? -kSidewaysStep : kSidewaysStep;
      // After scrolling to shorter lines the view may already stand further right than that. The
      // present offset then serves as the limit, so an arrow key does not make the text jump back.
      w->view.ScrollSideways(step, std::max(widest, w->view.left()));
      break;
    }
    case 12:  // Ctrl-L
      screen_.Repaint();
      break;
    case kKeyF2:
      if (!notes_.empty()) ListNotes();
      break;
    default:
      break;
  }
}

void TerminalConsole::ContextHelp() {
  HelpPlace place = FocusedWindow() == kMainWindow ? HelpPlace::kMain : HelpPlace::kOther;
  // Help is bound per kind of place, not per window; where nothing is bound the key has no effect.
  if (auto it = context_help_.find(place); it != context_help_.end()) Invoke(it->second);
}

// Tries the targets in the order they lie on the screen: an open pop-up, the menu bar, then the
// windows. The wheel comes before all of these and scrolls the window under the pointer without
// moving the focus.
void TerminalConsole::HandleMouse(const Key& key) {
  int y = key.mouse_y, x = key.mouse_x;
  auto window_at = [&]() -> WindowHandle {
    if (FocusedWindow() == kMainWindow) return kMainWindow;  // the help windows lie below it
    // From the top down, so where windows overlap the visible one gets the click.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it)
      if (Layout(*it, *windows_.Find(*it)).Contains(y, x)) return *it;
    return kMainWindow;
  };
  if (key.wheel_up || key.wheel_down) {
    WindowHandle target = window_at();
    WindowSet::Window* w = windows_.Find(target);
    w->view.Scroll(w->text, key.wheel_up ? -3 : 3, Layout(target, *w).text_h);
    return;
  }
  if (!key.click) return;
  if (bar_.open()) {
    Rect popup = PopupRect();
    if (popup.Contains(y, x)) {
      int row = y - popup.text_y;
      // A click on the pop-up's border gives row -1 or text_h; it chooses nothing but is still
      // used up, so the menu stays open.
      if (row >= 0 && row < popup.text_h) {
        // Rows count from the first item shown: scrolled by 3, a click on row 2 is item 5.
        MenuAction action = bar_.ClickItem(bar_.FirstShownItem(popup.text_h) + row);
        if (action.kind == MenuAction::kCommand) Invoke(action.id);
      }
      return;
    }
  }
  const auto& bar = windows_.menu().bar();
  if (y == kMenuBarRow) {
    for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
      int left = BarColumn(i);
      // Text plus a blank on each side, the same width DrawMain paints; the two must change
      // together or clicks miss their entries.
      int width = static_cast<int>(ParseMenuLabel(bar[static_cast<std::size_t>(i)].label).text.size()) + 2;
      if (x >= left && x < left + width) {
        MenuAction action = bar_.ClickEntry(i);
        if (action.kind == MenuAction::kCommand) Invoke(action.id);
        return;
      }
    }
  }
  // A click outside an active menu just leaves the menu and does not reach the window beneath it.
  if (bar_.active()) {
    bar_.Close();
    return;
  }
  WindowHandle target = window_at();
  if (target != kMainWindow) {
    Rect r = Layout(target, *windows_.Find(target));
    // The three columns where DrawHelpWindow puts "[x]" on the top border.
    if (y == r.y && x >= r.x + 1 && x <= r.x + 3) {
      CloseHelpWindow(target);
      return;
    }
  }
  Focus(target);
}

// Runs a menu command, wherever the id came from. What the program bound goes first, so binding
// kFileExitId, for instance, replaces the built-in exit below.
void TerminalConsole::Invoke(int id) {
  bar_.Close();
  dirty_ = true;
  // Takes the pop-up off the screen before the command starts, since a long command may not draw
  // for a while.
  Draw();
  if (const MenuCallback* command = windows_.Command(id)) {
    MenuCallback call = *command;  // the command may bind others
    call(kMainWindow, id);
    return;
  }
  switch (id) {
    case kSaveBufferId:
      SaveBuffer();
      break;
    case kFileExitId:
      CloseMainWindow();
      break;
    case kAboutId:
      MessageBox(windows_.module_name(), windows_.about());
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Windows.

WindowHandle TerminalConsole::FocusedWindow() const {
  // focus_ can still name a window that has closed; the main window then has the keys. Code that
  // needs the focus should ask here instead of reading focus_.
  return windows_.Find(focus_) != nullptr ? focus_ : kMainWindow;
}

void TerminalConsole::Focus(WindowHandle handle) {
  if (windows_.Find(handle) == nullptr) return;
  focus_ = handle;
  // The focused help window comes to the top; the main window stays below them all.
  if (auto it = std::find(stacking_.begin(), stacking_.end(), handle); it != stacking_.end()) {
    stacking_.erase(it);
    stacking_.push_back(handle);
  }
  dirty_ = true;
}

void TerminalConsole::CycleFocus(int step) {
  // The ring comes from the window set and not from stacking_, which Focus reorders at each step
  // and which would upset the order of the round.
  std::vector<WindowHandle> ring = windows_.Others();
  ring.insert(ring.begin(), kMainWindow);
  auto n = static_cast<int>(ring.size());
  if (n < 2) return;
  int at = static_cast<int>(std::find(ring.begin(), ring.end(), FocusedWindow()) - ring.begin());
  // In C++ -1 % 3 is -1, hence the added n: stepping back from the main window among three gives
  // (-1 + 3) % 3 = 2, the last one.
  Focus(ring[static_cast<std::size_t>(((at + step) % n + n) % n)]);
}

// Works out a window's frame and text area from the present screen size. Nothing is stored, so a
// resized terminal needs no update, and drawing, scrolling and clicks agree as long as they all
// ask here.
TerminalConsole::Rect TerminalConsole::Layout(WindowHandle handle, const WindowSet::Window& w) const {
  int columns = screen_.Columns(), lines = screen_.Lines();
  Rect r;
  if (handle == kMainWindow) {
    // The title, the menu bar and the status line take three rows: 24 lines leave 21 for text,
    // from row 2 on.
    r = {0, 0, lines, columns, kFirstTextRow, 0, std::max(1, lines - kFirstTextRow - 1), columns};
    return r;
  }
  // Help windows stay between the menu bar and the status line.
  r.w = std::min(w.columns + 2, std::max(columns, 4));
  r.h = std::min(w.lines + 2, std::max(lines - kFirstTextRow - 1, 3));
  // The cascade steps one row down and two columns right as far as the
  // screen leaves room, then begins again at the top.
  int base = std::max(0, (columns - r.w) / 2 - 4);
  int steps = std::max(1, std::min(lines - 1 - r.h - kFirstTextRow, (columns - r.w - base) / 2) + 1);
  // On an 80 by 24 screen a help window of 60 by 15 has a frame of 62 by 17, base 5 and 5 steps.
  // Place 6 wraps to step 1, so its corner is at row 3, column 7.
  int step = w.place % steps;
  r.y = std::max(kFirstTextRow, std::min(kFirstTextRow + step, lines - 1 - r.h));
  r.x = std::max(0, std::min(base + 2 * step, columns - r.w));
  r.text_y = r.y + 1;
  r.text_x = r.x + 1;
  r.text_h = std::max(1, r.h - 2);
  r.text_w = std::max(1, r.w - 2);
  return r;
}

void TerminalConsole::CloseHelpWindow(WindowHandle handle) {
  windows_.Close(handle);
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), handle), stacking_.end());
  // The keys pass to the window now on top, or to the main window when none is left. The handle
  // has to be out of stacking_ by then, or back() could return it again.
  if (focus_ == handle) focus_ = stacking_.empty() ? kMainWindow : stacking_.back();
  dirty_ = true;
}

void TerminalConsole::KeepSidewaysInWidth() {
  // A view moved sideways on a narrow screen goes back as far as the wider
  // one lets it, to the left edge where everything fits.
  std::vector<WindowHandle> handles = stacking_;
  handles.push_back(kMainWindow);
  for (WindowHandle handle : handles) {
    WindowSet::Window* w = windows_.Find(handle);
    if (w == nullptr || w->view.left() == 0) continue;
    const int beyond = WidestShown(handle) - Layout(handle, *w).text_w;
    // A step of 0 moves nothing by itself; it applies the new limit. At offset 40, with a widest
    // line of 100 and now 90 columns of text, the limit is 10.
    w->view.ScrollSideways(0, std::max(beyond, 0));
  }
}

// Measures just the lines on screen, in the form ShownLine gives them for drawing, so the sideways
// limit follows what the user sees and changes as the text scrolls.
int TerminalConsole::WidestShown(WindowHandle handle) {
  WindowSet::Window* w = windows_.Find(handle);
  if (w == nullptr) return 0;
  std::string shown;
  int widest = 0;
  for (std::string_view line : w->view.Shown(w->text, Layout(handle, *w).text_h)) {
    ShownLine(line, shown);
    widest = std::max(widest, static_cast<int>(shown.size()));
  }
  return widest;
}

// ---------------------------------------------------------------------------
// Drawing.

void TerminalConsole::Draw() {
  last_draw_ = Clock::now();
  dirty_ = false;
  if (!windows_.main_open()) return;
  // Reset for each frame; a dialog with a text field sets it again while painting, so no cursor
  // position outlives its dialog.
  cursor_y_ = -1;
  screen_.Clear();
  DrawMain();
  WindowHandle focus = FocusedWindow();
  // DrawText has to stand left of the &&: it paints the main text even when a help window has the
  // keys, and only its result depends on the focus.
  bool focused_cut = DrawText(windows_.main(), Layout(kMainWindow, windows_.main())) && focus == kMainWindow;
  // The window with the keys is on top: the main window, which fills the
  // screen, hides the help windows until one of them has the keys again.
  for (WindowHandle handle : focus == kMainWindow ? std::vector<WindowHandle>{} : stacking_) {
    const WindowSet::Window& w = *windows_.Find(handle);
    DrawHelpWindow(handle, w, handle == focus);
    if (DrawText(w, Layout(handle, w)) && handle == focus) focused_cut = true;
  }
  DrawStatusLine(focused_cut);
  DrawMenu();
  // Painted last and in the order they were opened, so a question asked from within a dialog lies
  // over that dialog.
  for (const auto& paint : overlays_) paint();
  screen_.Show(cursor_y_, cursor_x_);
}

int TerminalConsole::BarColumn(int entry) const {
  int x = 1;
  for (int i = 0; i < entry; ++i)
    x += static_cast<int>(
             ParseMenuLabel(windows_.menu().bar()[static_cast<std::size_t>(i)].label).text.size()) +
         3;
  // Entries are their text plus 3 apart. With "File" first, entry 0 starts at column 1 and is
  // painted 6 wide, column 7 stays free, and entry 1 starts at column 8.
  return x;
}

void TerminalConsole::DrawLabel(int y, int x, std::string_view label, bool selected, int width) {
  MenuLabel shown = ParseMenuLabel(label);
  Style style = selected ? Style::kMenuSelected : Style::kMenuBar;
  screen_.Fill(y, x, width, style);
  screen_.Put(y, x + 1, shown.text, width - 1, style);
  // A negative hot means the label has no marked letter; one beyond the width was cut off with the
  // text and is not drawn either.
  if (shown.hot >= 0 && shown.hot < width - 1)
    screen_.PutHotLetter(y, x + 1 + shown.hot, shown.text[static_cast<std::size_t>(shown.hot)], style);
}

void TerminalConsole::DrawMain() {
  const WindowSet::Window& main = windows_.main();
  int columns = screen_.Columns();
  screen_.Fill(kTitleRow, 0, columns, Style::kTitle);
  int tw = std::min<int>(static_cast<int>(main.title.size()), columns);
  screen_.Put(kTitleRow, (columns - tw) / 2, main.title, tw, Style::kTitle);

  screen_.Fill(kMenuBarRow, 0, columns, Style::kMenuBar);
  const auto& bar = windows_.menu().bar();
  for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
    const std::string& label = bar[static_cast<std::size_t>(i)].label;
    int width = static_cast<int>(ParseMenuLabel(label).text.size()) + 2;
    DrawLabel(kMenuBarRow, BarColumn(i), label, bar_.active() && bar_.entry() == i, width);
  }
}

std::string TerminalConsole::KeyHints(bool focused_cut, std::size_t room) const {
  // Each hint with its rank: where the line is too narrow the lowest go
  // first, and the ways out (F10, Alt+X) stay to the last.
  struct Hint {
    const char* text;
    int rank;
  };
  std::vector<Hint> hints;
  bool others = !stacking_.empty();
  if (FocusedWindow() == kMainWindow) {
    hints = {{"F1 Help", 3}, {"F10 Menu", 9}, {"Alt+X Exit", 9}, {"PgUp/PgDn", 2}};
    if (focused_cut) hints.push_back({"Left/Right", 1});
    if (others) hints.push_back({"Tab Next window", 4});
  } else {
    hints = {{"F1 Help", 3}, {"Esc Close help", 5}, {"Tab Next window", 4}, {"PgUp/PgDn", 2}};
    if (focused_cut) hints.push_back({"Left/Right", 1});
    hints.push_back({"F10 Menu", 9});
    hints.push_back({"Alt+X Exit", 9});
  }
  auto joined = [&] {
    std::string text;
    for (const Hint& h : hints) text += (text.empty() ? "" : "  ") + std::string(h.text);
    return text;
  };
  std::string text = joined();
  // Without help windows or cut lines the main window's hints take 40 characters. In a room of 30,
  // PgUp/PgDn with rank 2 goes first, and the remaining 29 fit.
  while (text.size() > room) {
    auto lowest = std::min_element(hints.begin(), hints.end(),
                                   [](const Hint& a, const Hint& b) { return a.rank < b.rank; });
    // Hints of rank 9 are kept even when they do not fit; DrawStatusLine then cuts the line and
    // marks it.
    if (lowest == hints.end() || lowest->rank >= 9) break;
    hints.erase(lowest);
    text = joined();
  }
  return text;
}

// Shows one message at a time, the most pressing first: menu keys, a box's hints, a notice, the
// scrolled-back state, the program's status text, and at last the notes with the key hints.
void TerminalConsole::DrawStatusLine(bool focused_cut) {
  WindowHandle focus = FocusedWindow();
  const WindowSet::Window& focused = *windows_.Find(focus);
  std::size_t below = focused.view.LinesBelow(focused.text);
  // A help topic read from its start is no news; a report scrolled back, or
  // any window with text arrived below what it shows, is.
  bool scrolled = !focused.view.following() && (focus == kMainWindow || below > 0);
  int columns = screen_.Columns();
  const auto room = static_cast<std::size_t>(std::max(columns - 1, 0));
  auto with_hints = [&](const std::string& prefix) {
    // The sizes are unsigned, so a prefix longer than the room must give 0 and not wrap round to a
    // huge number.
    return prefix + KeyHints(focused_cut, room > prefix.size() ? room - prefix.size() : 0);
  };
  std::string status;
  if (bar_.open()) {
    // The keys of what has them: the menu, a box, the dialog.
    status = "Enter Choose  Esc Close  Up/Down Items  Left/Right Menus";
  } else if (!modal_hints_.empty() && !modal_hints_.back().empty()) {
    // Hints are stacked like the boxes themselves, so the innermost box speaks; one without hints
    // leaves the line to the cases below.
    status = modal_hints_.back();
  } else if (!notice_.empty()) {
    status = notice_;
  } else if (scrolled) {
    status = "Scrolled back";
    if (below > 0)
      status += ", " + std::to_string(below) + (below == 1 ? " new line" : " new lines") + " below";
    status = with_hints(status + "  End Follow  ");
  } else if (!status_.empty()) {
    status = status_;
  } else {
    std::string prefix;
    if (!notes_.empty()) {
      prefix = std::to_string(notes_.size()) + (notes_.size() == 1 ? " note" : " notes") +
               " on the run: F2 lists them  ";
    }
    status = with_hints(prefix);
  }
  screen_.Fill(StatusRow(), 0, columns, Style::kStatus);
  screen_.Put(StatusRow(), 1, status, columns - 1, Style::kStatus);
  if (static_cast<int>(status.size()) > columns - 1)
    screen_.Mark(StatusRow(), columns - 1, '>', Style::kStatus);
}

bool TerminalConsole::DrawText(const WindowSet::Window& w, const Rect& r) {
  std::string shown;
  int left = w.view.left();
  // The result tells Draw whether the Left/Right hint is worth showing: the text has been moved
  // sideways, or a shown line runs past the right edge.
  bool cut = left > 0;
  int row = 0;
  for (std::string_view line : w.view.Shown(w.text, r.text_h)) {
    ShownLine(line, shown);
    int y = r.text_y + row++;
    auto width = static_cast<int>(shown.size());
    // A line that ends before the left offset has nothing to show, and substr would throw for a
    // start beyond its end.
    if (left < width)
      screen_.Put(y, r.text_x, std::string_view(shown).substr(static_cast<std::size_t>(left)), r.text_w,
                  Style::kText);
    // Marks where a line goes on past the window's edges.
    if (left > 0 && width > 0) screen_.Mark(y, r.text_x, '<', Style::kMark);
    // With offset 8 and 80 columns the edge is at 88, so a line of 100 gets the mark and one of 88
    // does not.
    if (width > left + r.text_w) {
      screen_.Mark(y, r.text_x + r.text_w - 1, '>', Style::kMark);
      cut = true;
    }
  }
  return cut;
}

void TerminalConsole::DrawHelpWindow(WindowHandle handle, const WindowSet::Window& w, bool focused) {
  Rect r = Layout(handle, w);
  Style frame = focused ? Style::kFocusedFrame : Style::kFrame;
  screen_.Box(r.y, r.x, r.h, r.w, w.title, frame, Style::kText);
  // Written after the box, over its top border; HandleMouse expects it in exactly these columns.
  screen_.Put(r.y, r.x + 1, "[x]", 3, frame);
}

// The open menu's place and size, shared by DrawMenu and HandleMouse so that a click meets the
// item that was drawn. The caller makes sure a menu is open, as bar_.entry() is used as an index
// here.
TerminalConsole::Rect TerminalConsole::PopupRect() {
  Rect r;
  const MenuTable::BarEntry& entry = windows_.menu().bar()[static_cast<std::size_t>(bar_.entry())];
  r.w = 8;
  for (const auto& item : entry.items)
    r.w = std::max(r.w, static_cast<int>(ParseMenuLabel(item.label).text.size()) + 4);
  r.w = std::min(r.w, screen_.Columns());
  // A menu near the right edge moves left until it fits instead of being cut.
  r.x = std::min(BarColumn(bar_.entry()), std::max(0, screen_.Columns() - r.w));
  r.y = kPopupRow;
  // A pop-up longer than the room above the status line scrolls.
  int room = std::max(1, StatusRow() - kPopupRow - 2);
  // On 24 lines there is room for 19 items; in a longer menu FirstShownItem decides which ones are
  // seen.
  r.text_h = std::min(static_cast<int>(entry.items.size()), room);
  r.h = r.text_h + 2;
  r.text_y = r.y + 1;
  r.text_x = r.x + 1;
  r.text_w = r.w - 2;
  return r;
}

void TerminalConsole::DrawMenu() {
  if (!bar_.open()) return;
  const auto& items = windows_.menu().bar()[static_cast<std::size_t>(bar_.entry())].items;
  Rect r = PopupRect();
  screen_.Box(r.y, r.x, r.h, r.w, "", Style::kMenuBar, Style::kMenuBar);
  int first = bar_.FirstShownItem(r.text_h);
  for (int row = 0; row < r.text_h; ++row) {
    int i = first + row;
    const MenuTable::Item& item = items[static_cast<std::size_t>(i)];
    if (item.IsSeparator()) {
      screen_.BoxRule(r.text_y + row, r.x, r.w, Style::kMenuBar);
    } else {
      DrawLabel(r.text_y + row, r.text_x, item.label, i == bar_.item(), r.text_w);
    }
  }
  // The arrows on the border tell that items lie above or below the part shown.
  if (first > 0) screen_.Mark(r.y, r.x + r.w - 2, '^', Style::kMenuBar);
  if (first + r.text_h < static_cast<int>(items.size()))
    screen_.Mark(r.y + r.h - 1, r.x + r.w - 2, 'v', Style::kMenuBar);
}

// ---------------------------------------------------------------------------
// Modal boxes.

void TerminalConsole::RunModal(const std::function<void()>& paint,
                               const std::function<bool(const Key&)>& handle, std::string_view hints) {
  // Both guards undo their push when the function is left, by an exception as well, so a box that
  // is gone is neither painted nor hinted at. They nest, which lets a handler open a further box.
  struct Hints {
    std::vector<std::string>& stack;
    Hints(std::vector<std::string>& s, std::string_view h) : stack(s) { stack.emplace_back(h); }
    ~Hints() { stack.pop_back(); }
  } shown_hints(modal_hints_, hints);
  struct Overlay {
    std::vector<std::function<void()>>& overlays;
    Overlay(std::vector<std::function<void()>>& o, const std::function<void()>& p) : overlays(o) {
      overlays.push_back(p);
    }
    ~Overlay() { overlays.pop_back(); }
  } overlay(overlays_, paint);
  // An active menu would otherwise stay drawn while its keys go to the box.
  bar_.Close();
  dirty_ = true;
  while (true) {
    CheckInterrupt();
    // Leaves without calling handle, so the caller's result keeps its starting value: a signal
    // counts as No in AskYesNo and as a cancel in PromptText.
    if (interrupted_) break;
    if (dirty_) Draw();
    Key key = screen_.ReadKey(kTickMs);
    if (key.code == kKeyNone) continue;
    dirty_ = true;
    if (key.code == kKeyResize) {
      KeepSidewaysInWidth();
      // A new size is dealt with here and not passed to handle; the next pass repaints the box,
      // whose paint function measures the screen afresh.
      continue;
    }
    if (handle(key)) break;
  }
  dirty_ = true;
}

void TerminalConsole::PaintDialog(std::string_view caption, const std::vector<std::string>& lines,
                                  std::string_view buttons, Style button_style) {
  int columns = screen_.Columns(), rows = screen_.Lines();
  int w = static_cast<int>(std::max(buttons.size(), caption.size() + 2)) + 6;
  for (const auto& line : lines) w = std::max(w, static_cast<int>(line.size()) + 6);
  w = std::min(w, columns);
  // Two lines of text make a box 7 high: text in rows 2 and 3, the buttons in row 5 and the border
  // in row 6, counted from its top at 0. On a low screen the text is cut and the button row kept.
  int h = std::min(static_cast<int>(lines.size()) + 5, rows);
  int y = std::max(0, (rows - h) / 2), x = std::max(0, (columns - w) / 2);
  screen_.Box(y, x, h, w, caption, Style::kDialogFrame, Style::kDialog);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < h - 4; ++i)
    screen_.Put(y + 2 + i, x + 3, lines[static_cast<std::size_t>(i)], w - 6, Style::kDialog);
  screen_.Put(y + h - 2, x + std::max(1, (w - static_cast<int>(buttons.size())) / 2), buttons, w - 2,
              button_style);
}

void TerminalConsole::MessageBox(std::string_view caption, std::string_view text) {
  // Wrapped once, for the screen as it is when the box opens: 64 characters on 80 columns, 52 on
  // 60.
  std::vector<std::string> lines = WrapText(text, std::min(screen_.Columns() - 8, 64));
  RunModal([&] { PaintDialog(caption, lines, "[ OK ]", Style::kButton); },
           [](const Key& key) {
             return key.code == kKeyEnter || key.code == kKeyEscape || key.code == ' ' ||
                    key.Letter() == 'o' || (key.code == kKeyMouse && key.click);
           },
           "Enter OK  Esc Close");
}

bool TerminalConsole::AskYesNo(std::string_view caption, std::string_view text) {
  std::vector<std::string> lines = WrapText(text, std::min(screen_.Columns() - 8, 64));
  // Stays false on every way out except Y or Enter.
  bool yes = false;
  RunModal([&] { PaintDialog(caption, lines, "[ Yes ]   [ No ]", Style::kDialog); },
           [&](const Key& key) {
             char c = key.Letter();
             if (c == 'y' || key.code == kKeyEnter) {
               yes = true;
               return true;
             }
             return c == 'n' || key.code == kKeyEscape;
           },
           "Y Yes  N No  Esc No");
  return yes;
}

std::optional<std::string> TerminalConsole::PromptText(std::string_view caption, std::string_view label,
                                                       std::string initial, std::string_view hint) {
  LineEditor field;
  field.Set(std::move(initial));
  auto paint = [&] {
    int w = std::min(screen_.Columns(), 64), h = std::min(screen_.Lines(), 7);
    int y = std::max(0, (screen_.Lines() - h) / 2), x = std::max(0, (screen_.Columns() - w) / 2);
    screen_.Box(y, x, h, w, caption, Style::kDialogFrame, Style::kDialog);
    screen_.Put(y + 1, x + 2, label, w - 4, Style::kDialog);
    // Set during painting because Draw clears the cursor before the overlays run and hands it to
    // the screen after them.
    cursor_x_ = field.Draw(screen_, y + 3, x + 2, w - 4);
    cursor_y_ = y + 3;
    screen_.Put(y + h - 2, x + 2, hint, w - 4, Style::kDialog);
  };
  std::optional<std::string> result;
  RunModal(
      paint,
      [&](const Key& key) {
        if (key.code == kKeyEscape) return true;
        if (key.code == kKeyEnter) {
          // Enter on an empty field gives an empty string, while Escape gives no value; callers
          // can tell the two apart.
          result = field.text();
          return true;
        }
        field.Handle(key);
        return false;
      },
      hint);
  return result;
}

std::optional<std::string> TerminalConsole::AskText(std::string_view caption, std::string_view label,
                                                    std::string_view initial) {
  return PromptText(caption, label, std::string(initial), "Enter OK   Esc Cancel");
}

BrowseOutcome TerminalConsole::Browse(std::string_view title, std::vector<BrowserRow> rows,
                                      const BrowserPrices& prices, const std::vector<int>& marked) {
  BrowserView view{std::string(title), std::move(rows), prices};
  for (int row : marked) view.Mark(row);
  BrowseOutcome outcome;
  RunModal([&] { view.Paint(screen_); },
           [&](const Key& key) {
             BrowserView::State state = view.HandleKey(key);
             if (state == BrowserView::State::kOpen) return false;
             outcome.convert = state == BrowserView::State::kConvert;
             // The marks are handed back when the user leaves without converting too, so the
             // caller can pass them in again; outcome.convert alone tells the two cases apart.
             outcome.marked = view.list().Marked();
             return true;
           });
  return outcome;
}

void TerminalConsole::SaveBuffer() {
  std::optional<std::string> name =
      PromptText("Save Buffer", "Save the window's text to the file:", windows_.module_name() + ".LOG");
  // An empty name counts as a cancel, and path.front() further down relies on the name not being
  // empty.
  if (!name || name->empty()) return;
  struct stat st {};
  if (::stat(name->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      MessageBox("Save Buffer", *name + " is a folder.");
      return;
    }
    // Asked before Create, so that a No or a signal leaves the existing file untouched.
    if (!AskYesNo("Save Buffer", *name + " already exists.\nReplace it?")) return;
  }
  // A signal during the prompt or the question may have closed the windows, and then there is no
  // main window to save.
  if (!windows_.main_open()) return;
  const WindowSet::Window& main = windows_.main();
  FileWriter file;
  if (!file.Create(*name)) {
    MessageBox("Save Buffer", "Could not create " + *name + ": " + std::strerror(errno));
    return;
  }
  file.WriteText(main.title);
  file.WriteText("\n");
  file.WriteText(main.text.text());
  // The user is told of success only after Close has reported it.
  if (!file.Close()) {
    MessageBox("Save Buffer", "Could not write " + *name + ".");
    return;
  }
  // The whole path: the current folder may be one a dialog chose.
  std::string path = *name;
  if (path.front() != '/') {
    std::string folder = CurrentFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    path = folder + path;
  }
  // Set after the prompt's last key was handled, so it stays on the status line until the next key
  // or click.
  notice_ = "The text was saved to " + path + ".";
}

std::optional<std::string> TerminalConsole::ChooseFile(WindowHandle, const std::vector<FileFilter>& filters) {
  FileDialogView view(filters);
  std::optional<std::string> result;
  RunModal([&] { view.Paint(screen_, cursor_y_, cursor_x_); },
           [&](const Key& key) {
             FileDialogView::State state = view.HandleKey(key);
             // Opens a box inside the dialog's own handler: the dialog stays painted beneath it,
             // and its state is acted on once the message has been closed.
             if (std::optional<std::string> message = view.TakeMessage()) MessageBox("Open", *message);
             if (state == FileDialogView::State::kChosen) result = view.chosen();
             return state != FileDialogView::State::kOpen;
           },
           FileDialogView::kKeyHints);
  return result;
}

}  // namespace qrfx
