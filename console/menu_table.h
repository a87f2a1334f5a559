#pragma once
// A window's menus: the bar with its pop-ups and items, as the terminal
// window draws them and the keyboard and mouse choose from them.

#include <string>
#include <string_view>
#include <vector>

#include "console/console_window.h"

namespace qrfx {

/// A label without its "&": the text shown and the selecting letter's index
/// (-1 when there is none). "&&" stands for a plain "&".
struct MenuLabel {
  std::string text;
  int hot = -1;
  /// The selecting letter, lower-cased; 0 when there is none.
  char HotKey() const;
};

MenuLabel ParseMenuLabel(std::string_view label);

class MenuTable {
 public:
  struct Item {
    std::string label;  ///< As given, with "&"; empty for a separator.
    int id = 0;         ///< 0 for a separator or a pop-up title.
    bool IsSeparator() const { return label.empty(); }
  };
  /// An entry of the bar: a pop-up (File, Help) or a command of its own.
  struct BarEntry {
    std::string label;
    int id = 0;  ///< The command of a bar item; 0 for a pop-up.
    MenuPlace popup = MenuPlace::kBar;
    std::vector<Item> items;  ///< The pop-up's items.
  };

  /// The platform's standard menus: File (Save Buffer, separator, Exit), Help (About).
  static MenuTable Standard();

  /// Appends to a pop-up, or to the bar as a command of its own.
  void Append(MenuPlace place, std::string_view label, int id);
  /// Inserts into a pop-up at a position (0 is the first; past the end appends).
  void Insert(MenuPlace place, int position, std::string_view label, int id);

  const std::vector<BarEntry>& bar() const { return bar_; }
  /// The bar entry whose letter is key (lower case); -1 when none.
  int FindBarKey(char key) const;
  /// The item of a bar entry's pop-up whose letter is key; -1 when none.
  int FindItemKey(int entry, char key) const;

 private:
  BarEntry* Popup(MenuPlace place);
  std::vector<BarEntry> bar_;
};

}  // namespace qrfx
