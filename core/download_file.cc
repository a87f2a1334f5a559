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
  // The download keeps the count from piece to piece; the line source counts one.
  FileLines lines(download.file);
  lines.StartCount(download.line_number, download.lines_ended);
  const LineRead read = ReadInputLine(lines, line);
  download.line_number = lines.line_number();
  download.lines_ended = lines.lines_ended();
  return read;
}

}  // namespace qrfx
