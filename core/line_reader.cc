/*
 * Trims the pieces a LineSource delivers and, in ReadInputLine, counts the lines they belong to; a
 * blank line is still a kLine, of size 0.
 */
#include "core/line_reader.h"

namespace qrfx {

long ReadTextLine(LineSource& lines, char* out, std::size_t max_chars, bool* line_ended) {
  long n = lines.ReadLine(out, max_chars);
  if (n < 0) return -1;
  // Taken before the trim, which drops the '\n' it looks for.
  if (line_ended != nullptr) *line_ended = n > 0 && out[n - 1] == '\n';
  while (n > 0 && static_cast<signed char>(out[n - 1]) < 32) --n;
  out[n] = '\0';
  return n;
}

long ReadTextLine(TextFileReader& file, char* out, std::size_t max_chars, bool* line_ended) {
  FileLines lines(file);
  return ReadTextLine(lines, out, max_chars, line_ended);
}

LineRead ReadInputLine(LineSource& lines, InputLine& line) {
  bool ended = false;
  long n = ReadTextLine(lines, line.data, kMaxLinePiece, &ended);
  if (n < 0) {
    line.size = 0;
    line.data[0] = '\0';
    return LineRead::kEnd;
  }
  line.size = static_cast<std::size_t>(n);
  lines.CountPiece(ended);
  return LineRead::kLine;
}

}  // namespace qrfx
