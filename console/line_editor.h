#pragma once
// A one-line edit field of the terminal window's dialogs: the keys that edit
// it, and its drawing.

#include <cstddef>
#include <string>

#include "console/screen.h"

namespace qrfx {

class LineEditor {
 public:
  /// The longest text taken (the parameter file name's limit).
  static constexpr std::size_t kMaxText = 255;

  const std::string& text() const { return text_; }
  /// Replaces the text; the cursor goes to its end.
  void Set(std::string value);
  /// True when the key edited the text or moved the cursor.
  bool Handle(const Key& key);
  /// Draws the field in width columns; returns the cursor's column.
  int Draw(Screen& screen, int y, int x, int width) const;

 private:
  std::string text_;
  std::size_t cursor_ = 0;
};

}  // namespace qrfx
