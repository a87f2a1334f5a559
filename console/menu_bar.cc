/*
 * Moves between three states: bar inactive, bar active with no pop-up, and pop-up open. Keys and
 * clicks end in Open, SelectEntry, MoveItem or Command, and the last closes the menus before it
 * hands the id to the caller. Only indices into the table are kept, and its entries are looked up
 * on each call, so items may be added in between.
 */
#include "console/menu_bar.h"

#include <algorithm>

namespace qrfx {

const MenuTable::BarEntry& MenuBar::Entry() const { return table_.bar()[static_cast<std::size_t>(entry_)]; }

MenuAction MenuBar::Command(int id) {
  Close();
  return {MenuAction::kCommand, id};
}

// A bar entry with an id is a command of its own and is returned at once. For a pop-up, item_
// starts at -1 so that MoveItem(1) lands on the first item that is no separator; it stays -1 if
// there is none.
MenuAction MenuBar::Open(int entry) {
  if (entry < 0 || entry >= static_cast<int>(table_.bar().size())) return {MenuAction::kHandled};
  active_ = true;
  entry_ = entry;
  if (Entry().id != 0) return Command(Entry().id);
  open_ = true;
  item_ = -1;
  first_shown_ = 0;
  MoveItem(1);
  return {MenuAction::kHandled};
}

void MenuBar::MoveItem(int step) {
  const auto& items = Entry().items;
  int n = static_cast<int>(items.size());
  int at = item_;
  for (int tries = 0; tries < n; ++tries) {
    // The second remainder brings negative results back into range: from 0 one step up among 3
    // items, -1 becomes 2. The loop ends after n tries, so a pop-up of separators alone leaves
    // item_ unchanged.
    at = ((at + step) % n + n) % n;
    if (!items[static_cast<std::size_t>(at)].IsSeparator()) {
      item_ = at;
      return;
    }
  }
}

// Wraps round at both ends. An entry that is a command is only highlighted here, since Open would
// run it while the user is just passing over.
void MenuBar::SelectEntry(int entry) {
  int n = static_cast<int>(table_.bar().size());
  bool was_open = open_;
  entry_ = (entry % n + n) % n;
  open_ = false;
  // An open pop-up stays open on the next entry that has one.
  if (was_open && Entry().id == 0) Open(entry_);
}

MenuAction MenuBar::HandleKey(const MenuKey& key) {
  if (table_.bar().empty()) return {MenuAction::kPassed};
  if (key.code == MenuKey::kMenu) {
    if (active_) {
      Close();
    } else {
      active_ = true;
      open_ = false;
      entry_ = 0;
    }
    return {MenuAction::kHandled};
  }
  if (!active_) {
    if (key.alt && key.code == MenuKey::kLetter) {
      if (int entry = table_.FindBarKey(key.letter); entry >= 0) return Open(entry);
    }
    return {MenuAction::kPassed};
  }
  const auto& items = Entry().items;
  switch (key.code) {
    case MenuKey::kEscape:
      // Escape goes back one step at a time: first the pop-up closes, then the bar gives up the
      // keys.
      if (open_) {
        open_ = false;
      } else {
        active_ = false;
      }
      break;
    case MenuKey::kLeft:
      SelectEntry(entry_ - 1);
      break;
    case MenuKey::kRight:
      SelectEntry(entry_ + 1);
      break;
    case MenuKey::kUp:
    case MenuKey::kDown:
      if (!open_) {
        // Up and Down open a pop-up but do not run a command entry; that takes Enter, its letter
        // or a click.
        if (Entry().id == 0) Open(entry_);
      } else {
        MoveItem(key.code == MenuKey::kDown ? 1 : -1);
      }
      break;
    case MenuKey::kHome:
    case MenuKey::kEnd:
      if (open_) {
        // Starts one place outside the list, so that the first step of MoveItem reaches the first
        // or last item and goes on past separators.
        item_ = key.code == MenuKey::kHome ? -1 : static_cast<int>(items.size());
        MoveItem(key.code == MenuKey::kHome ? 1 : -1);
      }
      break;
    case MenuKey::kEnter:
      if (!open_) return Open(entry_);
      if (item_ >= 0 && item_ < static_cast<int>(items.size()))
        return Command(items[static_cast<std::size_t>(item_)].id);
      break;
    case MenuKey::kLetter: {
      // The open pop-up's items come before the bar, even with Alt held.
      int item = open_ ? table_.FindItemKey(entry_, key.letter) : -1;
      if (item >= 0) return Command(items[static_cast<std::size_t>(item)].id);
      // Inside an open pop-up a plain letter names only its items.
      if (int entry = table_.FindBarKey(key.letter); entry >= 0 && (!open_ || key.alt)) {
        open_ = false;
        return Open(entry);
      }
      break;
    }
    case MenuKey::kOther:
    case MenuKey::kMenu:
      break;
  }
  return {MenuAction::kHandled};
}

MenuAction MenuBar::ClickEntry(int entry) {
  // A second click on the entry whose pop-up is open closes it.
  if (open_ && entry_ == entry) {
    Close();
    return {MenuAction::kHandled};
  }
  open_ = false;
  return Open(entry);
}

MenuAction MenuBar::ClickItem(int item) {
  if (!open_) return {MenuAction::kPassed};
  const auto& items = Entry().items;
  if (item < 0 || item >= static_cast<int>(items.size())) return {MenuAction::kHandled};
  const MenuTable::Item& chosen = items[static_cast<std::size_t>(item)];
  if (chosen.IsSeparator()) return {MenuAction::kHandled};
  return Command(chosen.id);
}

// Scrolls as little as needed: with 10 items, 4 rows and item 6 highlighted, the first shown
// becomes 3. The clamp leaves no blank rows at the end, and gives 0 when no pop-up is open.
int MenuBar::FirstShownItem(int rows) {
  int n = open_ ? static_cast<int>(Entry().items.size()) : 0;
  rows = std::max(rows, 1);
  if (item_ >= 0 && item_ < first_shown_) first_shown_ = item_;
  if (item_ >= first_shown_ + rows) first_shown_ = item_ - rows + 1;
  first_shown_ = std::clamp(first_shown_, 0, std::max(0, n - rows));
  return first_shown_;
}

}  // namespace qrfx
