#pragma once
// The run's downloaded file, opened through the run's DOS paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/block_reading.h"
#include "core/line_reader.h"
#include "platform/text_file.h"

namespace qrfx {

struct Conversion;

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

/// Reads the next line piece of the run's download into line, counting its
/// lines; 0, or -1 at the end of the stream. For a reader that takes the
/// whole run; a ReaderContext reads its LineSource instead.
std::int16_t ReadInputLine(Conversion& conv, InputLine& line);

}  // namespace qrfx
