/*
 * Runs the terminal through curses: Start opens it and settles whether it takes UTF-8 and shows
 * colours, and the drawing methods consult both answers. A frame is a Clear, then drawing calls
 * that change only curses' own copy of the screen, then a Show that sends the result out. Drawing
 * calls pick their attributes through Look and set them back to normal afterwards, so no style
 * leaks into the next call. ReadKey turns curses codes and raw escape sequences into the KeyCode
 * names.
 */
#include "console/screen.h"

// Must come before curses.h, which would otherwise define macros with common names such as move,
// erase and timeout, and these would clash with the C++ headers included below.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace qrfx {
namespace {

// attrset and friends take the attributes as an int.
void SetAttributes(attr_t attr) { attrset(static_cast<int>(attr)); }

// The look of one style. Without colour only mono counts; with colour, fg and bg become a curses
// colour pair and colour_extra is added to it.
struct StyleLook {
  attr_t mono;  // today's look on a monochrome screen
  short fg, bg;
  attr_t colour_extra;
};

// A restrained scheme: the text keeps the terminal's own colours; bars,
// frames and dialogs get quiet ones. -1 is the terminal's default.
constexpr StyleLook kLooks[] = {
    /* kText */ {A_NORMAL, -1, -1, A_NORMAL},
    /* kTitle */ {A_REVERSE | A_BOLD, COLOR_WHITE, COLOR_BLUE, A_BOLD},
    /* kMenuBar */ {A_NORMAL, COLOR_BLACK, COLOR_CYAN, A_NORMAL},
    /* kMenuSelected */ {A_REVERSE, COLOR_WHITE, COLOR_BLACK, A_NORMAL},
    /* kFrame */ {A_NORMAL, COLOR_CYAN, -1, A_NORMAL},
    /* kFocusedFrame */ {A_BOLD, COLOR_YELLOW, -1, A_BOLD},
    /* kDialog */ {A_NORMAL, COLOR_BLACK, COLOR_WHITE, A_NORMAL},
    /* kDialogFrame */ {A_BOLD, COLOR_BLUE, COLOR_WHITE, A_NORMAL},
    /* kButton */ {A_REVERSE, COLOR_BLACK, COLOR_CYAN, A_NORMAL},
    /* kField */ {A_UNDERLINE, COLOR_BLACK, COLOR_CYAN, A_NORMAL},
    /* kListSelected */ {A_REVERSE, COLOR_WHITE, COLOR_BLUE, A_NORMAL},
    /* kStatus */ {A_REVERSE, COLOR_BLACK, COLOR_CYAN, A_NORMAL},
    /* kMark */ {A_BOLD, COLOR_YELLOW, -1, A_BOLD},
    /* kRise */ {A_NORMAL, COLOR_GREEN, -1, A_NORMAL},
    /* kFall */ {A_BOLD, COLOR_RED, -1, A_NORMAL},
};

// Checks the number of rows, not their order: Look indexes the table by the Style value, so rows
// must follow the enum. The check also relies on kFall staying the last style.
static_assert(std::size(kLooks) == static_cast<std::size_t>(Style::kFall) + 1, "one look per style");

// A NO_COLOR that is set but empty does not turn colours off.
bool NoColourAsked() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

}  // namespace

// Digits and punctuation come back unchanged and 'Q' gives 'q'. Space, control codes and the named
// keys, which start at 0x10000, give 0.
char Key::Letter() const {
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code - 'A' + 'a');
  if (code > ' ' && code < 127) return static_cast<char>(code);
  return 0;
}

void ShownLine(std::string_view line, std::string& out) {
  out.clear();
  for (char ch : line) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      // The body runs before the test, so a tab on a multiple of 8 still advances: after "ab" it
      // adds 6 spaces, after 8 characters it adds 8. Counting bytes works because out holds one
      // byte per column.
      do out += ' ';
      while (out.size() % 8 != 0);
    } else if (c == '\r') {
      // A carriage return before the line end shows as nothing.
    } else {
      out += c < 32 || c == 127 ? '?' : ch;
    }
  }
}

