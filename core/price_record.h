#pragma once
// The price being assembled, and the output line it becomes.

#include <cstdint>
#include <string_view>

#include "core/bounded_text.h"
#include "core/dates.h"

namespace qrfx {

struct Conversion;

/// The values beside Symbol, Date and Close that an input may lack. Each
/// reader states in PriceRecord::Held what its input (its layout, or the
/// issue) holds; a form that writes missing values empty leaves out the
/// rest. A time is held where Time is one.
enum HeldValue : std::uint8_t {
  kHeldOpen = 1 << 0,
  kHeldHigh = 1 << 1,
  kHeldLow = 1 << 2,
  kHeldVolume = 1 << 3,
  kHeldOpenInt = 1 << 4,
  kHeldChange = 1 << 5,
};
/// High, low and volume: what most quote lines give beside the close.
constexpr std::uint8_t kHeldQuote = kHeldHigh | kHeldLow | kHeldVolume;

struct PriceRecord {
  BoundedText<79> Symbol;
  DateText Date;
  double Open = 0.0;
  double Close = 0.0;
  double Change = 0.0;
  double High = 0.0;
  double Low = 0.0;
  std::int64_t Volume = 0;
  /// The bar's time of day as hhmmss (intraday data); -1 when the price has none.
  std::int32_t Time = -1;
  /// Open interest (futures and options); 0 when the input has none.
  double OpenInt = 0.0;
  /// The year of Date with its century where the reader knows it (the
  /// databases store it); 0 when only the two digits of Date are known.
  std::int16_t Year = 0;
  /// The HeldValue bits of the values the input holds; 0, the close alone.
  std::uint8_t Held = 0;
  /// The period of the stored series: D daily, W weekly, M monthly, I intraday.
  char Period = 'D';
};

enum OutputColumn : std::int16_t {
  kColumnEnd = 0,
  kSymbolColumn = 1,
  kDateColumn = 2,
  kTypeColumn = 3,
  kOpenColumn = 4,
  kCloseColumn = 5,
  kChangeColumn = 6,
  kHighColumn = 7,
  kLowColumn = 8,
  kVolumeColumn = 9,
  kTimeColumn = 10,
  kOpenIntColumn = 11,
  kPeriodColumn = 12,     ///< W or M as Frequency selects, else the price's Period
  kCurrencyColumn = 13,   ///< the Currency parameter
  kNamespaceColumn = 14,  ///< the Namespace parameter
};

constexpr int kMaxOutputColumns = 9;

/// Symbol empty, date "00/00/00", prices 0.0, volume 0, nothing held
/// beside the close, period D.
void ResetPriceRecord(PriceRecord& r);
/// The same for the run's record.
void ResetPriceRecord(Conversion& conv);

/// Writes record as one line when it is complete (its symbol upper-cased in
/// place); 0, or non-zero once the output file has been lost to a write failure.
std::int16_t EmitPriceRecord(Conversion& conv, PriceRecord& record);

/// Room for the longest line FormatOutputLine builds, with its line end:
/// nine items of at most 400 characters and their commas.
constexpr std::size_t kMaxOutputLine = kMaxOutputColumns * 402 + 2;

/// Writes the record's line in the run's column order, without its line end,
/// into out (at least kMaxOutputLine bytes); returns the length written.
std::size_t FormatOutputLine(const Conversion& conv, const PriceRecord& record, char* out);

/// The year of the record's date with its century: the reader's full year
/// when it knows one that matches the date, else 20yy for yy up to 50 and
/// 19yy above.
int FullYear(const PriceRecord& record);

/// Writes value as printf "%.4f" does (no locale) at out, which has room for
/// 400 characters; returns the end of the text.
char* AppendFixed4(char* out, double value);

/// The value that AppendFixed4's text stands for: value rounded to four
/// decimals as "%.4f" rounds it.
double RoundedToFixed4(double value);

}  // namespace qrfx
