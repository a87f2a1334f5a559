#include "platform/terminal_console.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/file_dialog.h"
#include "platform/terminal_type.h"
#include "platform/text_file.h"

namespace qrfx {
namespace {

using Clock = std::chrono::steady_clock;

// How often PrintText looks for a key, and how often it redraws.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kDrawInterval = std::chrono::milliseconds(100);
constexpr int kTickMs = 100;
constexpr std::size_t kMaxField = 255;

// Signals reach the process, not an object: the handler can only leave a
// note for the window to find, and on a second signal give the terminal back
// at once.
volatile std::sig_atomic_t g_signal = 0;
struct termios g_saved_termios;
bool g_have_termios = false;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[4];

void OnSignal(int sig) {
  if (g_signal != 0) {
    static const char kReset[] = "\033[?1000l\033[?1002l\033[?1006l\033[0m\033[?25h\033[?1049l\r\n";
    ssize_t ignored = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
    (void)ignored;
    if (g_have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
    ::_exit(128 + sig);
  }
  g_signal = sig;
}

bool IsEnter(int code) { return code == '\n' || code == '\r' || code == KEY_ENTER; }
bool IsBackspace(int code) { return code == KEY_BACKSPACE || code == 127 || code == 8; }
char LowerLetter(int code) {
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code - 'A' + 'a');
  if (code > ' ' && code < 127) return static_cast<char>(code);
  return 0;
}

// A line of text as the screen shows it: tabs expanded, other control
// characters and bytes above 126 (which the terminal may not show) as "?".
void ShownLine(std::string_view line, std::string& out) {
  out.clear();
  for (char ch : line) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      do out += ' ';
      while (out.size() % 8 != 0);
    } else if (c == '\r') {
      // A carriage return before the line end shows as nothing.
    } else {
      out += c < 32 || c > 126 ? '?' : static_cast<char>(c);
    }
  }
}

void PutClipped(int y, int x, std::string_view text, int width) {
  if (width <= 0 || y < 0 || y >= LINES) return;
  if (x < 0) {
    if (static_cast<int>(text.size()) <= -x) return;
    text.remove_prefix(static_cast<std::size_t>(-x));
    width += x;
    x = 0;
  }
  if (x + width > COLS) width = COLS - x;
  if (width <= 0) return;
  mvaddnstr(y, x, text.data(),
            static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(width))));
}

// attrset takes the attributes as an int.
void SetAttributes(attr_t attr) { attrset(static_cast<int>(attr)); }

void FillRow(int y, int x, int width, attr_t attr) {
  if (y < 0 || y >= LINES) return;
  SetAttributes(attr);
  for (int i = 0; i < width && x + i < COLS; ++i)
    if (x + i >= 0) mvaddch(y, x + i, ' ');
}

// A box with a caption in its top border, its inside cleared.
void DrawBox(int y, int x, int h, int w, std::string_view caption, attr_t attr) {
  if (h < 2 || w < 2) return;
  for (int row = y + 1; row < y + h - 1; ++row) FillRow(row, x + 1, w - 2, A_NORMAL);
  SetAttributes(attr);
  mvaddch(y, x, ACS_ULCORNER);
  mvhline(y, x + 1, ACS_HLINE, w - 2);
  mvaddch(y, x + w - 1, ACS_URCORNER);
  mvvline(y + 1, x, ACS_VLINE, h - 2);
  mvvline(y + 1, x + w - 1, ACS_VLINE, h - 2);
  mvaddch(y + h - 1, x, ACS_LLCORNER);
  mvhline(y + h - 1, x + 1, ACS_HLINE, w - 2);
  mvaddch(y + h - 1, x + w - 1, ACS_LRCORNER);
  if (!caption.empty()) {
    std::string text = " " + std::string(caption) + " ";
    int width = std::min<int>(static_cast<int>(text.size()), w - 2);
    PutClipped(y, x + (w - width) / 2, text, width);
  }
  SetAttributes(A_NORMAL);
}

