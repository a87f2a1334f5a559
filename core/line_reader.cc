#include "core/line_reader.h"

#include "core/conversion.h"

namespace qrfx {

std::int16_t OpenDownloadFile(Conversion& conv, std::string_view name, std::string_view as_written) {
  conv.download.name.assign(name.substr(0, 255));
  conv.download.file.Close();
  conv.download.line_number = conv.download.lines_ended = 0;
  if (name.empty()) return -1;
  if (!conv.download.file.Open(conv.paths.Resolve(name, as_written))) return -1;
  return 0;
}

void CloseDownloadFile(Conversion& conv) { conv.download.file.Close(); }

long ReadTextLine(TextFileReader& file, char* out, std::size_t max_chars, bool* line_ended) {
  long n = file.ReadLine(out, max_chars);
  if (n < 0) return -1;
  if (line_ended != nullptr) *line_ended = n > 0 && out[n - 1] == '\n';
  while (n > 0 && static_cast<signed char>(out[n - 1]) < 32) --n;
  out[n] = '\0';
  return n;
}

std::int16_t ReadInputLine(Conversion& conv, InputLine& line) {
  bool ended = false;
  long n = ReadTextLine(conv.download.file, line.data, kMaxLinePiece, &ended);
  if (n < 0) {
    line.size = 0;
    line.data[0] = '\0';
    return -1;
  }
  line.size = static_cast<std::size_t>(n);
  conv.download.line_number = conv.download.lines_ended + 1;
  if (ended) ++conv.download.lines_ended;
  return 0;
}

}  // namespace qrfx
