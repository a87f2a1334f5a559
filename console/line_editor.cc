/*
 * Keeps one line of text with a cursor, edits it key by key and draws the part around the cursor.
 * Set and Handle keep the cursor between 0 and the text's size and the text within kMaxText bytes.
 */
#include "console/line_editor.h"

namespace qrfx {

void LineEditor::Set(std::string value) {
  text_ = std::move(value);
  if (text_.size() > kMaxText) text_.resize(kMaxText);
  cursor_ = text_.size();
}

bool LineEditor::Handle(const Key& key) {
  int code = key.code;
  if (key.alt) return false;
  // Bytes from 128 up count as text too. In a full field the character is dropped, but the key
  // still counts as handled.
  if (code >= 32 && code < 256 && code != 127) {
    if (text_.size() < kMaxText) text_.insert(cursor_++, 1, static_cast<char>(code));
  } else if (code == kKeyBackspace) {
    if (cursor_ > 0) text_.erase(--cursor_, 1);
  } else if (code == kKeyDelete) {
    if (cursor_ < text_.size()) text_.erase(cursor_, 1);
  } else if (code == kKeyLeft) {
    if (cursor_ > 0) --cursor_;
  } else if (code == kKeyRight) {
    if (cursor_ < text_.size()) ++cursor_;
  } else if (code == kKeyHome || code == 1) {  // Ctrl-A
    cursor_ = 0;
  } else if (code == kKeyEnd || code == 5) {  // Ctrl-E
    cursor_ = text_.size();
  } else if (code == 21) {  // Ctrl-U
    text_.clear();
    cursor_ = 0;
  } else {
    return false;
  }
  return true;
}

int LineEditor::Draw(Screen& screen, int y, int x, int width) const {
  // The scroll offset is worked out anew from the cursor: with width 10 and cursor 15, first is 6
  // and the cursor lands in the last column, x + 9.
  std::size_t first =
      cursor_ + 1 > static_cast<std::size_t>(width) ? cursor_ + 1 - static_cast<std::size_t>(width) : 0;
  screen.Fill(y, x, width, Style::kField);
  std::string shown;
  ShownLine(std::string_view(text_).substr(first), shown);
  screen.Put(y, x, shown, width, Style::kField);
  return x + static_cast<int>(cursor_ - first);
}

}  // namespace qrfx