// Splits a message into lines of at most width characters, at blanks where possible.
std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  auto w = static_cast<std::size_t>(std::max(width, 8));
  while (true) {
    std::size_t nl = text.find('\n');
    std::string_view para = text.substr(0, nl);
    do {
      std::size_t cut = para.size();
      if (cut > w) {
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

// A one-line text field: the keys that edit it, and its drawing.
struct LineEditor {
  std::string text;
  std::size_t cursor = 0;

  void Set(std::string value) {
    text = std::move(value);
    if (text.size() > kMaxField) text.resize(kMaxField);
    cursor = text.size();
  }
  // True when the key edited the text or moved the cursor.
  bool Handle(int code) {
    if (code >= 32 && code < 256 && code != 127) {
      if (text.size() < kMaxField) text.insert(cursor++, 1, static_cast<char>(code));
    } else if (IsBackspace(code)) {
      if (cursor > 0) text.erase(--cursor, 1);
    } else if (code == KEY_DC) {
      if (cursor < text.size()) text.erase(cursor, 1);
    } else if (code == KEY_LEFT) {
      if (cursor > 0) --cursor;
    } else if (code == KEY_RIGHT) {
      if (cursor < text.size()) ++cursor;
    } else if (code == KEY_HOME || code == 1) {
      cursor = 0;
    } else if (code == KEY_END || code == 5) {
      cursor = text.size();
    } else if (code == 21) {  // Ctrl-U
      text.clear();
      cursor = 0;
    } else {
      return false;
    }
    return true;
  }
  // Draws the field; returns the cursor's column.
  int Draw(int y, int x, int width) const {
    std::size_t first =
        cursor + 1 > static_cast<std::size_t>(width) ? cursor + 1 - static_cast<std::size_t>(width) : 0;
    SetAttributes(A_UNDERLINE);
    FillRow(y, x, width, A_UNDERLINE);
    std::string shown;
    ShownLine(std::string_view(text).substr(first), shown);
    PutClipped(y, x, shown, width);
    SetAttributes(A_NORMAL);
    return x + static_cast<int>(cursor - first);
  }
};

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Create(std::string module_name, std::string* why) {
  std::unique_ptr<TerminalConsole> console(new TerminalConsole(std::move(module_name)));
  if (!console->Start(why)) return nullptr;
  return console;
}

TerminalConsole::TerminalConsole(std::string module_name)
    : module_name_(std::move(module_name)), menu_(MenuTable::Standard()) {
  Window main(TextBuffer::kDefaultSize);
  main.options = kStandardMenus | kFileExitEnabled;
  windows_.emplace(1, std::move(main));
}

bool TerminalConsole::Start(std::string* why) {
  if (!TerminalTypeUsable(STDOUT_FILENO, why)) return false;

  g_have_termios = ::tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns at once
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);

  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    *why = "the terminal cannot be opened";
    return false;
  }
  screen_ = screen;
  set_term(screen);
  started_ = true;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  mouseinterval(0);
  Draw();
  return true;
}

TerminalConsole::~TerminalConsole() {
  if (!started_) return;
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

// ---------------------------------------------------------------------------
// The operations the program calls.

void TerminalConsole::PrintText(std::string_view text) {
  if (!Main().open) throw MainWindowClosed{};
  Window* w = Find(current_);
  if (w == nullptr || !w->open) w = &Main();
  w->text.Append(text);
  dirty_ = true;
  Service();
}

WindowHandle TerminalConsole::CreateConsoleWindow(std::string_view title, std::size_t buffer_size,
                                                  unsigned options) {
  WindowHandle handle = next_handle_++;
  Window w(buffer_size);
  w.title = title.empty() ? module_name_ : std::string(title);
  w.options = options;
  w.columns = next_columns_;
  w.lines = next_lines_;
  if (w.columns <= 0) w.columns = 70;
  if (w.lines <= 0) w.lines = 22;
  w.cascade = cascade_count_++;
  windows_.emplace(handle, std::move(w));
  help_order_.push_back(handle);
  main_focused_ = false;
  menu_active_ = menu_open_ = false;
  dirty_ = true;
  return handle;
}

void TerminalConsole::SetNextWindowSize(int columns, int lines) {
  next_columns_ = columns;
  next_lines_ = lines;
}

WindowHandle TerminalConsole::SetCurrentWindow(WindowHandle window) {
  WindowHandle previous = current_;
  if (Window* w = Find(window); w != nullptr && w->open) current_ = window;
  return previous;
}

void TerminalConsole::SetWindowTitle(WindowHandle window, std::string_view title) {
  if (Window* w = Find(window)) w->title = title;
  dirty_ = true;
}

void TerminalConsole::SetAboutText(std::string_view text) { about_ = text.substr(0, 512); }

void TerminalConsole::AppendMenuItem(WindowHandle window, MenuPlace place, std::string_view label, int id) {
  if (window == 1) menu_.Append(place, label, id);
}

void TerminalConsole::InsertMenuItem(WindowHandle window, MenuPlace place, int position,
                                     std::string_view label, int id) {
  if (window == 1) menu_.Insert(place, position, label, id);
}

void TerminalConsole::SetMenuCommand(WindowHandle, int id, MenuCallback callback) {
  if (id >= 1 && id <= 35) commands_[id] = std::move(callback);
}

void TerminalConsole::DrawMenuBar(WindowHandle) {
  dirty_ = true;
  Draw();
}

void TerminalConsole::CloseMainWindow() {
  for (auto& [handle, w] : windows_)
    if (handle == 1 || (w.options & kOwnedByMain)) w.open = false;
  help_order_.clear();
  menu_active_ = menu_open_ = false;
  current_ = 1;
}

void TerminalConsole::SendPageUp(WindowHandle window) {
  Window* w = Find(window);
  if (w == nullptr) return;
  // A page is the window's own height less one line, also when a small
  // terminal shows less of it: six pages then still reach a topic's start.
  int height = window == 1 ? Layout(window, *w).text_h : std::max(w->lines, Layout(window, *w).text_h);
  Scroll(window, -(height - 1));
}

bool TerminalConsole::AnyWindowOpen() {
  for (const auto& [handle, w] : windows_)
    if (w.open) return true;
  return false;
}

void TerminalConsole::RunEventLoop() {
  while (AnyWindowOpen()) {
    CheckInterrupt();
    if (!AnyWindowOpen()) break;
    if (dirty_) Draw();
    Key key = ReadKey(kTickMs);
    if (key.code != -1) HandleKey(key);
  }
}

void TerminalConsole::ShowMessage(std::string_view caption, std::string_view text) {
  MessageBox(caption, text);
}

void TerminalConsole::ShowStatusLine(std::string_view text) {
  status_ = text;
  dirty_ = true;
  Service();
}

void TerminalConsole::ShowNotes(const std::vector<std::string>& notes) {
  notes_ = notes;
  dirty_ = true;
}

void TerminalConsole::ListNotes() {
  constexpr std::size_t kMaxListed = 12;
  std::string text;
  for (std::size_t i = 0; i < notes_.size() && i < kMaxListed; ++i) text += "- " + notes_[i] + "\n";
  if (notes_.size() > kMaxListed) text += "... and " + std::to_string(notes_.size() - kMaxListed) + " more\n";
  if (!text.empty()) text.pop_back();
  MessageBox("Notes on the last run", text);
}

void TerminalConsole::Flush() {
  if (dirty_ && Main().open) Draw();
}

// ---------------------------------------------------------------------------
// Input.

TerminalConsole::Key TerminalConsole::ReadKey(int timeout_ms) {
  Key key;
  timeout(timeout_ms);
  int ch = getch();
  if (ch == ERR) return key;
  if (ch == 27) {
    // Alt and a key arrive as Esc directly followed by the key.
    timeout(0);
    int next = getch();
    if (next != ERR && next != 27 && next < KEY_MIN) {
      key.code = next;
      key.alt = true;
      return key;
    }
    if (next != ERR) ungetch(next);
  }
  key.code = ch;
  if (ch == KEY_MOUSE) {
    MEVENT event{};
    if (getmouse(&event) == OK) {
      key.mouse_y = event.y;
      key.mouse_x = event.x;
      key.mouse_buttons = event.bstate;
    }
  }
  return key;
}

void TerminalConsole::CheckInterrupt() {
  if (g_signal == 0 || interrupted_) return;
  interrupted_ = true;
  for (auto& [handle, w] : windows_) w.open = false;
  help_order_.clear();
}

void TerminalConsole::Service() {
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
    Key key = ReadKey(0);
    if (key.code != -1) HandleKey(key);
    if (!Main().open) return;
    now = Clock::now();
  }
  if (dirty_ && now - last_draw_ >= kDrawInterval) Draw();
}

WindowHandle TerminalConsole::FocusedWindow() const {
  return main_focused_ || help_order_.empty() ? 1 : help_order_.back();
}

void TerminalConsole::HandleKey(const Key& key) {
  dirty_ = true;
  if (key.code == KEY_RESIZE) return;
  notice_.clear();  // a notice stays until the next key, then the key hints return
  if (key.code == KEY_MOUSE) {
    HandleMouse(key);
    return;
  }
  if (HandleMenuKey(key)) return;
  WindowHandle focus = FocusedWindow();
  Window* w = Find(focus);
  if (w == nullptr) return;
  int page = std::max(1, Layout(focus, *w).text_h - 1);
  switch (key.code) {
    case 27:
      if (focus != 1) CloseHelpWindow(focus);
      break;
    case '\t':
      if (!help_order_.empty()) main_focused_ = !main_focused_;
      break;
    case KEY_F(6):
      if (help_order_.size() > 1) {
        std::rotate(help_order_.rbegin(), help_order_.rbegin() + 1, help_order_.rend());
        main_focused_ = false;
      }
      break;
    case KEY_PPAGE:
      Scroll(focus, -page);
      break;
    case KEY_NPAGE:
      Scroll(focus, page);
      break;
    case KEY_UP:
      Scroll(focus, -1);
      break;
    case KEY_DOWN:
      Scroll(focus, 1);
      break;
    case KEY_HOME:
      ScrollTo(focus, false);
      break;
    case KEY_END:
      ScrollTo(focus, true);
      break;
    case KEY_LEFT:
      w->left = std::max(0, w->left - 8);
      break;
    case KEY_RIGHT:
      w->left = std::min(w->left + 8, 255);
      break;
    case 12:  // Ctrl-L
      clearok(curscr, TRUE);
      break;
    case KEY_F(2):
      if (!notes_.empty()) ListNotes();
      break;
    default:
      break;
  }
}

void TerminalConsole::OpenMenuEntry(int entry) {
  const auto& bar = menu_.bar();
  if (entry < 0 || entry >= static_cast<int>(bar.size())) return;
  menu_active_ = true;
  menu_entry_ = entry;
  const MenuTable::BarEntry& e = bar[static_cast<std::size_t>(entry)];
  if (e.id != 0) {
    Invoke(e.id);
    return;
  }
  menu_open_ = true;
  menu_item_ = -1;
  MoveMenuItem(1);
}

void TerminalConsole::MoveMenuItem(int step) {
  const auto& items = menu_.bar()[static_cast<std::size_t>(menu_entry_)].items;
  int n = static_cast<int>(items.size());
  if (n == 0) return;
  int at = menu_item_;
  for (int tries = 0; tries < n; ++tries) {
    at = ((at + step) % n + n) % n;
    if (!items[static_cast<std::size_t>(at)].IsSeparator()) {
      menu_item_ = at;
      return;
    }
  }
}

bool TerminalConsole::HandleMenuKey(const Key& key) {
  const auto& bar = menu_.bar();
  char letter = LowerLetter(key.code);
  if (key.code == KEY_F(10)) {
    if (menu_active_) {
      menu_active_ = menu_open_ = false;
    } else {
      menu_active_ = true;
      menu_open_ = false;
      menu_entry_ = 0;
    }
    return true;
  }
  if (!menu_active_) {
    if (key.alt && letter != 0) {
      int entry = menu_.FindBarKey(letter);
      if (entry >= 0) {
        OpenMenuEntry(entry);
        return true;
      }
    }
    return false;
  }
  int n = static_cast<int>(bar.size());
  const MenuTable::BarEntry& current = bar[static_cast<std::size_t>(menu_entry_)];
  auto select_entry = [&](int entry) {
    menu_entry_ = (entry % n + n) % n;
    const MenuTable::BarEntry& e = bar[static_cast<std::size_t>(menu_entry_)];
    if (menu_open_ && e.id == 0) {
      menu_item_ = -1;
      MoveMenuItem(1);
    } else {
      menu_open_ = false;
    }
  };
  if (key.code == 27 && !key.alt) {
    if (menu_open_) {
      menu_open_ = false;
    } else {
      menu_active_ = false;
    }
  } else if (key.code == KEY_LEFT) {
    bool was_open = menu_open_;
    select_entry(menu_entry_ - 1);
    if (was_open && bar[static_cast<std::size_t>(menu_entry_)].id == 0) menu_open_ = true;
  } else if (key.code == KEY_RIGHT) {
    bool was_open = menu_open_;
    select_entry(menu_entry_ + 1);
    if (was_open && bar[static_cast<std::size_t>(menu_entry_)].id == 0) menu_open_ = true;
  } else if (key.code == KEY_DOWN || key.code == KEY_UP) {
    if (!menu_open_) {
      if (current.id == 0) OpenMenuEntry(menu_entry_);
    } else {
      MoveMenuItem(key.code == KEY_DOWN ? 1 : -1);
    }
  } else if (IsEnter(key.code)) {
    if (!menu_open_) {
      OpenMenuEntry(menu_entry_);
    } else if (menu_item_ >= 0 && menu_item_ < static_cast<int>(current.items.size())) {
      Invoke(current.items[static_cast<std::size_t>(menu_item_)].id);
    }
  } else if (letter != 0) {
    int item = menu_open_ ? menu_.FindItemKey(menu_entry_, letter) : -1;
    if (item >= 0) {
      Invoke(current.items[static_cast<std::size_t>(item)].id);
    } else if (int entry = menu_.FindBarKey(letter); entry >= 0 && (!menu_open_ || key.alt)) {
      menu_open_ = false;
      OpenMenuEntry(entry);
    }
  }
  return true;
}

void TerminalConsole::HandleMouse(const Key& key) {
  int y = key.mouse_y, x = key.mouse_x;
  auto window_at = [&]() -> WindowHandle {
    for (auto it = help_order_.rbegin(); it != help_order_.rend(); ++it)
      if (Layout(*it, *Find(*it)).Contains(y, x)) return *it;
    return 1;
  };
  if (key.mouse_buttons & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
    Scroll(window_at(), key.mouse_buttons & BUTTON4_PRESSED ? -3 : 3);
    return;
  }
  if (!(key.mouse_buttons & (BUTTON1_PRESSED | BUTTON1_CLICKED))) return;
  const auto& bar = menu_.bar();
  if (menu_open_) {
    const auto& items = bar[static_cast<std::size_t>(menu_entry_)].items;
    int left = BarColumn(menu_entry_);
    int row = y - 3;
    if (row >= 0 && row < static_cast<int>(items.size()) && x >= left && x < COLS) {
      const MenuTable::Item& item = items[static_cast<std::size_t>(row)];
      if (!item.IsSeparator()) Invoke(item.id);
      return;
    }
  }
  if (y == 1) {
    for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
      int left = BarColumn(i);
      int width = static_cast<int>(ParseMenuLabel(bar[static_cast<std::size_t>(i)].label).text.size()) + 2;
      if (x >= left && x < left + width) {
        if (menu_open_ && menu_entry_ == i) {
          menu_active_ = menu_open_ = false;
        } else {
          menu_open_ = false;
          OpenMenuEntry(i);
        }
        return;
      }
    }
  }
  if (menu_active_) {
    menu_active_ = menu_open_ = false;
    return;
  }
  WindowHandle target = window_at();
  if (target == 1) {
    if (!help_order_.empty()) main_focused_ = true;
    return;
  }
  Rect r = Layout(target, *Find(target));
  if (y == r.y && x >= r.x + 1 && x <= r.x + 3) {
    CloseHelpWindow(target);
    return;
  }
  help_order_.erase(std::find(help_order_.begin(), help_order_.end(), target));
  help_order_.push_back(target);
  main_focused_ = false;
}