bool Screen::Start() {
  // Only the character type: numbers are never formatted through the locale.
  std::setlocale(LC_CTYPE, "");
  // Reads the locale set just above; before setlocale the answer would be that of the "C" locale.
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  // Unlike initscr, which ends the program on failure, newterm returns null, so the caller can
  // react.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return false;
  screen_ = screen;
  set_term(screen);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Lets curses join the escape sequences of special keys into single KEY_ codes, which ReadKey
  // expects.
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // Milliseconds that curses waits after an Esc for the rest of a sequence. A short wait makes the
  // Escape key answer quickly; sequences that arrive more slowly are picked up by
  // ReadLateSequence.
  set_escdelay(25);
  curs_set(0);
  mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  // With no interval curses does not hold a press back to see whether it becomes a click.
  mouseinterval(0);
  colour_ = has_colors() && !NoColourAsked() && start_color() == OK;
  if (colour_) {
    // Needed for the -1 entries of kLooks, and must follow start_color.
    use_default_colors();
    // Pair 0 is reserved by curses, so the style with value i gets pair i + 1; Look adds the same
    // 1.
    for (std::size_t i = 0; i < std::size(kLooks); ++i)
      init_pair(static_cast<short>(i + 1), kLooks[i].fg, kLooks[i].bg);
  }
  return true;
}

// Clearing screen_ makes a second call do nothing, as when the destructor runs after an explicit
// Stop. The terminal modes are restored by endwin before delscreen frees the screen.
void Screen::Stop() {
  if (screen_ == nullptr) return;
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
}

int Screen::Columns() const { return COLS; }
int Screen::Lines() const { return LINES; }

namespace {

attr_t Look(bool colour, Style style) {
  auto i = static_cast<std::size_t>(style);
  if (!colour) return kLooks[i].mono;
  return static_cast<attr_t>(COLOR_PAIR(static_cast<int>(i) + 1)) | kLooks[i].colour_extra;
}

// The rest of an escape sequence that began with ESC and introducer ("[" or
// "O"), waiting a little for each byte: the key it names, or nothing (its
// bytes are then dropped, as curses drops a sequence it does not know).
std::optional<int> ReadLateSequence(int introducer) {
  std::string body;
  timeout(50);
  // Ends at the final byte, at a pause of 50 ms, or once 8 bytes are held. For F5 the bytes after
  // "[" are "15~", and '~' (0x7E) is the final byte; digits lie below 0x40 and so do not end it.
  for (int ch = getch(); ch != ERR && body.size() < 8; ch = getch()) {
    body += static_cast<char>(ch);
    if (ch >= 0x40 && ch <= 0x7E) break;  // the final byte
  }
  static constexpr struct {
    const char* csi;
    const char* ss3;
    int code;
  } kSequences[] = {
      {"A", "A", kKeyUp},          {"B", "B", kKeyDown},        {"C", "C", kKeyRight},
      {"D", "D", kKeyLeft},        {"H", "H", kKeyHome},        {"F", "F", kKeyEnd},
      {"1~", nullptr, kKeyHome},   {"7~", nullptr, kKeyHome},   {"4~", nullptr, kKeyEnd},
      {"8~", nullptr, kKeyEnd},    {"5~", nullptr, kKeyPageUp}, {"6~", nullptr, kKeyPageDown},
      {"2~", nullptr, kKeyInsert}, {"3~", nullptr, kKeyDelete}, {"15~", nullptr, kKeyF5},
      {nullptr, "P", kKeyF1},      {"11~", nullptr, kKeyF1},    {"12~", nullptr, kKeyF2},
      {nullptr, "Q", kKeyF2},      {"17~", nullptr, kKeyF6},    {"21~", nullptr, kKeyF10},
      {"Z", nullptr, kKeyBackTab},
  };
  for (const auto& s : kSequences) {
    // A null entry means that the key has no form with this introducer.
    const char* wanted = introducer == '[' ? s.csi : s.ss3;
    if (wanted != nullptr && body == wanted) return s.code;
  }
  if (body.empty()) {
    // Alt and "[" or "O" on its own.
    return std::nullopt;
  }
  return kKeyUnknown;
}

}  // namespace

