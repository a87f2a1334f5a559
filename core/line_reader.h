#pragma once
// The line reader of the online-service readers: a reader takes its lines
// from a LineSource, the downloaded file in a run or a text held in memory.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace qrfx {

/// One piece of an input line: at most 253 characters, trailing control
/// characters removed.
struct InputLine {
  char data[256] = {};
  std::size_t size = 0;
  std::string_view view() const { return {data, size}; }
  bool empty() const { return size == 0; }
};

/// The longest piece of a line that ReadInputLine delivers.
inline constexpr std::size_t kMaxLinePiece = 253;

/// Where a reader's lines come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
  /// Reads the next piece of a line of at most max_chars, its line end
  /// removed, as TextFileReader::ReadLine does; -1 at the end.
  virtual long ReadLine(char* out, std::size_t max_chars) = 0;
  /// Reads the bytes after the last line read, as they are; 0 at the end.
  virtual std::size_t ReadRaw(char* out, std::size_t max_bytes) = 0;
  /// The size of the whole input when known, else 0.
  virtual std::size_t Bytes() const = 0;

  /// The number of the line the last piece ReadInputLine read belongs to, from 1.
  long line_number() const { return line_number_; }
  /// The line ends ReadInputLine has read, counted from those given to StartCount.
  long lines_ended() const { return lines_ended_; }
  /// Counts the lines from here on as if line_number and lines_ended had
  /// been read (a block of a longer input).
  void StartCount(long line_number, long lines_ended) {
    line_number_ = line_number;
    lines_ended_ = lines_ended;
  }
  /// Counts a piece ReadInputLine read; ended when it ended its line.
  void CountPiece(bool ended) {
    line_number_ = lines_ended_ + 1;
    if (ended) ++lines_ended_;
  }

 private:
  long line_number_ = 0;
  long lines_ended_ = 0;
};

/// The lines of an open text file (a run's download, or memory it was opened on).
class FileLines final : public LineSource {
 public:
  explicit FileLines(TextFileReader& file) : file_(file) {}
  long ReadLine(char* out, std::size_t max_chars) override { return file_.ReadLine(out, max_chars); }
  std::size_t ReadRaw(char* out, std::size_t max_bytes) override { return file_.ReadRaw(out, max_bytes); }
  std::size_t Bytes() const override { return file_.FileBytes(); }

 private:
  TextFileReader& file_;
};

/// The lines of a text kept in memory.
class StringLines final : public LineSource {
 public:
  explicit StringLines(std::string text) : text_(std::move(text)) {
    file_.OpenMemory(text_.data(), text_.size());
  }
  StringLines(const StringLines&) = delete;
  StringLines& operator=(const StringLines&) = delete;
  long ReadLine(char* out, std::size_t max_chars) override { return file_.ReadLine(out, max_chars); }
  std::size_t ReadRaw(char* out, std::size_t max_bytes) override { return file_.ReadRaw(out, max_bytes); }
  std::size_t Bytes() const override { return text_.size(); }

 private:
  std::string text_;
  TextFileReader file_;
};

/// What ReadInputLine found: a line piece, or the end of the lines.
enum class LineRead : bool { kLine, kEnd };

/// Reads the next line piece into line, counting the lines.
[[nodiscard]] LineRead ReadInputLine(LineSource& lines, InputLine& line);

/// Reads a line piece of at most max_chars from any line source and removes
/// the trailing characters below 32 (as signed 8-bit values). -1 at the end.
/// line_ended, when given, tells whether the piece ended its line.
long ReadTextLine(LineSource& lines, char* out, std::size_t max_chars, bool* line_ended = nullptr);
/// The same from a text file.
long ReadTextLine(TextFileReader& file, char* out, std::size_t max_chars, bool* line_ended = nullptr);

}  // namespace qrfx
