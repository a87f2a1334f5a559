#pragma once
// The run's downloaded file, opened through the run's DOS paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace qrfx {

struct Conversion;

struct DownloadStream {
  TextFileReader file;
  std::string name;  ///< The name last given to OpenDownloadFile.
};

/// Opens the downloaded file; 0, or -1 when the name is empty or it cannot be opened.
[[nodiscard]] std::int16_t OpenDownloadFile(Conversion& conv, std::string_view name,
                                            std::string_view as_written = {});
void CloseDownloadFile(Conversion& conv);

}  // namespace qrfx
