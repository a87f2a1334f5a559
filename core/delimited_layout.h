#pragma once
// How a delimited price file is read (Service=CSV): what the Dnld keys set,
// completed for each file by its reader from the file's header and name.
// It lives in the run's parameters so that every block of a file read on
// several cores reads it the same way.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/bounded_text.h"
#include "core/field_splitter.h"

namespace qrfx {

/// A date form of delimited input: kAnyDate reads each date by its shape.
enum class InputDate : std::uint8_t {
  kAnyDate,
  kIso,           ///< YYYY-MM-DD
  kCompact,       ///< YYYYMMDD
  kMonthDayYear,  ///< MM/DD/YYYY or MM/DD/YY
  kDayMonthYear,  ///< DD.MM.YYYY (or DD/MM/YYYY)
  kYearMonthDay,  ///< YYYY/MM/DD
};

/// Column ids of delimited input beside the OutputColumn ones: a column that
/// is read past.
enum : std::int16_t { kSkippedColumn = -1 };

struct DelimitedLayout {
  // Set by the keys.
  char separator = '\0';                 ///< DnldSeparator; '\0': found from the first line
  InputDate date = InputDate::kAnyDate;  ///< DnldDateFormat
  bool decimal_comma = false;            ///< DecimalComma
  bool symbol_from_file = false;         ///< DnldSymbol=FILE
  BoundedText<31> symbol_column;         ///< DnldSymbol naming a header column
  /// DnldFmt: the columns of a file without a header; when empty, OutputFmt.
  std::array<std::int16_t, kMaxFields> columns{};
  std::int16_t column_count = 0;

  // Found for each file by the reader.
  /// The column id of each field of a line.
  std::array<std::int16_t, kMaxFields> field_column{};
  std::int16_t field_count = 0;
  /// Slashed dates hold the day first (AmiBroker's Date_DMY).
  bool day_first = false;
  /// The symbol of every line when no field holds it: the file's name.
  BoundedText<79> file_symbol;
  /// The file's name as written, for the notes.
  BoundedText<255> file_name;
};

/// The column a header name stands for, as qrfx's own styles and common
/// price files name them ("Ticker", "<DTYYYYMMDD>", "Amount", "Date_YMD",
/// "Skip"...), compared without regard to case; kColumnEnd when none.
std::int16_t DelimitedColumnId(std::string_view name);

/// The date form a header name implies (AmiBroker's Date_DMY); kAnyDate for others.
InputDate DateFormOfHeaderName(std::string_view name);

/// Reads the value of a Dnld key into layout; false when the value is not
/// one the key takes (the layout is then unchanged).
bool SetInputSeparator(DelimitedLayout& layout, std::string_view value);
bool SetInputDateForm(DelimitedLayout& layout, std::string_view value);
bool SetDecimalComma(DelimitedLayout& layout, std::string_view value);
void SetInputSymbol(DelimitedLayout& layout, std::string_view value);
/// DnldFmt: comma-separated column names; false (and no columns) when a
/// name is none DelimitedColumnId knows.
bool SetInputColumns(DelimitedLayout& layout, std::string_view value);

}  // namespace qrfx
