#pragma once
// The text of a console window: the most recent bytes that fit its size, cut
// at a line start so that the oldest lines drop out whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qrfx {

class TextBuffer {
 public:
  /// The size of a window's buffer when none is asked for.
  static constexpr std::size_t kDefaultSize = 32760;

  explicit TextBuffer(std::size_t capacity = kDefaultSize);

  /// Adds text as it is; drops the oldest lines when the buffer is full.
  void Append(std::string_view text);
  /// The text kept, at most capacity() bytes.
  std::string_view text() const { return std::string_view(data_).substr(start_); }
  std::size_t capacity() const { return capacity_; }
  /// Lines dropped from the front since the buffer was made.
  std::size_t dropped_lines() const { return dropped_lines_; }

  /// The kept text split at line breaks; the last line is the one being
  /// written (empty after a line break), so there is always at least one.
  std::vector<std::string_view> Lines() const;

 private:
  std::size_t capacity_;
  std::string data_;  // kept text from start_, and dead bytes before it
  std::size_t start_ = 0;
  std::size_t dropped_lines_ = 0;
};

}  // namespace qrfx
