#include "console/progress_event.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/console_window.h"

namespace qrfx {
namespace {

// A line built on the stack: a symbol change may come with every price.
class Line {
 public:
  Line& operator<<(std::string_view text) {
    const std::size_t n = std::min(text.size(), sizeof text_ - size_);
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  Line& operator<<(long long value) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[192];
  std::size_t size_ = 0;
};

}  // namespace

void RenderProgress(ConsoleWindow& window, const ProgressEvent& e) {
  Line line;
  switch (e.kind) {
    case ProgressKind::kService:
      window.PrintText((line << "Converting file for: " << e.name << "\n").view());
      break;
    case ProgressKind::kSecurity:
      window.PrintText((line << "Processing: " << e.name << "\n").view());
      break;
    case ProgressKind::kPosition:
      line << e.name << " " << e.position << " of " << e.total << ", " << e.lines
           << (e.lines == 1 ? " price line" : " price lines");
      window.ShowStatusLine(line.view());
      break;
    case ProgressKind::kDone:
      window.ShowStatusLine("");
      break;
  }
}

}  // namespace qrfx
