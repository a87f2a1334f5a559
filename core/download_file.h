#pragma once
// The run's downloaded file, opened through the run's DOS paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_reader.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace qrfx {

struct DownloadStream {
  TextFileReader file;
  std::string name;  ///< The name last given to OpenDownloadFile.
  /// The number of the line the last piece read belongs to, from 1.
  long line_number = 0;
  /// Line ends read so far.
  long lines_ended = 0;
};

/// Opens the downloaded file, a DOS path found through paths; false when the
/// name is empty or it cannot be opened.
[[nodiscard]] bool OpenDownloadFile(DownloadStream& download, const DosPaths& paths, std::string_view name,
                                    std::string_view as_written = {});
void CloseDownloadFile(DownloadStream& download);

/// Reads the next line piece of the run's download into line, counting its
/// lines. For a reader that takes the whole run; a ReaderContext reads its
/// LineSource instead.
[[nodiscard]] LineRead ReadInputLine(DownloadStream& download, InputLine& line);

}  // namespace qrfx