// Sets the timeout afresh on each call, since the Esc handling below leaves a shorter one behind.
Key Screen::ReadKey(int timeout_ms) {
  Key key;
  timeout(timeout_ms);
  int ch = getch();
  if (ch == ERR) return key;
  if (ch == 27) {
    // Alt and a key arrive as Esc directly followed by the key.
    timeout(0);
    // No waiting: ERR here means that Esc came alone, and it then falls through to the switch as
    // kKeyEscape.
    int next = getch();
    if (next == '[' || next == 'O') {
      // A key's sequence whose end came too late for curses to join it:
      // read on to its final byte and name the key ourselves.
      if (std::optional<int> code = ReadLateSequence(next)) {
        key.code = *code;
        return key;
      }
    }
    // Only a plain character makes an Alt key. A second Esc or a curses key code is pushed back
    // for the next call, and this call reports Escape.
    if (next != ERR && next != 27 && next < KEY_MIN) {
      key.code = next;
      key.alt = true;
      return key;
    }
    if (next != ERR) ungetch(next);
  }
  switch (ch) {
    case '\n':
    case '\r':
    case KEY_ENTER:
      key.code = kKeyEnter;
      break;
    case KEY_BTAB:
      key.code = kKeyBackTab;
      break;
    case KEY_UP:
      key.code = kKeyUp;
      break;
    case KEY_DOWN:
      key.code = kKeyDown;
      break;
    case KEY_LEFT:
      key.code = kKeyLeft;
      break;
    case KEY_RIGHT:
      key.code = kKeyRight;
      break;
    case KEY_HOME:
      key.code = kKeyHome;
      break;
    case KEY_END:
      key.code = kKeyEnd;
      break;
    case KEY_PPAGE:
      key.code = kKeyPageUp;
      break;
    case KEY_NPAGE:
      key.code = kKeyPageDown;
      break;
    case KEY_BACKSPACE:
    case 127:
    // Code 8 is also Ctrl-H, which therefore cannot be told from Backspace.
    case 8:
      key.code = kKeyBackspace;
      break;
    case KEY_DC:
      key.code = kKeyDelete;
      break;
    case KEY_IC:
      key.code = kKeyInsert;
      break;
    case KEY_RESIZE:
      key.code = kKeyResize;
      break;
    case KEY_MOUSE: {
      key.code = kKeyMouse;
      MEVENT event{};
      // If curses has no event to give, the key stays kKeyMouse with position -1 and no action
      // set.
      if (getmouse(&event) == OK) {
        key.mouse_y = event.y;
        key.mouse_x = event.x;
        key.click = (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0;
        key.wheel_up = (event.bstate & BUTTON4_PRESSED) != 0;
        key.wheel_down = (event.bstate & BUTTON5_PRESSED) != 0;
      }
      break;
    }
    default:
      if (ch == KEY_F(1)) {
        key.code = kKeyF1;
      } else if (ch == KEY_F(2)) {
        key.code = kKeyF2;
      } else if (ch == KEY_F(5)) {
        key.code = kKeyF5;
      } else if (ch == KEY_F(6)) {
        key.code = kKeyF6;
      } else if (ch == KEY_F(10)) {
        key.code = kKeyF10;
      } else {
        // Plain bytes, including Esc and the other control codes, keep their value; curses codes
        // not handled above become kKeyUnknown.
        key.code = ch < 256 ? ch : kKeyUnknown;
      }
      break;
  }
  return key;
}

void Screen::Clear() {
  SetAttributes(A_NORMAL);
  // Unlike clear, erase does not force a full redraw, so refresh sends just the differences and
  // the screen does not flicker.
  erase();
}

void Screen::Show(int cursor_y, int cursor_x) {
  if (cursor_y >= 0) {
    curs_set(1);
    move(cursor_y, cursor_x);
  } else {
    curs_set(0);
  }
  refresh();
}

void Screen::Repaint() { clearok(curscr, TRUE); }

void Screen::Put(int y, int x, std::string_view text, int width, Style style) {
  if (width <= 0 || y < 0 || y >= LINES) return;
  // Text that starts left of the screen loses its hidden part: with x = -3 and width 10,
  // "abcdefgh" is written as "defgh" at column 0 with width 7.
  if (x < 0) {
    if (static_cast<int>(text.size()) <= -x) return;
    text.remove_prefix(static_cast<std::size_t>(-x));
    width += x;
    x = 0;
  }
  if (x + width > COLS) width = COLS - x;
  if (width <= 0) return;
  // Cut before the conversion, while one byte is still one column; a converted character may take
  // several bytes.
  text = text.substr(0, static_cast<std::size_t>(width));
  out_.clear();
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 128) {
      out_ += ch;
    } else if (utf8_) {
      AppendAsUtf8(code_page_, c, out_);
    } else {
      out_ += '?';
    }
  }
  SetAttributes(Look(colour_, style));
  mvaddstr(y, x, out_.c_str());
  SetAttributes(A_NORMAL);
}

