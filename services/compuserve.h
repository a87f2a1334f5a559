#pragma once
// CompuServe quote tables, captures and downloads.

#include <cstdint>
#include <string_view>

#include "core/dates.h"
#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

struct ReaderContext;
struct InputLine;
struct FieldTable;

/// Reads the whole input and emits its prices; the reader's result, or -1
/// when the input holds no non-empty line.
Status ReadCompuServeFile(ReaderContext& ctx);
/// Volumes are kept as CompuServe gives them unless VolumeDiv is above 0.
inline constexpr std::int32_t kCompuServeVolumeDivisor = 1;

/// The five layouts the first non-empty line can announce.
enum class CompuServeLayout { kHistory, kQQuotes, kWinCim, kNavcis, kBasicQuotes };

/// The layout of a whole file, from HistFlg and its first non-empty line.
CompuServeLayout ChooseCompuServeLayout(std::int16_t hist_flg, std::string_view first_line);

/// The layout readers: each is given the first non-empty line, already read,
/// and reads on to the end of the input.
Status ReadCompuServeHistory(ReaderContext& ctx, InputLine& line);
Status ReadQQuotes(ReaderContext& ctx, InputLine& line);
/// The field table of a QQUOTES line: seven comma-separated fields.
void ConfigureQQuotes(FieldTable& t);
Status ReadWinCimQuotes(ReaderContext& ctx, InputLine& line);
Status ReadNavcisQuotes(ReaderContext& ctx, InputLine& line);
Status ReadBasicQuotes(ReaderContext& ctx, InputLine& line);

/// True when a quote line's Update text is a date rather than a time of day;
/// a trailing "*" (and anything after an inner "*") is cut off.
bool IsUpdateDate(DateText& update);

/// The Help menu's topic on what the reader reads.
extern const HelpText kCompuServeHelp;

}  // namespace qrfx
