/*
 * Translates one terminal key into the menu bar's own key type, copying the Alt state first so
 * that it accompanies whichever code is chosen.
 */
#include "console/terminal_input.h"

namespace qrfx {

MenuKey ToMenuKey(const Key& key) {
  MenuKey m;
  m.alt = key.alt;
  switch (key.code) {
    case kKeyF10:
      m.code = MenuKey::kMenu;
      break;
    case kKeyEscape:
      m.code = key.alt ? MenuKey::kOther : MenuKey::kEscape;
      break;
    case kKeyLeft:
      m.code = MenuKey::kLeft;
      break;
    case kKeyRight:
      m.code = MenuKey::kRight;
      break;
    case kKeyUp:
      m.code = MenuKey::kUp;
      break;
    case kKeyDown:
      m.code = MenuKey::kDown;
      break;
    case kKeyHome:
    case kKeyPageUp:
      m.code = MenuKey::kHome;
      break;
    case kKeyEnd:
    case kKeyPageDown:
      m.code = MenuKey::kEnd;
      break;
    case kKeyEnter:
      m.code = MenuKey::kEnter;
      break;
    default:
      // Letter() returning 0 means the key is no letter, and m.code then keeps the value it was
      // constructed with.
      m.letter = key.Letter();
      if (m.letter != 0) m.code = MenuKey::kLetter;
      break;
  }
  return m;
}

}  // namespace qrfx
