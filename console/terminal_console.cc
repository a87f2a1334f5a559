/*
 * Runs the console on a text terminal: Start takes over the signals and the screen, and keys and
 * clicks become commands, scrolling or window changes. Input comes by two routes that meet in
 * HandleKey: RunEventLoop waits for keys when idle, and Service polls for one while a run prints.
 * Changes set dirty_ and a later Draw shows them, so many prints can share one repaint. A signal
 * only leaves its number in g_signal; CheckInterrupt, called on both routes and from the modal
 * boxes, then closes the windows.
 */
#include "console/terminal_console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "console/terminal_input.h"
#include "console/terminal_type.h"

namespace qrfx {
namespace {

using Clock = std::chrono::steady_clock;

// How often PrintText looks for a key, and how often it redraws.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kDrawInterval = std::chrono::milliseconds(100);

// Columns Left and Right move a window's text by.
constexpr int kSidewaysStep = 8;

// Signals reach the process, not an object: the handler can only leave a
// note for the window to find, and on a second signal give the terminal back
// at once.
volatile std::sig_atomic_t g_signal = 0;
// Global because OnSignal has no object to reach. Start refills these, so only one console may
// hold the terminal at a time.
struct termios g_saved_termios;
bool g_have_termios = false;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// One slot for each entry of kSignals, by the same index; a fifth signal needs a larger array.
struct sigaction g_previous[4];

// The first signal is only noted, so that ordinary code can close the windows. g_signal stays set
// until the next Start, so a second signal ends the process here, using only calls that POSIX
// allows in a handler.
void OnSignal(int sig) {
  if (g_signal != 0) {
    static const char kReset[] = "\033[?1000l\033[?1002l\033[?1006l\033[0m\033[?25h\033[?1049l\r\n";
    // sizeof counts the closing zero byte, which must not be sent.
    ssize_t ignored = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
    (void)ignored;
    // The exit status follows the shell's custom of 128 plus the signal number: SIGINT, which is
    // 2, gives 130.
    if (g_have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
    ::_exit(128 + sig);
  }
  g_signal = sig;
}

void RestoreSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

}  // namespace

// A constructor cannot return a failure, so the work that can fail is in Start. When it fails,
// started_ is still false and the destructor's body undoes nothing.
std::unique_ptr<TerminalConsole> TerminalConsole::Create(std::string module_name, CodePage code_page,
                                                         std::string* why) {
  std::unique_ptr<TerminalConsole> console(new TerminalConsole(std::move(module_name)));
  console->screen_.SetCodePage(code_page);
  if (!console->Start(why)) return nullptr;
  return console;
}

TerminalConsole::TerminalConsole(std::string module_name) : WindowSetConsole(std::move(module_name)) {}

// The order matters: the terminal type is tested before anything is changed, and the settings are
// saved before the handler that may need them is installed and before the screen starts. A failure
// fills why, which must not be null.
bool TerminalConsole::Start(std::string* why) {
  if (!TerminalTypeUsable(STDOUT_FILENO, why)) return false;

  g_have_termios = ::tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  // A signal noted for an earlier console must not close this one.
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns at once
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);

  if (!screen_.Start()) {
    // The destructor skips its work while started_ is false, so the handlers have to go back here.
    RestoreSignals();
    *why = "the terminal cannot be opened";
    return false;
  }
  started_ = true;
  Draw();
  return true;
}

// The handlers go back last, so a first signal during screen_.Stop is only noted and does not cut
// the shutdown short.
TerminalConsole::~TerminalConsole() {
  if (!started_) return;
  screen_.Stop();
  RestoreSignals();
}

// ---------------------------------------------------------------------------
// The operations the program calls.

void TerminalConsole::PrintText(std::string_view text) {
  // The exception is how a running command learns that its window is gone. If Service closes the
  // window below, this call still returns and the next print throws.
  if (!windows_.main_open()) throw MainWindowClosed{};
  windows_.Print(text);
  dirty_ = true;
  Service();
}

WindowHandle TerminalConsole::CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                                  unsigned options) {
  WindowHandle handle = WindowSetConsole::CreateConsoleWindow(title, buffer_size, options);
  // HandleMouse and KeepSidewaysInWidth find the help windows through focus_, so it must hear of
  // each new one.
  focus_.Opened(handle);
  bar_.Close();
  dirty_ = true;
  return handle;
}

