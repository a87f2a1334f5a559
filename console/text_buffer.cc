#include "console/text_buffer.h"

#include <algorithm>

namespace qrfx {

TextBuffer::TextBuffer(std::size_t capacity) : capacity_(capacity == 0 ? kDefaultSize : capacity) {}

void TextBuffer::Append(std::string_view text) {
  data_.append(text);
  std::size_t size = data_.size() - start_;
  if (size > capacity_) {
    // The first line start that leaves at most capacity_ bytes.
    std::size_t from = data_.size() - capacity_;
    std::size_t nl = data_.find('\n', from - 1);
    std::size_t new_start = nl == std::string::npos || nl + 1 >= data_.size() ? from : nl + 1;
    dropped_lines_ +=
        static_cast<std::size_t>(std::count(data_.begin() + static_cast<std::ptrdiff_t>(start_),
                                            data_.begin() + static_cast<std::ptrdiff_t>(new_start), '\n'));
    start_ = new_start;
  }
  // Dead bytes are removed in large steps so that appending stays cheap.
  if (start_ >= capacity_) {
    data_.erase(0, start_);
    start_ = 0;
  }
}

std::vector<std::string_view> TextBuffer::Lines() const {
  std::vector<std::string_view> lines;
  std::string_view rest = text();
  for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;) {
    lines.push_back(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
  }
  lines.push_back(rest);
  return lines;
}

}  // namespace qrfx
