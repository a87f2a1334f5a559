#pragma once
// Delimited price files (Service=CSV): comma, semicolon or tab separated
// lines of symbol, date, time and prices, the columns named by a header
// line (qrfx's own styles', MetaStock's ASCII names, AmiBroker's $FORMAT
// line) or by DnldFmt where a file has none. DnldData names one file, a
// folder of them or a wildcard.

#include <cstdint>
#include <string_view>

#include "core/dates.h"
#include "core/help_text.h"
#include "core/reader_context.h"

namespace qrfx {

/// Reads every file of ctx.files and emits its prices; the reader's result.
Status ReadCsvPrices(ReaderContext& ctx);
/// Volumes are kept as the file gives them unless VolumeDiv is above 0.
inline constexpr std::int32_t kCsvVolumeDivisor = 1;

/// True when the first price of one of the files has a time of day: the
/// run then writes a Time column where its form asks for one.
bool CsvHoldsTimes(InputFiles& files, const RunParameters& params);

/// True when first, a file's first price read in a block on another core,
/// is dated before the price before it of the same security, which the
/// reader checks for every later price itself.
bool CsvPriceGoesBack(const PriceRecord& before, const PriceRecord& first);

/// Reads a date of one of the forms the layout takes ("2024-01-31",
/// "20240131", "01/31/2024", "01/31/24", "31.01.2024", "2024/01/31") into
/// date (mm/dd/yy) and year (with its century; 0 for a two-digit year);
/// false when the text is no valid date of those forms.
bool ParseInputDate(std::string_view text, const DelimitedLayout& layout, DateText& date, std::int16_t& year);

/// Reads a time "hh:mm:ss", "hh:mm", "hhmmss" or "hhmm" as hhmmss; false when it is none.
bool ParseInputTime(std::string_view text, std::int32_t& hhmmss);

/// Reads a decimal number with an optional sign (the decimal mark a comma
/// when decimal_comma is set); false when the text is not one whole number.
bool ParseInputNumber(std::string_view text, bool decimal_comma, double& value);

/// The Help menu's topic on what the reader reads.
extern const HelpText kCsvHelp;

}  // namespace qrfx