void TerminalConsole::DrawMenuBar(WindowHandle) {
  dirty_ = true;
  Draw();
}

void TerminalConsole::CloseMainWindow() {
  windows_.CloseMain();
  focus_.Clear();
  bar_.Close();
}

void TerminalConsole::SendPageUp(WindowHandle window) {
  WindowSet::Window* w = windows_.Find(window);
  if (w == nullptr) return;
  // A page is the window's own height less one line, also when a small
  // terminal shows less of it: six pages then still reach a topic's start.
  int shown = drawing_.Layout(window, *w).text_h;
  // A help window of 20 lines with 10 of them shown moves up by 19, not 9.
  int height = window == kMainWindow ? shown : std::max(w->lines, shown);
  w->view.Scroll(w->text, -(height - 1), shown);
  dirty_ = true;
}

void TerminalConsole::RunEventLoop() {
  while (AnyWindowOpen()) {
    CheckInterrupt();
    // CheckInterrupt may just have closed every window; without this second test the loop would
    // draw and wait for a key once more.
    if (!AnyWindowOpen()) break;
    if (dirty_) Draw();
    Key key = screen_.ReadKey(kKeyWaitMs);
    if (key.code != kKeyNone) HandleKey(key);
  }
}

void TerminalConsole::ShowMessage(std::string_view caption, std::string_view text) {
  dialogs_.MessageBox(caption, text);
}

// Serves keys as PrintText does, so a run that only reports progress still answers them. It does
// not throw when the main window is closed.
void TerminalConsole::ShowStatusLine(std::string_view text) {
  drawing_.SetStatus(text);
  dirty_ = true;
  Service();
}

void TerminalConsole::ShowNotes(const std::vector<std::string>& notes) {
  drawing_.SetNotes(notes);
  dirty_ = true;
}

// Draws without regard to kDrawInterval, so text printed just after the last repaint is not left
// unseen.
void TerminalConsole::Flush() {
  if (dirty_ && windows_.main_open()) Draw();
}

// ---------------------------------------------------------------------------
// Input.

void TerminalConsole::CheckInterrupt() {
  // g_signal is left set for OnSignal to recognise a second signal, so interrupted_ is what makes
  // this happen once.
  if (g_signal == 0 || interrupted_) return;
  interrupted_ = true;
  windows_.CloseAll();
  focus_.Clear();
}

void TerminalConsole::Service() {
  // Once the main window is gone no key is served: a run unwinding past a
  // status line must not meet a second Exit.
  if (!windows_.main_open()) return;
  Clock::time_point now = Clock::now();
  // With print_depth_ above zero the caller is inside a command started from here: it may still
  // cause a repaint but reads no key.
  if (print_depth_ == 0 && now - last_poll_ >= kPollInterval) {
    last_poll_ = now;
    // A command served here may write into a window itself; that writing
    // serves no further event.
    struct Depth {
      // The destructor lowers the count also when a command leaves by an exception such as
      // MainWindowClosed; otherwise polling would stop for good.
      int& depth;
      explicit Depth(int& d) : depth(d) { ++depth; }
      ~Depth() { --depth; }
    } depth(print_depth_);
    CheckInterrupt();
    Key key = screen_.ReadKey(0);
    if (key.code != kKeyNone) HandleKey(key);
    if (!windows_.main_open()) return;
    // The command may have run for long, so the test for drawing needs a fresh time.
    now = Clock::now();
  }
  if (dirty_ && now - last_draw_ >= kDrawInterval) Draw();
}

// Offers a key in a fixed order: resize, mouse, F1, menu bar, and last the focused window, which
// gets only what the bar passed on.
void TerminalConsole::HandleKey(const Key& key) {
  dirty_ = true;
  if (key.code == kKeyResize) {
    KeepSidewaysInWidth();
    return;
  }
  drawing_.ClearNotice();  // a notice stays until the next key, then the key hints return
  if (key.code == kKeyMouse) {
    HandleMouse(key);
    return;
  }
  if (key.code == kKeyF1) {
    bar_.Close();
    ContextHelp();
    return;
  }
  MenuAction action = bar_.HandleKey(ToMenuKey(key));
  if (action.kind == MenuAction::kCommand) {
    Invoke(action.id);
  } else if (action.kind == MenuAction::kPassed) {
    HandleWindowKey(key);
  }
}

