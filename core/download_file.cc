#include "core/download_file.h"

namespace qrfx {

bool OpenDownloadFile(DownloadStream& download, const DosPaths& paths, std::string_view name,
                      std::string_view as_written) {
  download.name.assign(name.substr(0, 255));
  download.file.Close();
  download.line_number = download.lines_ended = 0;
  return !name.empty() && download.file.Open(paths.Resolve(name, as_written));
}

void CloseDownloadFile(DownloadStream& download) { download.file.Close(); }

LineRead ReadInputLine(DownloadStream& download, InputLine& line) {
  bool ended = false;
  FileLines lines(download.file);
  long n = ReadTextLine(lines, line.data, kMaxLinePiece, &ended);
  if (n < 0) {
    line.size = 0;
    line.data[0] = '\0';
    return LineRead::kEnd;
  }
  line.size = static_cast<std::size_t>(n);
  download.line_number = download.lines_ended + 1;
  if (ended) ++download.lines_ended;
  return LineRead::kLine;
}

}  // namespace qrfx
