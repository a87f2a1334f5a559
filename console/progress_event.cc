/*
 * Turns a progress event into window output: the start of a service or a security becomes a line
 * of text, while a reader's position and a download's state go to the status line. Each message is
 * put together in a Line on the stack and handed to the window as a view before that Line goes out
 * of scope.
 */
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
  // Copies no more than still fits in the 192 bytes, so over-long text is cut at the end of the
  // buffer.
  Line& operator<<(std::string_view text) {
    const std::size_t n = std::min(text.size(), sizeof text_ - size_);
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room
  // here.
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
    case ProgressKind::kReading: {
      // Megabytes with one decimal, and a bar where the size is known.
      auto megabytes = [&line](long long bytes) {
        // Whole tenths, rounded down: 1572864 bytes give 15, shown as 1.5.
        const long long tenths = bytes * 10 / (1024 * 1024);
        line << tenths / 10 << "." << tenths % 10;
      };
      line << "Reading: " << static_cast<long long>(e.lines) << (e.lines == 1 ? " line, " : " lines, ");
      megabytes(e.position);
      if (e.total > 0) {
        line << " of ";
        megabytes(e.total);
        // Capped at 100 in case more bytes arrive than the total announced. At 37 percent the bar
        // has 37 / 5 = 7 marks and 13 dashes.
        const long long percent =
            std::min<long long>(100, static_cast<long long>(e.position) * 100 / e.total);
        line << " MB [";
        for (long long i = 0; i < 20; ++i) line << (i < percent / 5 ? "#" : "-");
        line << "] " << percent << "%, ";
      } else {
        line << " MB, ";
      }
      megabytes(static_cast<long long>(e.rate));
      line << " MB/s";
      window.ShowStatusLine(line.view());
      break;
    }
    case ProgressKind::kDone:
      window.ShowStatusLine("");
      break;
  }
}

}  // namespace qrfx
