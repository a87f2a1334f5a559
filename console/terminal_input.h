#pragma once
// The terminal's keys as the menu bar takes them.

#include "console/menu_bar.h"
#include "console/screen.h"

namespace qrfx {

/// How long a wait for a key lasts, in milliseconds, before a signal is
/// looked for again.
constexpr int kKeyWaitMs = 100;

/// A key with the Alt state it came with: F10, Escape (Alt+Escape is none of
/// the menus'), the arrows, Home and End (Page Up and Down counting as them),
/// Enter and the letters; every other key is kOther.
MenuKey ToMenuKey(const Key& key);

}  // namespace qrfx
