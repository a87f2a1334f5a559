#pragma once
// Drawing on the terminal and reading its keys, for the terminal window and
// its dialogs: clipped text in named styles, boxes, and keys under names of
// our own. Only screen.cc sees curses.

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace qrfx {

/// What a piece of the screen is; each maps to colours where the terminal
/// has them, and to the plain attributes of a monochrome screen otherwise.
enum class Style {
  kText,          ///< A window's text.
  kTitle,         ///< The main window's title row.
  kMenuBar,       ///< The menu bar and the pop-ups.
  kMenuSelected,  ///< The highlighted entry or item.
  kFrame,         ///< A help window's frame.
  kFocusedFrame,  ///< The frame of the window that has the keys.
  kDialog,        ///< Message boxes and the open-file dialog.
  kDialogFrame,   ///< Their frames and captions.
  kButton,        ///< Buttons.
  kField,         ///< An edit field.
  kListSelected,  ///< The chosen entry of a list.
  kStatus,        ///< The status line.
  kMark,          ///< A mark where text goes on beyond the edge.
  kRise,          ///< A chart's bar of a day that closed at or above its open.
  kFall,          ///< A chart's bar of a day that closed below its open.
};

/// Keys under our own names; printable characters and control codes
/// (Ctrl-U is 21) stand for themselves.
enum KeyCode : int {
  kKeyNone = -1,
  kKeyEscape = 27,
  kKeyTab = '\t',
  kKeyEnter = 0x10000,
  kKeyBackTab,
  kKeyUp,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyHome,
  kKeyEnd,
  kKeyPageUp,
  kKeyPageDown,
  kKeyBackspace,
  kKeyDelete,
  kKeyInsert,
  kKeyF1,
  kKeyF2,
  kKeyF5,
  kKeyF6,
  kKeyF10,
  kKeyResize,
  kKeyMouse,
  kKeyUnknown,
};

struct Key {
  int code = kKeyNone;
  bool alt = false;
  // For kKeyMouse: where, and what happened.
  int mouse_y = -1, mouse_x = -1;
  bool click = false;
  bool wheel_up = false;
  bool wheel_down = false;
  /// The key as a letter for menu and button choices, lower-cased; 0 when it is none.
  char Letter() const;
};

/// The terminal's screen: one exists while the terminal window is up.
class Screen {
 public:
  /// Takes over the terminal; false when it cannot be opened.
  bool Start();
  /// Gives the terminal back; also done when the screen goes.
  void Stop();
  ~Screen() { Stop(); }

  int Columns() const;
  int Lines() const;
  /// True when the screen shows colours (a colour terminal, and NO_COLOR unset).
  bool in_colour() const { return colour_; }
  /// True when the terminal takes UTF-8 (the locale's character set).
  bool utf8() const { return utf8_; }
  /// The code page that bytes above 127 are shown in (1252 unless set).
  void SetCodePage(CodePage page) { code_page_ = page; }

  /// Waits up to timeout_ms for a key; kKeyNone when none came.
  Key ReadKey(int timeout_ms);

  /// Starts a frame: clears the screen.
  void Clear();
  /// Shows the frame drawn; the cursor at (y, x), hidden when y < 0.
  void Show(int cursor_y, int cursor_x);
  /// Draws everything again at the next Show (Ctrl-L).
  void Repaint();

  /// Writes text of one byte per column from (y, x), at most width columns,
  /// clipped at the screen's edges. Bytes above 127 show as the characters of
  /// the code page where the terminal takes UTF-8, else as "?".
  void Put(int y, int x, std::string_view text, int width, Style style);
  /// Writes UTF-8 text from (y, x), one column per character, at most width
  /// columns; where the terminal does not take UTF-8 each character beyond
  /// ASCII shows as "?".
  void PutUtf8(int y, int x, std::string_view text, int width, Style style);
  /// Writes one character underlined and bold, as a menu's selecting letter.
  void PutHotLetter(int y, int x, char c, Style style);
  /// Blanks width columns from (y, x).
  void Fill(int y, int x, int width, Style style);
  /// A box with a caption in its top border, its inside blanked in the inside style.
  void Box(int y, int x, int h, int w, std::string_view caption, Style frame, Style inside);
  /// A horizontal line across a box at row y, joining its sides.
  void BoxRule(int y, int x, int w, Style frame);
  /// Writes one of the marks "<", ">", "^", "v" at (y, x), bold.
  void Mark(int y, int x, char mark, Style style);

 private:
  void* screen_ = nullptr;  // the curses screen
  bool colour_ = false;
  bool utf8_ = false;
  CodePage code_page_ = CodePage::k1252;
  std::string out_;  // Put's converted text
};

/// A line of text as the screen shows it, one byte per column: tabs expanded
/// to the next multiple of 8, a carriage return dropped, other control
/// characters as "?". Bytes above 127 stay for Put to show.
void ShownLine(std::string_view line, std::string& out);

}  // namespace qrfx
