/*
 * Stores the bar entries with their pop-up items and finds them by their selecting letters. Labels
 * are kept with their "&" and parsed at each lookup. Append and Insert reach a pop-up through its
 * MenuPlace, and do nothing when the bar has no such pop-up.
 */
#include "console/menu_table.h"

namespace qrfx {

char MenuLabel::HotKey() const {
  if (hot < 0 || hot >= static_cast<int>(text.size())) return 0;
  char c = text[static_cast<std::size_t>(hot)];
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "E&xit" gives the text "Exit" with hot 1, and "A&&B" gives "A&B" with none. Only the first
// marked letter counts, and a single "&" at the very end stays in the text.
MenuLabel ParseMenuLabel(std::string_view label) {
  MenuLabel out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&' && i + 1 < label.size()) {
      ++i;
      if (label[i] != '&' && out.hot < 0) out.hot = static_cast<int>(out.text.size());
    }
    out.text += label[i];
  }
  return out;
}

MenuTable MenuTable::Standard() {
  MenuTable t;
  t.bar_.push_back(
      {"&File", 0, MenuPlace::kFile, {{"&Save Buffer...", kSaveBufferId}, {"", 0}, {"E&xit", kFileExitId}}});
  t.bar_.push_back({"&Help", 0, MenuPlace::kHelp, {{"&About...", kAboutId}}});
  return t;
}

// The pointer goes into bar_, so it holds only until an entry is added there.
MenuTable::BarEntry* MenuTable::Popup(MenuPlace place) {
  for (BarEntry& e : bar_)
    if (e.id == 0 && e.popup == place) return &e;
  return nullptr;
}

void MenuTable::Append(MenuPlace place, std::string_view label, int id) {
  if (place == MenuPlace::kBar) {
    bar_.push_back({std::string(label), id, MenuPlace::kBar, {}});
  } else if (BarEntry* popup = Popup(place)) {
    popup->items.push_back({std::string(label), id});
  }
}

void MenuTable::Insert(MenuPlace place, int position, std::string_view label, int id) {
  BarEntry* popup = Popup(place);
  if (!popup) return;
  auto& items = popup->items;
  // A negative position means the front; one past the end is cut to the end.
  std::size_t at = position < 0 ? 0 : static_cast<std::size_t>(position);
  if (at > items.size()) at = items.size();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), {std::string(label), id});
}

// The first match wins when entries share a letter. The key must not be 0, which is what HotKey
// returns for a label without a letter.
int MenuTable::FindBarKey(char key) const {
  for (std::size_t i = 0; i < bar_.size(); ++i)
    if (ParseMenuLabel(bar_[i].label).HotKey() == key) return static_cast<int>(i);
  return -1;
}

int MenuTable::FindItemKey(int entry, char key) const {
  if (entry < 0 || entry >= static_cast<int>(bar_.size())) return -1;
  const auto& items = bar_[static_cast<std::size_t>(entry)].items;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].IsSeparator() && ParseMenuLabel(items[i].label).HotKey() == key) return static_cast<int>(i);
  return -1;
}

}  // namespace qrfx
