#pragma once
// What the run report keeps of one run: the status it ends with, the last
// symbol shown, and the notes.

#include <cstdint>
#include <string>
#include <vector>

#include "core/bounded_text.h"

namespace qrfx {

struct ReportState {
  std::int16_t StatusCode = 0;
  BoundedText<79> StatusMessage;
  BoundedText<79> LastShownSymbol;
  /// The number of the MetaStock error the status reports, which is the
  /// program's exit status; 0 when the status is of another kind.
  std::int16_t error_number = 0;
  /// Diagnostics of the current run that leave the report itself as it is
  /// (unknown keys, file errors with the system's reason...), oldest first.
  std::vector<std::string> notes;
  /// The status file was found to be one this program may replace, and the
  /// previous one removed.
  bool status_claimed = false;
  /// A note with the system's reason was made for the file error being reported.
  bool file_error_noted = false;
};

}  // namespace qrfx