void TerminalConsole::Invoke(int id) {
  menu_active_ = menu_open_ = false;
  dirty_ = true;
  Draw();
  if (auto it = commands_.find(id); it != commands_.end()) {
    MenuCallback callback = it->second;  // the command may bind others
    callback(1, id);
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
      MessageBox(module_name_, about_);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Windows.

TerminalConsole::Window* TerminalConsole::Find(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

TerminalConsole::Rect TerminalConsole::Layout(WindowHandle handle, const Window& w) const {
  Rect r;
  if (handle == 1) {
    r = {0, 0, LINES, COLS, 2, 0, std::max(1, LINES - 3), COLS};
    return r;
  }
  // Help windows stay between the menu bar and the status line.
  r.w = std::min(w.columns + 2, std::max(COLS, 4));
  r.h = std::min(w.lines + 2, std::max(LINES - 3, 3));
  int step = w.cascade % 5;
  r.y = std::max(2, std::min(2 + step, LINES - 1 - r.h));
  int base = std::max(0, (COLS - r.w) / 2 - 4);
  r.x = std::max(0, std::min(base + 2 * step, COLS - r.w));
  r.text_y = r.y + 1;
  r.text_x = r.x + 1;
  r.text_h = std::max(1, r.h - 2);
  r.text_w = std::max(1, r.w - 2);
  return r;
}

void TerminalConsole::CloseHelpWindow(WindowHandle handle) {
  if (Window* w = Find(handle)) w->open = false;
  help_order_.erase(std::remove(help_order_.begin(), help_order_.end(), handle), help_order_.end());
  if (current_ == handle) current_ = 1;
  if (help_order_.empty()) main_focused_ = false;
  windows_.erase(handle);
  dirty_ = true;
}

std::size_t TerminalConsole::FirstShownLine(const Window& w, std::size_t line_count, int height) const {
  auto h = static_cast<std::size_t>(std::max(height, 1));
  std::size_t last_first = line_count > h ? line_count - h : 0;
  if (w.follow) return last_first;
  std::size_t dropped = w.text.dropped_lines();
  std::size_t at = w.top_line >= dropped ? w.top_line - dropped : 0;
  return std::min(at, last_first);
}

void TerminalConsole::Scroll(WindowHandle handle, int lines) {
  Window* w = Find(handle);
  if (w == nullptr) return;
  int height = Layout(handle, *w).text_h;
  std::size_t count = w->text.Lines().size();
  auto h = static_cast<std::size_t>(height);
  std::size_t last_first = count > h ? count - h : 0;
  long target = static_cast<long>(FirstShownLine(*w, count, height)) + lines;
  if (target < 0) target = 0;
  if (static_cast<std::size_t>(target) >= last_first) {
    w->follow = true;
  } else {
    w->follow = false;
    w->top_line = w->text.dropped_lines() + static_cast<std::size_t>(target);
  }
  dirty_ = true;
}

void TerminalConsole::ScrollTo(WindowHandle handle, bool to_end) {
  Window* w = Find(handle);
  if (w == nullptr) return;
  if (to_end) {
    w->follow = true;
  } else {
    w->follow = false;
    w->top_line = w->text.dropped_lines();
  }
  dirty_ = true;
}

// ---------------------------------------------------------------------------
// Drawing.

void TerminalConsole::Draw() {
  last_draw_ = Clock::now();
  dirty_ = false;
  if (!Main().open) return;
  cursor_y_ = -1;
  SetAttributes(A_NORMAL);
  erase();
  DrawMain();
  for (WindowHandle handle : help_order_)
    DrawHelpWindow(handle, *Find(handle), !main_focused_ && handle == help_order_.back());
  DrawMenu();
  for (const auto& paint : overlays_) paint();
  if (cursor_y_ >= 0) {
    curs_set(1);
    move(cursor_y_, cursor_x_);
  } else {
    curs_set(0);
  }
  refresh();
}

int TerminalConsole::BarColumn(int entry) const {
  int x = 1;
  for (int i = 0; i < entry; ++i)
    x += static_cast<int>(ParseMenuLabel(menu_.bar()[static_cast<std::size_t>(i)].label).text.size()) + 3;
  return x;
}

void TerminalConsole::DrawLabel(int y, int x, std::string_view label, bool selected, int width) {
  MenuLabel shown = ParseMenuLabel(label);
  attr_t attr = selected ? A_REVERSE : A_NORMAL;
  FillRow(y, x, width, attr);
  SetAttributes(attr);
  PutClipped(y, x + 1, shown.text, width - 1);
  if (shown.hot >= 0 && x + 1 + shown.hot < COLS) {
    SetAttributes(attr | A_UNDERLINE | A_BOLD);
    mvaddch(y, x + 1 + shown.hot,
            static_cast<unsigned char>(shown.text[static_cast<std::size_t>(shown.hot)]));
  }
  SetAttributes(A_NORMAL);
}

void TerminalConsole::DrawMain() {
  const Window& main = windows_.at(1);
  FillRow(0, 0, COLS, A_REVERSE);
  SetAttributes(A_REVERSE | A_BOLD);
  int tw = std::min<int>(static_cast<int>(main.title.size()), COLS);
  PutClipped(0, (COLS - tw) / 2, main.title, tw);
  SetAttributes(A_NORMAL);

  const auto& bar = menu_.bar();
  for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
    const std::string& label = bar[static_cast<std::size_t>(i)].label;
    int width = static_cast<int>(ParseMenuLabel(label).text.size()) + 2;
    DrawLabel(1, BarColumn(i), label, menu_active_ && menu_entry_ == i, width);
  }

  DrawText(main, Layout(1, main));

  std::string status = !status_.empty() ? status_ : notice_;
  if (status.empty()) {
    status = help_order_.empty() ? "F10 Menu   PgUp/PgDn Scroll"
                                 : "F10 Menu   PgUp/PgDn Scroll   Esc Close help   Tab Next window";
    if (!notes_.empty()) {
      status.insert(0, std::to_string(notes_.size()) + (notes_.size() == 1 ? " note" : " notes") +
                           " on the run: F2 lists them   ");
    }
  }
  FillRow(LINES - 1, 0, COLS, A_REVERSE);
  SetAttributes(A_REVERSE);
  PutClipped(LINES - 1, 1, status, COLS - 1);
  SetAttributes(A_NORMAL);
}

void TerminalConsole::DrawText(const Window& w, const Rect& r) {
  std::vector<std::string_view> lines = w.text.Lines();
  std::size_t first = FirstShownLine(w, lines.size(), r.text_h);
  std::string shown;
  for (int row = 0; row < r.text_h; ++row) {
    std::size_t index = first + static_cast<std::size_t>(row);
    if (index >= lines.size()) break;
    ShownLine(lines[index], shown);
    if (static_cast<std::size_t>(w.left) >= shown.size()) continue;
    PutClipped(r.text_y + row, r.text_x, std::string_view(shown).substr(static_cast<std::size_t>(w.left)),
               r.text_w);
  }
}

void TerminalConsole::DrawHelpWindow(WindowHandle handle, const Window& w, bool focused) {
  Rect r = Layout(handle, w);
  DrawBox(r.y, r.x, r.h, r.w, w.title, focused ? A_BOLD : A_NORMAL);
  SetAttributes(focused ? A_BOLD : A_NORMAL);
  PutClipped(r.y, r.x + 1, "[x]", 3);
  SetAttributes(A_NORMAL);
  DrawText(w, r);
}

void TerminalConsole::DrawMenu() {
  if (!menu_open_) return;
  const MenuTable::BarEntry& entry = menu_.bar()[static_cast<std::size_t>(menu_entry_)];
  int width = 8;
  for (const auto& item : entry.items)
    width = std::max(width, static_cast<int>(ParseMenuLabel(item.label).text.size()) + 4);
  int x = std::min(BarColumn(menu_entry_), std::max(0, COLS - width));
  int h = static_cast<int>(entry.items.size()) + 2;
  DrawBox(2, x, h, width, "", A_NORMAL);
  for (int i = 0; i < static_cast<int>(entry.items.size()); ++i) {
    const MenuTable::Item& item = entry.items[static_cast<std::size_t>(i)];
    if (item.IsSeparator()) {
      mvaddch(3 + i, x, ACS_LTEE);
      mvhline(3 + i, x + 1, ACS_HLINE, width - 2);
      mvaddch(3 + i, x + width - 1, ACS_RTEE);
    } else {
      DrawLabel(3 + i, x + 1, item.label, i == menu_item_, width - 2);
    }
  }
}

// ---------------------------------------------------------------------------
// Modal boxes.

void TerminalConsole::RunModal(const std::function<void()>& paint,
                               const std::function<bool(const Key&)>& handle) {
  struct Overlay {
    std::vector<std::function<void()>>& overlays;
    Overlay(std::vector<std::function<void()>>& o, const std::function<void()>& p) : overlays(o) {
      overlays.push_back(p);
    }
    ~Overlay() { overlays.pop_back(); }
  } overlay(overlays_, paint);
  menu_active_ = menu_open_ = false;
  dirty_ = true;
  while (true) {
    CheckInterrupt();
    if (interrupted_) break;
    if (dirty_) Draw();
    Key key = ReadKey(kTickMs);
    if (key.code == -1) continue;
    dirty_ = true;
    if (key.code == KEY_RESIZE) continue;
    if (handle(key)) break;
  }
  dirty_ = true;
}

void TerminalConsole::PaintDialog(std::string_view caption, const std::vector<std::string>& lines,
                                  std::string_view buttons, int button_attr) {
  int w = static_cast<int>(std::max(buttons.size(), caption.size() + 2)) + 6;
  for (const auto& line : lines) w = std::max(w, static_cast<int>(line.size()) + 6);
  w = std::min(w, COLS);
  int h = std::min(static_cast<int>(lines.size()) + 5, LINES);
  int y = std::max(0, (LINES - h) / 2), x = std::max(0, (COLS - w) / 2);
  DrawBox(y, x, h, w, caption, A_BOLD);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < h - 4; ++i)
    PutClipped(y + 2 + i, x + 3, lines[static_cast<std::size_t>(i)], w - 6);
  attrset(button_attr);
  PutClipped(y + h - 2, x + (w - static_cast<int>(buttons.size())) / 2, buttons,
             static_cast<int>(buttons.size()));
  SetAttributes(A_NORMAL);
}

void TerminalConsole::MessageBox(std::string_view caption, std::string_view text) {
  std::vector<std::string> lines = WrapText(text, std::min(COLS - 8, 64));
  RunModal([&] { PaintDialog(caption, lines, "[ OK ]", A_REVERSE); },
           [](const Key& key) {
             return IsEnter(key.code) || key.code == 27 || key.code == ' ' || LowerLetter(key.code) == 'o' ||
                    (key.code == KEY_MOUSE && (key.mouse_buttons & (BUTTON1_PRESSED | BUTTON1_CLICKED)));
           });
}

bool TerminalConsole::AskYesNo(std::string_view caption, std::string_view text) {
  std::vector<std::string> lines = WrapText(text, std::min(COLS - 8, 64));
  bool yes = false;
  RunModal([&] { PaintDialog(caption, lines, "[ Yes ]   [ No ]", A_NORMAL); },
           [&](const Key& key) {
             char c = LowerLetter(key.code);
             if (c == 'y' || IsEnter(key.code)) {
               yes = true;
               return true;
             }
             return c == 'n' || key.code == 27;
           });
  return yes;
}

std::optional<std::string> TerminalConsole::PromptText(std::string_view caption, std::string_view label,
                                                       std::string initial) {
  LineEditor field;
  field.Set(std::move(initial));
  auto paint = [&] {
    int w = std::min(COLS, 64), h = std::min(LINES, 7);
    int y = std::max(0, (LINES - h) / 2), x = std::max(0, (COLS - w) / 2);
    DrawBox(y, x, h, w, caption, A_BOLD);
    PutClipped(y + 1, x + 2, label, w - 4);
    cursor_x_ = field.Draw(y + 3, x + 2, w - 4);
    cursor_y_ = y + 3;
    PutClipped(y + h - 2, x + 2, "Enter Save   Esc Cancel", w - 4);
  };
  std::optional<std::string> result;
  RunModal(paint, [&](const Key& key) {
    if (key.code == 27) return true;
    if (IsEnter(key.code)) {
      result = field.text;
      return true;
    }
    field.Handle(key.code);
    return false;
  });
  return result;
}

void TerminalConsole::SaveBuffer() {
  std::optional<std::string> name =
      PromptText("Save Buffer", "Save the window's text to the file:", module_name_ + ".LOG");
  if (!name || name->empty()) return;
  struct stat st {};
  if (::stat(name->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      MessageBox("Save Buffer", *name + " is a folder.");
      return;
    }
    if (!AskYesNo("Save Buffer", *name + " already exists.\nReplace it?")) return;
  }
  const Window& main = windows_.at(1);
  FileWriter file;
  if (!file.Create(*name)) {
    MessageBox("Save Buffer", "Could not create " + *name + ": " + std::strerror(errno));
    return;
  }
  file.WriteText(main.title);
  file.WriteText("\n");
  file.WriteText(main.text.text());
  if (!file.Close()) {
    MessageBox("Save Buffer", "Could not write " + *name + ".");
    return;
  }
  notice_ = "The text was saved to " + *name + ".";
}

std::optional<std::string> TerminalConsole::ChooseFile(WindowHandle, const std::vector<FileFilter>& filters) {
  FileDialogModel model(filters);
  LineEditor field;
  int selected = 0;
  int list_top = 0;
  Rect box, list;
  int filter_row = 0, button_row = 0;
  std::vector<int> filter_columns;
  int ok_column = 0, cancel_column = 0;

  auto layout = [&] {
    box.w = std::min(COLS, 74);
    box.h = std::min(LINES - 1, 22);
    box.y = std::max(0, (LINES - box.h) / 2);
    box.x = std::max(0, (COLS - box.w) / 2);
    list = {box.y + 4, box.x + 2, std::max(1, box.h - 9), box.w - 4,
            box.y + 4, box.x + 2, std::max(1, box.h - 9), box.w - 4};
    filter_row = box.y + box.h - 4;
    button_row = box.y + box.h - 3;
  };
  auto keep_visible = [&] {
    int n = static_cast<int>(model.entries().size());
    selected = std::clamp(selected, 0, std::max(0, n - 1));
    if (selected < list_top) list_top = selected;
    if (selected >= list_top + list.h) list_top = selected - list.h + 1;
  };
  auto select = [&](int index) {
    selected = index;
    keep_visible();
    const auto& entries = model.entries();
    if (!entries.empty()) {
      const auto& e = entries[static_cast<std::size_t>(selected)];
      field.Set(e.is_directory ? std::string() : e.name);
    }
  };
  auto paint = [&] {
    layout();
    DrawBox(box.y, box.x, box.h, box.w, "Open", A_BOLD);
    PutClipped(box.y + 1, box.x + 2, "File name:", 10);
    cursor_x_ = field.Draw(box.y + 1, box.x + 13, box.w - 15);
    cursor_y_ = box.y + 1;
    std::string folder = "Folder: " + model.FolderDisplayName();
    if (static_cast<int>(folder.size()) > box.w - 4)
      folder = "Folder: ..." + folder.substr(folder.size() - static_cast<std::size_t>(box.w - 15));
    PutClipped(box.y + 2, box.x + 2, folder, box.w - 4);
    const auto& entries = model.entries();
    for (int row = 0; row < list.h; ++row) {
      int index = list_top + row;
      if (index >= static_cast<int>(entries.size())) break;
      const auto& e = entries[static_cast<std::size_t>(index)];
      std::string shown;
      ShownLine(e.is_directory ? "[" + e.name + "]" : e.name, shown);
      attr_t attr = index == selected ? A_REVERSE : A_NORMAL;
      FillRow(list.y + row, list.x, list.w, attr);
      SetAttributes(attr);
      PutClipped(list.y + row, list.x + 1, shown, list.w - 1);
      SetAttributes(A_NORMAL);
    }
    if (entries.empty()) PutClipped(list.y, list.x + 1, "(nothing here)", list.w - 1);
    std::string types = "Files of type:";
    PutClipped(filter_row, box.x + 2, types, box.w - 4);
    filter_columns.clear();
    int x = box.x + 2 + static_cast<int>(types.size()) + 2;
    for (int i = 0; i < static_cast<int>(model.filters().size()); ++i) {
      std::string option =
          std::string(i == model.filter_index() &&
                              model.pattern() == model.filters()[static_cast<std::size_t>(i)].pattern
                          ? "(*) "
                          : "( ) ") +
          model.filters()[static_cast<std::size_t>(i)].label;
      filter_columns.push_back(x);
      PutClipped(filter_row, x, option, box.x + box.w - 2 - x);
      x += static_cast<int>(option.size()) + 3;
    }
    ok_column = box.x + box.w / 2 - 12;
    cancel_column = box.x + box.w / 2 + 2;
    SetAttributes(A_REVERSE);
    PutClipped(button_row, ok_column, "[ OK ]", 6);
    PutClipped(button_row, cancel_column, "[ Cancel ]", 10);
    SetAttributes(A_NORMAL);
    PutClipped(box.y + box.h - 2, box.x + 2, "Up/Down Choose   Enter Open   Tab Files of type   Esc Cancel",
               box.w - 4);
  };

  std::optional<std::string> result;
  auto accept = [&](bool from_list) -> bool {
    using Outcome = FileDialogModel::Outcome;
    const auto& entries = model.entries();
    Outcome outcome;
    std::string typed = field.text;
    if (!from_list && !typed.empty()) {
      outcome = model.Type(typed);
    } else if (!entries.empty()) {
      auto entry = entries[static_cast<std::size_t>(selected)];
      typed = entry.name;
      outcome = model.Open(entry);
    } else {
      return false;
    }
    switch (outcome) {
      case Outcome::kChosen:
        result = model.chosen();
        return true;
      case Outcome::kMoved:
      case Outcome::kFiltered:
        list_top = 0;
        select(0);
        field.Set("");
        return false;
      case Outcome::kNotFound:
        MessageBox("Open", typed + "\nFile not found.\nCheck the file name and try again.");
        return false;
      case Outcome::kTooLong:
        MessageBox("Open", "The path of " + typed + " is longer than 255 characters.");
        return false;
    }
    return false;
  };

  layout();
  RunModal(paint, [&](const Key& key) {
    int n = static_cast<int>(model.entries().size());
    switch (key.code) {
      case 27:
        return true;
      case KEY_UP:
        select(selected - 1);
        return false;
      case KEY_DOWN:
        select(std::min(selected + 1, std::max(0, n - 1)));
        return false;
      case KEY_PPAGE:
        select(std::max(0, selected - list.h));
        return false;
      case KEY_NPAGE:
        select(std::min(std::max(0, n - 1), selected + list.h));
        return false;
      case '\t':
      case KEY_BTAB: {
        int count = static_cast<int>(model.filters().size());
        model.SelectFilter((model.filter_index() + (key.code == '\t' ? 1 : count - 1)) % count);
        list_top = 0;
        selected = 0;
        return false;
      }
      default:
        break;
    }
    if (IsEnter(key.code)) return accept(false);
    if (key.code == KEY_MOUSE && (key.mouse_buttons & (BUTTON1_PRESSED | BUTTON1_CLICKED))) {
      int y = key.mouse_y, x = key.mouse_x;
      if (y >= list.y && y < list.y + list.h && x >= list.x && x < list.x + list.w) {
        int index = list_top + (y - list.y);
        if (index >= n) return false;
        if (index == selected) return accept(true);  // a second click opens
        select(index);
        return false;
      }
      if (y == filter_row) {
        for (int i = static_cast<int>(filter_columns.size()) - 1; i >= 0; --i) {
          if (x >= filter_columns[static_cast<std::size_t>(i)]) {
            model.SelectFilter(i);
            list_top = 0;
            selected = 0;
            break;
          }
        }
        return false;
      }
      if (y == button_row && x >= ok_column && x < ok_column + 6) return accept(false);
      if (y == button_row && x >= cancel_column && x < cancel_column + 10) return true;
      return false;
    }
    field.Handle(key.code);
    return false;
  });
  return result;
}

}  // namespace qrfx
