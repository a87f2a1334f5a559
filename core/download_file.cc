#include "core/download_file.h"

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

std::int16_t ReadInputLine(Conversion& conv, InputLine& line) {
  bool ended = false;
  FileLines lines(conv.download.file);
  long n = ReadTextLine(lines, line.data, kMaxLinePiece, &ended);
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
