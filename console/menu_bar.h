#pragma once
// The menu bar's behaviour without a screen: which entry is highlighted,
// whether its pop-up is open and which item is chosen, and what a key or a
// click comes to. The terminal window draws this state and carries out the
// commands it hands back.

#include "console/menu_table.h"

namespace qrfx {

/// A key as the menus see it.
struct MenuKey {
  enum Code { kOther, kMenu, kEscape, kLeft, kRight, kUp, kDown, kHome, kEnd, kEnter, kLetter };
  Code code = kOther;
  char letter = 0;  ///< For kLetter: the letter, lower-cased.
  bool alt = false;
};

/// What the menus made of a key or a click.
struct MenuAction {
  enum Kind {
    kPassed,   ///< Not a menu key: the window has it.
    kHandled,  ///< The menus changed (or stayed as they were).
    kCommand,  ///< The menus closed and the command id is to be carried out.
  };
  Kind kind = kPassed;
  int id = 0;
  bool operator==(const MenuAction&) const = default;
};

class MenuBar {
 public:
  /// The table must outlive the bar; items may be added to it meanwhile.
  explicit MenuBar(const MenuTable& table) : table_(table) {}

  MenuAction HandleKey(const MenuKey& key);
  /// A click on a bar entry.
  MenuAction ClickEntry(int entry);
  /// A click on an item of the open pop-up.
  MenuAction ClickItem(int item);
  void Close() { active_ = open_ = false; }

  /// True while the bar has the keys (F10, Alt and a letter, a click).
  bool active() const { return active_; }
  /// True while the highlighted entry's pop-up is shown.
  bool open() const { return open_; }
  int entry() const { return entry_; }
  /// The highlighted item of the open pop-up; -1 when none.
  int item() const { return item_; }
  /// The first item to draw when the pop-up has room for rows items; moves
  /// so that the highlighted item stays in view.
  int FirstShownItem(int rows);

 private:
  MenuAction Open(int entry);
  void MoveItem(int step);
  void SelectEntry(int entry);
  const MenuTable::BarEntry& Entry() const;
  MenuAction Command(int id);

  const MenuTable& table_;
  bool active_ = false;
  bool open_ = false;
  int entry_ = 0;
  int item_ = -1;
  int first_shown_ = 0;
};

}  // namespace qrfx
