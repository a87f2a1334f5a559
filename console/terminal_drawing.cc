/*
 * Draw rebuilds the whole screen from the window set, the focus order and the menu bar, back to
 * front, so that later layers cover earlier ones: main window, help windows, status line, open
 * pop-up, modal boxes. Layout and PopupRect work out their rectangles afresh from the current
 * screen size, so a resize leaves no stored positions to update. DrawText reports whether text
 * runs past an edge, and that result travels through DrawStatusLine to KeyHints, which then offers
 * the sideways keys.
 */
#include "console/terminal_drawing.h"

#include <algorithm>

namespace qrfx {
namespace {

constexpr int kPopupRow = 2;  // a pop-up's top border, just below the bar

}  // namespace

TerminalDrawing::Rect TerminalDrawing::Layout(WindowHandle handle, const WindowSet::Window& w) const {
  int columns = screen_.Columns(), lines = screen_.Lines();
  Rect r;
  if (handle == kMainWindow) {
    r = {0, 0, lines, columns, kFirstTextRow, 0, std::max(1, lines - kFirstTextRow - 1), columns};
    return r;
  }
  // Help windows stay between the menu bar and the status line.
  r.w = std::min(w.columns + 2, std::max(columns, 4));
  r.h = std::min(w.lines + 2, std::max(lines - kFirstTextRow - 1, 3));
  // The cascade steps one row down and two columns right as far as the
  // screen leaves room, then begins again at the top.
  int base = std::max(0, (columns - r.w) / 2 - 4);
  // Counts the places of the cascade from the tighter of the room downwards and sideways. On an 80
  // by 24 screen, a help window of 60 by 15 is boxed to 62 by 17, base is 5 and steps is min(4, 6)
  // + 1 = 5, so place 4 lies at row 6, column 13, and place 5 is back at row 2, column 5. The
  // floor of 1 keeps the modulo below from dividing by zero.
  int steps = std::max(1, std::min(lines - 1 - r.h - kFirstTextRow, (columns - r.w - base) / 2) + 1);
  int step = w.place % steps;
  r.y = std::max(kFirstTextRow, std::min(kFirstTextRow + step, lines - 1 - r.h));
  r.x = std::max(0, std::min(base + 2 * step, columns - r.w));
  r.text_y = r.y + 1;
  r.text_x = r.x + 1;
  r.text_h = std::max(1, r.h - 2);
  r.text_w = std::max(1, r.w - 2);
  return r;
}

int TerminalDrawing::WidestShown(WindowHandle handle) const {
  const WindowSet::Window* w = windows_.Find(handle);
  if (w == nullptr) return 0;
  std::string shown;
  int widest = 0;
  // Measures just the lines now in view, in the form ShownLine gives them for drawing, so the
  // result can change as the view scrolls.
  for (std::string_view line : w->view.Shown(w->text, Layout(handle, *w).text_h)) {
    ShownLine(line, shown);
    widest = std::max(widest, static_cast<int>(shown.size()));
  }
  return widest;
}

void TerminalDrawing::Draw() {
  if (!windows_.main_open()) return;
  // The cursor stays hidden in this frame unless a modal box's painter places it through cursor()
  // before Show.
  cursor_.y = -1;
  screen_.Clear();
  DrawMain();
  WindowHandle focus = focus_.Focused();
  // DrawText stands first in the condition so that the main text is painted even when a help
  // window has the keys.
  bool focused_cut = DrawText(windows_.main(), Layout(kMainWindow, windows_.main())) && focus == kMainWindow;
  // The window with the keys is on top: the main window, which fills the
  // screen, hides the help windows until one of them has the keys again.
  for (WindowHandle handle : focus == kMainWindow ? std::vector<WindowHandle>{} : focus_.stacking()) {
    // Find is dereferenced unchecked, so WindowFocus must have been told of a closed window before
    // the next Draw.
    const WindowSet::Window& w = *windows_.Find(handle);
    DrawHelpWindow(handle, w, handle == focus);
    if (DrawText(w, Layout(handle, w)) && handle == focus) focused_cut = true;
  }
  DrawStatusLine(focused_cut);
  DrawMenu();
  for (const Overlay& overlay : overlays_) overlay.paint();
  screen_.Show(cursor_.y, cursor_.x);
}

// Each earlier entry takes its text, a blank on either side and one column of gap, which has to
// match the width DrawMain uses. After a first label of four letters, which covers columns 1 to 6,
// entry 1 starts at column 8.
int TerminalDrawing::BarColumn(int entry) const {
  int x = 1;
  for (int i = 0; i < entry; ++i)
    x += static_cast<int>(
             ParseMenuLabel(windows_.menu().bar()[static_cast<std::size_t>(i)].label).text.size()) +
         3;
  return x;
}

void TerminalDrawing::DrawLabel(int y, int x, std::string_view label, bool selected, int width) {
  MenuLabel shown = ParseMenuLabel(label);
  Style style = selected ? Style::kMenuSelected : Style::kMenuBar;
  screen_.Fill(y, x, width, style);
  screen_.Put(y, x + 1, shown.text, width - 1, style);
  // The hot index counts within the shown text; the upper bound keeps the letter inside a label
  // clipped to width.
  if (shown.hot >= 0 && shown.hot < width - 1)
    screen_.PutHotLetter(y, x + 1 + shown.hot, shown.text[static_cast<std::size_t>(shown.hot)], style);
}

void TerminalDrawing::DrawMain() {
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

std::string TerminalDrawing::KeyHints(bool focused_cut, std::size_t room) const {
  // Each hint with its rank: where the line is too narrow the lowest go
  // first, and the ways out (F10, Alt+X) stay to the last.
  struct Hint {
    const char* text;
    int rank;
  };
  std::vector<Hint> hints;
  bool others = !focus_.stacking().empty();
  if (focus_.Focused() == kMainWindow) {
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
  // With only the main window open and nothing cut, the hints take 40 characters; in a room of 30
  // the rank 2 PgUp/PgDn goes and the remaining 29 fit. Rank 9 hints are kept even when they do
  // not fit, so the result can be longer than room, and DrawStatusLine then marks the cut.
  while (text.size() > room) {
    auto lowest = std::min_element(hints.begin(), hints.end(),
                                   [](const Hint& a, const Hint& b) { return a.rank < b.rank; });
    if (lowest == hints.end() || lowest->rank >= 9) break;
    hints.erase(lowest);
    text = joined();
  }
  return text;
}

void TerminalDrawing::DrawStatusLine(bool focused_cut) {
  WindowHandle focus = focus_.Focused();
  const WindowSet::Window& focused = *windows_.Find(focus);
  std::size_t below = focused.view.LinesBelow(focused.text);
  // A help topic read from its start is no news; a report scrolled back, or
  // any window with text arrived below what it shows, is.
  bool scrolled = !focused.view.following() && (focus == kMainWindow || below > 0);
  int columns = screen_.Columns();
  const auto room = static_cast<std::size_t>(std::max(columns - 1, 0));
  auto with_hints = [&](const std::string& prefix) {
    // The prefix uses up room first; the test keeps the unsigned subtraction from wrapping when
    // the prefix alone fills the line.
    return prefix + KeyHints(focused_cut, room > prefix.size() ? room - prefix.size() : 0);
  };
  std::string status;
  // The first state that applies wins, so a notice hides the scroll state and that hides the
  // progress line. A box pushed without hints falls through to the later cases.
  if (bar_.open()) {
    // The keys of what has them: the menu, a box, the dialog.
    status = "Enter Choose  Esc Close  Up/Down Items  Left/Right Menus";
  } else if (!overlays_.empty() && !overlays_.back().hints.empty()) {
    status = overlays_.back().hints;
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

bool TerminalDrawing::DrawText(const WindowSet::Window& w, const Rect& r) {
  std::string shown;
  int left = w.view.left();
  // A view moved right counts as cut even if no line reaches past the right edge, so the
  // Left/Right hint stays while there is a way back.
  bool cut = left > 0;
  int row = 0;
  for (std::string_view line : w.view.Shown(w.text, r.text_h)) {
    ShownLine(line, shown);
    int y = r.text_y + row++;
    auto width = static_cast<int>(shown.size());
    if (left < width)
      screen_.Put(y, r.text_x, std::string_view(shown).substr(static_cast<std::size_t>(left)), r.text_w,
                  Style::kText);
    // Marks where a line goes on past the window's edges.
    if (left > 0 && width > 0) screen_.Mark(y, r.text_x, '<', Style::kMark);
    // At left 10 in 78 columns a line of 100 is marked, as 100 > 88; at left 22 its end is in view
    // and the mark goes. The mark replaces the last visible character.
    if (width > left + r.text_w) {
      screen_.Mark(y, r.text_x + r.text_w - 1, '>', Style::kMark);
      cut = true;
    }
  }
  return cut;
}

void TerminalDrawing::DrawHelpWindow(WindowHandle handle, const WindowSet::Window& w, bool focused) {
  Rect r = Layout(handle, w);
  Style frame = focused ? Style::kFocusedFrame : Style::kFrame;
  screen_.Box(r.y, r.x, r.h, r.w, w.title, frame, Style::kText);
  screen_.Put(r.y, r.x + 1, "[x]", 3, frame);
}

TerminalDrawing::Rect TerminalDrawing::PopupRect() {
  Rect r;
  const MenuTable::BarEntry& entry = windows_.menu().bar()[static_cast<std::size_t>(bar_.entry())];
  r.w = 8;
  // The 4 covers the two borders and the blank on either side of the text.
  for (const auto& item : entry.items)
    r.w = std::max(r.w, static_cast<int>(ParseMenuLabel(item.label).text.size()) + 4);
  r.w = std::min(r.w, screen_.Columns());
  r.x = std::min(BarColumn(bar_.entry()), std::max(0, screen_.Columns() - r.w));
  r.y = kPopupRow;
  // A pop-up longer than the room above the status line scrolls.
  int room = std::max(1, StatusRow() - kPopupRow - 2);
  r.text_h = std::min(static_cast<int>(entry.items.size()), room);
  r.h = r.text_h + 2;
  r.text_y = r.y + 1;
  r.text_x = r.x + 1;
  r.text_w = r.w - 2;
  return r;
}

void TerminalDrawing::DrawMenu() {
  if (!bar_.open()) return;
  const auto& items = windows_.menu().bar()[static_cast<std::size_t>(bar_.entry())].items;
  Rect r = PopupRect();
  screen_.Box(r.y, r.x, r.h, r.w, "", Style::kMenuBar, Style::kMenuBar);
  // The loop indexes items without a check, so first + r.text_h must not exceed their number.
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
  if (first > 0) screen_.Mark(r.y, r.x + r.w - 2, '^', Style::kMenuBar);
  if (first + r.text_h < static_cast<int>(items.size()))
    screen_.Mark(r.y + r.h - 1, r.x + r.w - 2, 'v', Style::kMenuBar);
}

}  // namespace qrfx