void Screen::PutUtf8(int y, int x, std::string_view text, int width, Style style) {
  if (y < 0 || y >= LINES) return;
  if (x + width > COLS) width = COLS - x;
  out_.clear();
  int column = x;
  for (std::size_t i = 0; i < text.size() && column < x + width;) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length, so 0xE2 means 3 bytes. A stray continuation byte counts as
    // one column and shows as "?".
    std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the text must not carry i past it.
    length = std::min(length, text.size() - i);
    // Characters left of the screen are counted but not kept, so the rest starts at column 0.
    if (column >= 0) {
      if (length == 1) {
        out_ += c < 32 || c >= 127 ? '?' : static_cast<char>(c);
      } else if (utf8_) {
        out_.append(text.substr(i, length));
      } else {
        out_ += '?';
      }
    }
    i += length;
    ++column;
  }
  if (out_.empty()) return;
  SetAttributes(Look(colour_, style));
  mvaddstr(y, std::max(x, 0), out_.c_str());
  SetAttributes(A_NORMAL);
}

void Screen::PutHotLetter(int y, int x, char c, Style style) {
  if (y < 0 || y >= LINES || x < 0 || x >= COLS) return;
  SetAttributes(Look(colour_, style) | A_UNDERLINE | A_BOLD);
  mvaddch(y, x, static_cast<unsigned char>(c));
  SetAttributes(A_NORMAL);
}

void Screen::Fill(int y, int x, int width, Style style) {
  if (y < 0 || y >= LINES) return;
  SetAttributes(Look(colour_, style));
  for (int i = 0; i < width && x + i < COLS; ++i)
    if (x + i >= 0) mvaddch(y, x + i, ' ');
  SetAttributes(A_NORMAL);
}

// Blanks the inside first, so anything meant to stand in the box, BoxRule's line included, must be
// drawn after it.
void Screen::Box(int y, int x, int h, int w, std::string_view caption, Style frame, Style inside) {
  if (h < 2 || w < 2) return;
  for (int row = y + 1; row < y + h - 1; ++row) Fill(row, x + 1, w - 2, inside);
  SetAttributes(Look(colour_, frame));
  mvaddch(y, x, ACS_ULCORNER);
  mvhline(y, x + 1, ACS_HLINE, w - 2);
  mvaddch(y, x + w - 1, ACS_URCORNER);
  mvvline(y + 1, x, ACS_VLINE, h - 2);
  mvvline(y + 1, x + w - 1, ACS_VLINE, h - 2);
  mvaddch(y + h - 1, x, ACS_LLCORNER);
  mvhline(y + h - 1, x + 1, ACS_HLINE, w - 2);
  mvaddch(y + h - 1, x + w - 1, ACS_LRCORNER);
  SetAttributes(A_NORMAL);
  if (!caption.empty()) {
    std::string text = " " + std::string(caption) + " ";
    // A long caption is cut to leave the corners whole. In a box 20 wide, "Help" takes 6 columns
    // with its spaces and starts at x + 7.
    int width = std::min<int>(static_cast<int>(text.size()), w - 2);
    Put(y, x + (w - width) / 2, text, width, frame);
  }
}

void Screen::BoxRule(int y, int x, int w, Style frame) {
  if (y < 0 || y >= LINES || w < 2) return;
  SetAttributes(Look(colour_, frame));
  mvaddch(y, x, ACS_LTEE);
  mvhline(y, x + 1, ACS_HLINE, w - 2);
  mvaddch(y, x + w - 1, ACS_RTEE);
  SetAttributes(A_NORMAL);
}

void Screen::Mark(int y, int x, char mark, Style style) {
  if (y < 0 || y >= LINES || x < 0 || x >= COLS) return;
  SetAttributes(Look(colour_, style) | A_BOLD);
  mvaddch(y, x, static_cast<unsigned char>(mark));
  SetAttributes(A_NORMAL);
}

}  // namespace qrfx
