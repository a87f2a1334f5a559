#pragma once
// The picture of the terminal window: the main window's title, menu bar and
// text, the help windows over it, an open pop-up menu, the status line, and
// the modal boxes painted last; and where each of them lies on the screen.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/menu_bar.h"
#include "console/screen.h"
#include "console/terminal_focus.h"
#include "console/window_set.h"

namespace qrfx {

class TerminalDrawing {
 public:
  struct Rect {
    int y = 0, x = 0, h = 0, w = 0;  // outer box
    int text_y = 0, text_x = 0, text_h = 0, text_w = 0;
    bool Contains(int row, int col) const { return row >= y && row < y + h && col >= x && col < x + w; }
  };
  /// Where an edit field of a modal box wants the cursor; y -1 hides it.
  struct Cursor {
    int y = -1;
    int x = 0;
  };

  /// The main window's rows from the top; the status line is the last row.
  static constexpr int kTitleRow = 0;
  static constexpr int kMenuBarRow = 1;
  static constexpr int kFirstTextRow = 2;

  TerminalDrawing(Screen& screen, const WindowSet& windows, MenuBar& bar, const WindowFocus& focus)
      : screen_(screen), windows_(windows), bar_(bar), focus_(focus) {}

  /// Paints the whole screen (nothing once the main window has closed).
  void Draw();

  Rect Layout(WindowHandle handle, const WindowSet::Window& w) const;
  /// The open pop-up menu.
  Rect PopupRect();
  /// The column a menu bar entry starts at.
  int BarColumn(int entry) const;
  int StatusRow() const { return screen_.Lines() - 1; }
  /// The widest line a window shows now, in columns.
  int WidestShown(WindowHandle handle) const;

  /// A progress line shown in place of the key hints; empty clears it.
  void SetStatus(std::string_view text) { status_ = text; }
  /// A line shown in the status line until the next key.
  void SetNotice(std::string text) { notice_ = std::move(text); }
  void ClearNotice() { notice_.clear(); }
  /// The notes of the last run, counted in the status line.
  void SetNotes(std::vector<std::string> notes) { notes_ = std::move(notes); }
  const std::vector<std::string>& notes() const { return notes_; }

  /// Painters of the open modal boxes, innermost last; each paints after the
  /// windows and may place the cursor. hints: the box's keys for the status
  /// line (none: the line it would show without the box).
  void PushOverlay(std::function<void()> paint, std::string_view hints = {}) {
    overlays_.push_back({std::move(paint), std::string(hints)});
  }
  void PopOverlay() { overlays_.pop_back(); }
  Cursor& cursor() { return cursor_; }

 private:
  void DrawMain();
  void DrawHelpWindow(WindowHandle handle, const WindowSet::Window& w, bool focused);
  /// Draws a window's text; true when some line runs past an edge.
  bool DrawText(const WindowSet::Window& w, const Rect& r);
  void DrawStatusLine(bool focused_cut);
  /// The key hints of the focused window in at most room characters.
  std::string KeyHints(bool focused_cut, std::size_t room) const;
  void DrawMenu();
  void DrawLabel(int y, int x, std::string_view label, bool selected, int width);

  Screen& screen_;
  const WindowSet& windows_;
  MenuBar& bar_;
  const WindowFocus& focus_;
  std::string status_;
  std::string notice_;
  std::vector<std::string> notes_;
  struct Overlay {
    std::function<void()> paint;
    std::string hints;
  };
  std::vector<Overlay> overlays_;
  Cursor cursor_;
};

}  // namespace qrfx
