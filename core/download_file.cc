#include "core/download_file.h"

#include "core/conversion.h"

namespace qrfx {

bool OpenDownloadFile(Conversion& conv, std::string_view name, std::string_view as_written) {
  conv.download.name.assign(name.substr(0, 255));
  conv.download.file.Close();
  conv.download.line_number = conv.download.lines_ended = 0;
  return !name.empty() && conv.download.file.Open(conv.paths.Resolve(name, as_written));
}

void CloseDownloadFile(Conversion& conv) { conv.download.file.Close(); }

LineRead ReadInputLine(Conversion& conv, InputLine& line) {
  bool ended = false;
  FileLines lines(conv.download.file);
  long n = ReadTextLine(lines, line.data, kMaxLinePiece, &ended);
  if (n < 0) {
    line.size = 0;
    line.data[0] = '\0';
    return LineRead::kEnd;
  }
  line.size = static_cast<std::size_t>(n);
  conv.download.line_number = conv.download.lines_ended + 1;
  if (ended) ++conv.download.lines_ended;
  return LineRead::kLine;
}

Status ReadStatelessLayout(Conversion& conv, InputLine& first, RunLayoutReader read, LayoutSettler settle) {
  if (conv.block_reader != nullptr) return conv.block_reader->ReadRunInBlocks(conv, first, read, settle);
  if (settle == nullptr) return read(conv, first);
  const PriceRecord before = conv.price;
  Status result = read(conv, first);
  settle(before, conv);
  return result;
}

}  // namespace qrfx
