#include "run/reading_progress.h"

#include <algorithm>

#include "console/console_window.h"
#include "console/progress_event.h"

namespace qrfx {
namespace {

// The clock is looked at once this many bytes have been read, not per line.
constexpr std::size_t kCheckBytes = 64 * 1024;

}  // namespace

ReadingProgress::ReadingProgress(LineSource& lines, ConsoleWindow& window, Clock::duration interval)
    : lines_(lines), window_(window), interval_(interval) {}

ReadingProgress::~ReadingProgress() {
  if (showing_) window_.ShowProgress({.kind = ProgressKind::kDone});
}

long ReadingProgress::ReadLine(char* out, std::size_t max_chars) {
  const long n = lines_.ReadLine(out, max_chars);
  // A piece holds its line feed when it ends the line (a "\r" before it is
  // not counted: the bytes are a little short of the file's for CR LF lines).
  if (n > 0) Count(out[n - 1] == '\n' ? 1 : 0, static_cast<std::size_t>(n));
  return n;
}

std::size_t ReadingProgress::ReadRaw(char* out, std::size_t max_bytes) {
  // The line ends of raw bytes are counted by the reader that cuts them into
  // lines (StartCount), which counts them anyway.
  const std::size_t n = lines_.ReadRaw(out, max_bytes);
  Count(0, n);
  return n;
}

void ReadingProgress::Count(std::int64_t lines, std::size_t bytes) {
  lines_read_ += lines;
  bytes_read_ += bytes;
  unchecked_ += bytes;
  if (unchecked_ < kCheckBytes && interval_ > Clock::duration::zero()) return;
  unchecked_ = 0;
  const Clock::time_point now = Clock::now();
  if (now - shown_ < interval_) return;
  shown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::size_t total = lines_.Bytes();
  window_.ShowProgress(
      {.kind = ProgressKind::kReading,
       .position = static_cast<long>(total > 0 && bytes_read_ > total ? total : bytes_read_),
       .total = static_cast<long>(total),
       .lines = std::max<std::int64_t>(lines_read_, lines_ended()),
       .rate = seconds > 0 ? static_cast<std::int64_t>(static_cast<double>(bytes_read_) / seconds) : 0});
  showing_ = true;
}

}  // namespace qrfx
