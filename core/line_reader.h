#pragma once
// The download stream and the line reader of the online-service readers.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace qrfx {

struct Conversion;

/// The most characters of a line that ReadInputLine delivers as one piece;
/// the rest of a longer line comes as the next pieces.
constexpr std::size_t kMaxLinePiece = 253;

/// One piece of an input line: at most kMaxLinePiece characters, trailing
/// control characters removed.
struct InputLine {
  char data[256] = {};
  std::size_t size = 0;
  std::string_view view() const { return {data, size}; }
  bool empty() const { return size == 0; }
};

struct DownloadStream {
  TextFileReader file;
  std::string name;  ///< The name last given to OpenDownloadFile.
  /// The number of the line the last piece read belongs to, from 1.
  long line_number = 0;
  /// Line ends read so far.
  long lines_ended = 0;
};

/// Opens the downloaded file; 0, or -1 when the name is empty or it cannot be opened.
[[nodiscard]] std::int16_t OpenDownloadFile(Conversion& conv, std::string_view name,
                                            std::string_view as_written = {});
void CloseDownloadFile(Conversion& conv);

/// Reads the next line piece into line; 0, or -1 at the end of the stream.
std::int16_t ReadInputLine(Conversion& conv, InputLine& line);

/// Reads a line piece of at most max_chars from any text file and removes the
/// trailing characters below 32 (as signed 8-bit values). -1 at the end.
/// line_ended, when given, tells whether the piece ended its line.
long ReadTextLine(TextFileReader& file, char* out, std::size_t max_chars, bool* line_ended = nullptr);

}  // namespace qrfx