void TerminalConsole::HandleWindowKey(const Key& key) {
  WindowHandle focus = focus_.Focused();
  WindowSet::Window* w = windows_.Find(focus);
  if (w == nullptr) return;
  int height = drawing_.Layout(focus, *w).text_h;
  // Pages overlap by one line: a height of 20 moves 19. A window one line high still moves by 1.
  int page = std::max(1, height - 1);
  switch (key.code) {
    case kKeyEscape:
      if (focus != kMainWindow) CloseHelpWindow(focus);
      break;
    case kKeyTab:
    case kKeyF6:
      if (focus_.Cycle(1)) dirty_ = true;
      break;
    case kKeyBackTab:
      if (focus_.Cycle(-1)) dirty_ = true;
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
        drawing_.SetNotice("The oldest text kept: " + std::to_string(dropped) +
                           (dropped == 1 ? " older line was" : " older lines were") +
                           " dropped from the window.");
      }
      break;
    case kKeyEnd:
      w->view.Follow();
      break;
    case kKeyLeft:
    case kKeyRight: {
      int widest = drawing_.WidestShown(focus) - drawing_.Layout(focus, *w).text_w;
      int step = key.code == kKeyLeft ? -kSidewaysStep : kSidewaysStep;
      w->view.ScrollSideways(step, std::max(widest, w->view.left()));
      break;
    }
    case 12:  // Ctrl-L
      screen_.Repaint();
      break;
    case kKeyF2:
      if (!drawing_.notes().empty()) dialogs_.ListNotes(drawing_.notes());
      break;
    default:
      break;
  }
}

void TerminalConsole::ContextHelp() {
  HelpPlace place = focus_.Focused() == kMainWindow ? HelpPlace::kMain : HelpPlace::kOther;
  if (int id = ContextHelpId(place); id != 0) Invoke(id);
}

void TerminalConsole::HandleMouse(const Key& key) {
  int y = key.mouse_y, x = key.mouse_x;
  auto window_at = [&]() -> WindowHandle {
    if (focus_.Focused() == kMainWindow) return kMainWindow;  // the help windows lie below it
    // Searched from the back, so where help windows overlap the one later in the stacking order
    // gets the click.
    for (auto it = focus_.stacking().rbegin(); it != focus_.stacking().rend(); ++it)
      if (drawing_.Layout(*it, *windows_.Find(*it)).Contains(y, x)) return *it;
    return kMainWindow;
  };
  if (key.wheel_up || key.wheel_down) {
    WindowHandle target = window_at();
    WindowSet::Window* w = windows_.Find(target);
    w->view.Scroll(w->text, key.wheel_up ? -3 : 3, drawing_.Layout(target, *w).text_h);
    return;
  }
  if (!key.click) return;
  if (bar_.open()) {
    TerminalDrawing::Rect popup = drawing_.PopupRect();
    if (popup.Contains(y, x)) {
      int row = y - popup.text_y;
      if (row >= 0 && row < popup.text_h) {
        // A long menu may be shown in part: with the first shown item 5 and the text starting at
        // row 2, a click on row 4 means item 7. A click on the frame does nothing and leaves the
        // menu open.
        MenuAction action = bar_.ClickItem(bar_.FirstShownItem(popup.text_h) + row);
        if (action.kind == MenuAction::kCommand) Invoke(action.id);
      }
      return;
    }
  }
  const auto& bar = windows_.menu().bar();
  if (y == TerminalDrawing::kMenuBarRow) {
    for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
      int left = drawing_.BarColumn(i);
      int width = static_cast<int>(ParseMenuLabel(bar[static_cast<std::size_t>(i)].label).text.size()) + 2;
      // A label of 4 characters at column 10 has width 6 and answers to columns 10 to 15.
      // BarColumn must agree with where the labels are drawn.
      if (x >= left && x < left + width) {
        MenuAction action = bar_.ClickEntry(i);
        if (action.kind == MenuAction::kCommand) Invoke(action.id);
        return;
      }
    }
  }
  // A click beside the menu only closes it and does not also reach the window below.
  if (bar_.active()) {
    bar_.Close();
    return;
  }
  WindowHandle target = window_at();
  if (target != kMainWindow) {
    TerminalDrawing::Rect r = drawing_.Layout(target, *windows_.Find(target));
    // Three columns of the top edge close a help window: with r.x at 10 these are 11 to 13.
    if (y == r.y && x >= r.x + 1 && x <= r.x + 3) {
      CloseHelpWindow(target);
      return;
    }
  }
  Focus(target);
}

