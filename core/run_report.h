#pragma once
// Everything a run tells its user: banner, progress, framed errors, the
// completion box and the status file.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bounded_text.h"

namespace qrfx {

struct Conversion;

enum ReportKind : std::int16_t { kParameterError = 1, kFileError = 2 };

struct ReportState {
  std::int16_t StatusCode = 0;
  BoundedText<79> StatusMessage;
  BoundedText<79> LastShownSymbol;
};

/// Reports an error: kind 1, or kind 2 with line <= 0, is fatal for the run
/// (framed message, files closed, this run's output deleted, status set) and
/// returns the kind; kind 2 with a line number only shows "Error in File".
std::int16_t ReportError(Conversion& conv, std::int16_t kind, std::string_view name, std::int16_t line);
std::int16_t PrintBanner(Conversion& conv);
/// Mode 1 announces the service, 0 reports a new symbol, -1 does nothing.
std::int16_t ShowProgress(Conversion& conv, std::int16_t mode);
/// The "Processing: <symbol>" line of mode 0 for a given symbol: shown when
/// output goes to a file and the symbol differs from the last one shown.
void ShowSymbolProgress(Conversion& conv, std::string_view symbol);
/// Tells that the output style writes a symbol under another name.
void ShowRenamedSymbol(Conversion& conv, std::string_view symbol, std::string_view written_as);
/// Status file and completion box.
std::int16_t FinishRun(Conversion& conv);
std::int16_t PrintBoxedMessage(Conversion& conv, std::string_view text);
std::int16_t FormatBoxLine(Conversion& conv, int left_margin, int inner_margin, int width, char left,
                           char right, const char* text, char fill, bool centre);

/// Reports the output file, already closed after a failed write, as lost:
/// "Can't Process File:" with its name, the partial file deleted, status 2.
void ReportLostOutput(Conversion& conv);

/// Writes "%d %s" of StatusCode and StatusMessage into the status file, if one is named.
void WriteStatusFile(Conversion& conv);

}  // namespace qrfx
