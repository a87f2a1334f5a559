#pragma once
// Prodigy current-quote and closing-quote downloads.

#include <cstdint>

#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

struct ReaderContext;
struct FieldTable;
struct InputLine;

/// Reads the whole input and emits its prices; the reader's result.
Status ReadProdigyFile(ReaderContext& ctx);
/// Current-quote volumes are shown in hundreds unless VolumeDiv is above 0.
inline constexpr std::int32_t kProdigyVolumeDivisor = 100;

/// The two layouts, each given the first non-empty line already read.
Status ReadProdigyCurrentQuotes(ReaderContext& ctx, InputLine& line);
Status ReadProdigyClosingQuotes(ReaderContext& ctx, InputLine& line);

/// The field table of a current-quote line: nine comma-separated fields.
void ConfigureProdigyCurrentQuotes(FieldTable& t);

/// The Help menu's topic on what the reader reads.
extern const HelpText kProdigyHelp;

}  // namespace qrfx