// The menu is closed and the screen drawn before the command starts, so a long run does not leave
// the menu standing. CallCommand comes first, so a bound command takes the place of the built-in
// action with the same id.
void TerminalConsole::Invoke(int id) {
  bar_.Close();
  dirty_ = true;
  Draw();
  if (CallCommand(id)) return;
  switch (id) {
    case kSaveBufferId:
      SaveBuffer();
      break;
    case kFileExitId:
      CloseMainWindow();
      break;
    case kAboutId:
      dialogs_.MessageBox(windows_.module_name(), windows_.about());
      break;
    default:
      break;
  }
}

void TerminalConsole::Focus(WindowHandle handle) {
  if (focus_.Focus(handle)) dirty_ = true;
}

// Both must drop the handle: HandleMouse uses what Find gives for a stacked handle without testing
// it for null.
void TerminalConsole::CloseHelpWindow(WindowHandle handle) {
  windows_.Close(handle);
  focus_.Closed(handle);
  dirty_ = true;
}

void TerminalConsole::KeepSidewaysInWidth() {
  // A view moved sideways on a narrow screen goes back as far as the wider
  // one lets it, to the left edge where everything fits.
  std::vector<WindowHandle> handles = focus_.stacking();
  handles.push_back(kMainWindow);
  for (WindowHandle handle : handles) {
    WindowSet::Window* w = windows_.Find(handle);
    if (w == nullptr || w->view.left() == 0) continue;
    const int beyond = drawing_.WidestShown(handle) - drawing_.Layout(handle, *w).text_w;
    // A step of 0 applies just the new limit: 100 columns of text in an area now 90 wide allow at
    // most 10, and text that fits allows 0.
    w->view.ScrollSideways(0, std::max(beyond, 0));
  }
}

void TerminalConsole::SaveBuffer() {
  if (std::optional<std::string> notice = dialogs_.SaveBuffer(windows_))
    drawing_.SetNotice(std::move(*notice));
}

// ---------------------------------------------------------------------------
// Drawing and the modal boxes.

void TerminalConsole::Draw() {
  last_draw_ = Clock::now();
  // Cleared before drawing, so a change marked while drawing is kept for the next repaint.
  dirty_ = false;
  drawing_.Draw();
}

// RunEventLoop and Service do not get to look for signals while a box is open, so RunModal asks
// here before each wait for a key.
bool TerminalConsole::DialogHost::Interrupted() {
  console.CheckInterrupt();
  return console.interrupted_;
}

void TerminalConsole::DialogHost::RedrawIfChanged() {
  if (console.dirty_) console.Draw();
}

std::optional<std::string> TerminalConsole::ChooseFile(WindowHandle, const std::vector<FileFilter>& filters) {
  return dialogs_.ChooseFile(filters);
}

bool TerminalConsole::AskYesNo(std::string_view caption, std::string_view text) {
  return dialogs_.AskYesNo(caption, text);
}

std::optional<std::string> TerminalConsole::AskText(std::string_view caption, std::string_view label,
                                                    std::string_view initial) {
  return dialogs_.AskText(caption, label, initial);
}

BrowseOutcome TerminalConsole::Browse(std::string_view title, std::vector<BrowserRow> rows,
                                      const BrowserPrices& prices, const std::vector<int>& marked) {
  return dialogs_.Browse(title, std::move(rows), prices, marked);
}

}  // namespace qrfx
