#pragma once
// The lines of a download, counted as they are read, so that the window can
// show a text service's run: lines read, bytes of the file's size, speed.
// Lines read as raw bytes are those the reader counted (StartCount).

#include <chrono>
#include <cstdint>

#include "core/line_reader.h"

namespace qrfx {

class ConsoleWindow;

class ReadingProgress final : public LineSource {
 public:
  using Clock = std::chrono::steady_clock;

  /// Shows how far lines has been read on window at most once an interval;
  /// the status line is cleared when the reading ends.
  ReadingProgress(LineSource& lines, ConsoleWindow& window,
                  Clock::duration interval = std::chrono::milliseconds(100));
  ~ReadingProgress() override;
  ReadingProgress(const ReadingProgress&) = delete;
  ReadingProgress& operator=(const ReadingProgress&) = delete;

  long ReadLine(char* out, std::size_t max_chars) override;
  std::size_t ReadRaw(char* out, std::size_t max_bytes) override;
  std::size_t Bytes() const override { return lines_.Bytes(); }

 private:
  void Count(std::int64_t lines, std::size_t bytes);

  LineSource& lines_;
  ConsoleWindow& window_;
  const Clock::duration interval_;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point shown_ = start_;
  std::int64_t lines_read_ = 0;
  std::size_t bytes_read_ = 0;
  std::size_t unchecked_ = 0;  // bytes since the clock was last looked at
  bool showing_ = false;
};

}  // namespace qrfx
