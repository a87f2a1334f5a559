#include "services/csv_prices.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/reader_context.h"
#include "core/value_parsers.h"
#include "core/volume.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

constexpr std::size_t kFields = kMaxFields;

// The fields of one line, as views into it (inside their quotes).
struct SplitLine {
  std::array<std::string_view, kFields> field;
  std::array<bool, kFields> quoted{};
  std::size_t count = 0;
  bool too_many = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text, char separator) {
  // A tab that separates fields is no blank.
  auto blank = [separator](char c) { return IsBlank(c) && c != separator; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits at the separator outside double quotes; a quoted field loses its
// quotes (a doubled quote inside stays doubled, see CopyText).
void Split(std::string_view line, char separator, SplitLine& out) {
  out.count = 0;
  out.too_many = false;
  std::size_t pos = 0;
  for (;;) {
    std::size_t begin = pos;
    while (begin < line.size() && IsBlank(line[begin]) && line[begin] != separator) ++begin;
    std::size_t end;
    bool quoted = begin < line.size() && line[begin] == '"';
    std::string_view value;
    if (quoted) {
      std::size_t close = begin + 1;
      for (;;) {
        close = line.find('"', close);
        if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '"') break;
        close += 2;  // a doubled quote
      }
      if (close == std::string_view::npos) close = line.size();
      value = line.substr(begin + 1, close - begin - 1);
      end = line.find(separator, close);
    } else {
      end = line.find(separator, begin);
      value = TrimBlanks(
          line.substr(begin, end == std::string_view::npos ? line.size() - begin : end - begin), separator);
    }
    if (out.count == kFields) {
      out.too_many = true;
      return;
    }
    out.field[out.count] = value;
    out.quoted[out.count] = quoted;
    ++out.count;
    if (end == std::string_view::npos) return;
    pos = end + 1;
  }
}

// The separator of a file whose keys name none: of tab, semicolon and
// comma, the one the line holds most often outside quotes (ties in that
// order, since a semicolon file may hold decimal commas).
char FindSeparator(std::string_view line) {
  std::size_t tabs = 0, semicolons = 0, commas = 0;
  bool in_quotes = false;
  for (char c : line) {
    if (c == '"') in_quotes = !in_quotes;
    if (in_quotes) continue;
    tabs += c == '\t';
    semicolons += c == ';';
    commas += c == ',';
  }
  if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
  if (semicolons > 0 && semicolons >= commas) return ';';
  return ',';
}

const char* ColumnName(std::int16_t id) {
  switch (id) {
    case kSymbolColumn:
      return "Symbol";
    case kDateColumn:
      return "Date";
    case kTimeColumn:
      return "Time";
    case kOpenColumn:
      return "Open";
    case kHighColumn:
      return "High";
    case kLowColumn:
      return "Low";
    case kCloseColumn:
      return "Close";
    case kVolumeColumn:
      return "Volume";
    case kOpenIntColumn:
      return "OpenInt";
    case kChangeColumn:
      return "Change";
    case kPeriodColumn:
      return "Period";
    default:
      return "Skip";
  }
}

// A whole number of digits; false for anything else or more than 4 digits.
bool Digits(std::string_view text, int& value) {
  if (text.empty() || text.size() > 4) return false;
  value = 0;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The three parts of a date separated by one character; false without two.
bool ThreeParts(std::string_view text, char mark, int& a, int& b, int& c, std::size_t& a_size,
                std::size_t& c_size) {
  std::size_t first = text.find(mark);
  if (first == std::string_view::npos) return false;
  std::size_t second = text.find(mark, first + 1);
  if (second == std::string_view::npos) return false;
  a_size = first;
  c_size = text.size() - second - 1;
  return Digits(text.substr(0, first), a) && Digits(text.substr(first + 1, second - first - 1), b) &&
         Digits(text.substr(second + 1), c);
}

struct DateAndTime {
  std::string_view date;
  std::string_view time;  ///< Empty when the text holds none.
};

// A date text cut before a time joined to it by a blank or "T".
DateAndTime SplitDateAndTime(std::string_view text) {
  const std::size_t cut = text.find_first_of(" T");
  if (cut == std::string_view::npos) return {text, {}};
  return {text.substr(0, cut), TrimBlanks(text.substr(cut + 1), '\0')};
}

// The price's sort key: the date with its century, then the time.
long long PriceKey(const PriceRecord& r) {
  std::string_view d = r.Date.view();
  long long month = (d[0] - '0') * 10 + (d[1] - '0');
  long long day = (d[3] - '0') * 10 + (d[4] - '0');
  return ((FullYear(r) * 100LL + month) * 100 + day) * 1000000LL + (r.Time < 0 ? 0 : r.Time);
}

// The lines of one file being read, and the notes made of them.
struct CsvReading {
  ReaderContext& ctx;
  const DelimitedLayout& layout;
  std::size_t notes = 0;  // made so far

  // A note of the line last read, saying where it is.
  void NoteLine(const std::string& what) {
    ctx.Note("\"" + std::string(layout.file_name.view()) + "\" line " +
             std::to_string(ctx.lines.line_number()) + ": " + what);
    ++notes;
  }
};

// The key prices of one security are ordered by; -1 for a date without its
// century, which cannot be ordered.
long long OrderKey(const PriceRecord& r) {
  if (r.Year == 0 || r.Date.size() != 8) return -1;
  return PriceKey(r);
}

std::string BackwardsNote(const DelimitedLayout& layout, long line, std::string_view symbol) {
  return "\"" + std::string(layout.file_name.view()) + "\" line " + std::to_string(line) + ": the date of " +
         std::string(symbol) + " goes back from the price before it; the price is kept";
}

// True when r is dated before the price before it of the same security.
bool GoesBack(const PriceRecord& before, const PriceRecord& r) {
  if (before.Symbol != r.Symbol.view()) return false;
  const long long key = OrderKey(r);
  const long long before_key = OrderKey(before);
  return key >= 0 && before_key >= 0 && key < before_key;
}

// Copies a field's text, a doubled quote of a quoted field made one.
template <std::size_t N>
void CopyText(BoundedText<N>& to, std::string_view text, bool quoted) {
  to.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    to.push_back(text[i]);
    if (quoted && text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
}

// The price of one value column; false (noted) when the text is no number.
bool TakeValue(CsvReading& reading, std::string_view text, std::int16_t column, double& value) {
  const bool decimal_comma = reading.layout.decimal_comma;
  if (ParseInputNumber(text, decimal_comma, value)) return true;
  std::string why = "\"" + std::string(text) + "\" is not a number in column " + ColumnName(column);
  if (!decimal_comma && text.find(',') != std::string_view::npos)
    why += " (a decimal comma is read with DecimalComma=YES)";
  reading.NoteLine(why + "; the line is skipped");
  return false;
}

// Fills the price record from one line's fields; false (noted) when the line holds no price.
bool FillPrice(CsvReading& reading, const SplitLine& line, PriceRecord& r) {
  const DelimitedLayout& layout = reading.layout;
  r.Symbol = layout.file_symbol.view();
  r.Date.clear();
  r.Year = 0;
  r.Open = r.High = r.Low = r.Close = r.Change = r.OpenInt = 0.0;
  r.Volume = 0;
  r.Time = -1;
  r.Held = 0;
  r.Period = '\0';
  bool has_close = false;
  for (std::size_t i = 0; i < line.count && i < static_cast<std::size_t>(layout.field_count); ++i) {
    const std::int16_t column = layout.field_column[i];
    const std::string_view text = line.field[i];
    double value = 0.0;
    switch (column) {
      case kSymbolColumn:
        CopyText(r.Symbol, text, line.quoted[i]);
        break;
      case kDateColumn: {
        // A date may carry its time ("2024-01-02 09:30:00", "2024-01-02T09:30").
        const DateAndTime parts = SplitDateAndTime(text);
        if (!ParseInputDate(parts.date, layout, r.Date, r.Year) ||
            (!parts.time.empty() && !ParseInputTime(parts.time, r.Time))) {
          reading.NoteLine("\"" + std::string(text) + "\" is not a date; the line is skipped");
          return false;
        }
        break;
      }
      case kTimeColumn:
        if (text.empty()) break;
        if (!ParseInputTime(text, r.Time)) {
          reading.NoteLine("\"" + std::string(text) + "\" is not a time; the line is skipped");
          return false;
        }
        break;
      case kPeriodColumn:
        if (!text.empty()) r.Period = ToUpperAscii(text[0]);
        break;
      case kOpenColumn:
      case kHighColumn:
      case kLowColumn:
      case kCloseColumn:
      case kVolumeColumn:
      case kOpenIntColumn:
      case kChangeColumn:
        // An empty value is one the file does not hold.
        if (text.empty()) break;
        if (!TakeValue(reading, text, column, value)) return false;
        // Prices from text pass through single precision, as every reader's do.
        if (column == kOpenColumn) r.Open = static_cast<float>(value), r.Held |= kHeldOpen;
        if (column == kHighColumn) r.High = static_cast<float>(value), r.Held |= kHeldHigh;
        if (column == kLowColumn) r.Low = static_cast<float>(value), r.Held |= kHeldLow;
        if (column == kCloseColumn) r.Close = static_cast<float>(value), has_close = true;
        if (column == kOpenIntColumn) r.OpenInt = static_cast<float>(value), r.Held |= kHeldOpenInt;
        if (column == kChangeColumn) r.Change = static_cast<float>(value), r.Held |= kHeldChange;
        if (column == kVolumeColumn) {
          if (!(std::fabs(value) < 9.2e18)) {
            reading.NoteLine("the volume \"" + std::string(text) + "\" is out of range; the line is skipped");
            return false;
          }
          r.Volume = DivideVolume(std::llround(value), VolumeDivisor(reading.ctx.params, kCsvVolumeDivisor));
          r.Held |= kHeldVolume;
        }
        break;
      default:
        break;
    }
  }
  if (r.Symbol.empty()) {
    reading.NoteLine("no symbol; the line is skipped");
    return false;
  }
  if (r.Date.empty()) {
    reading.NoteLine("no date; the line is skipped");
    return false;
  }
  if (!has_close) {
    reading.NoteLine("no close; the line is skipped");
    return false;
  }
  if (r.Period != 'D' && r.Period != 'W' && r.Period != 'M' && r.Period != 'I')
    r.Period = r.Time >= 0 ? 'I' : 'D';
  return true;
}

// What a file's first line says of its columns.
enum class HeaderResult { kHeader, kNoHeader, kUnknownNames };

// Reads the columns of a header line into the layout.
HeaderResult ReadHeader(std::string_view line, DelimitedLayout& layout) {
  SplitLine split;
  Split(line, layout.separator, split);
  bool known = false;
  bool looks_like_data = false;
  std::uint64_t seen = 0;
  layout.field_count = static_cast<std::int16_t>(split.count);
  for (std::size_t i = 0; i < split.count; ++i) {
    std::string_view name = split.field[i];
    std::int16_t id = DelimitedColumnId(name);
    if (!layout.symbol_column.empty() &&
        EqualsIgnoreCase(TrimAndUnquote(name), layout.symbol_column.view())) {
      id = kSymbolColumn;
    } else if (id == kSymbolColumn && !layout.symbol_column.empty()) {
      id = kSkippedColumn;
    }
    if (id > 0 && id < 64) {
      // The first of two columns of one name is read.
      const std::uint64_t bit = std::uint64_t{1} << id;
      if (seen & bit) id = kSkippedColumn;
      seen |= bit;
      known = true;
    }
    if (DateFormOfHeaderName(name) == InputDate::kDayMonthYear) layout.day_first = true;
    double number;
    DateText date;
    std::int16_t year;
    if (ParseInputNumber(name, false, number) || ParseInputDate(name, layout, date, year))
      looks_like_data = true;
    layout.field_column[i] = id == kColumnEnd ? std::int16_t{kSkippedColumn} : id;
  }
  if (known) return HeaderResult::kHeader;
  return looks_like_data ? HeaderResult::kNoHeader : HeaderResult::kUnknownNames;
}

// The columns of a file without a header: DnldFmt, else the run's columns.
void UseListedColumns(const RunParameters& p, DelimitedLayout& layout) {
  layout.field_count = 0;
  if (layout.column_count > 0) {
    layout.field_column = layout.columns;
    layout.field_count = layout.column_count;
    return;
  }
  for (std::int16_t id : p.OutputFmt) {
    if (id <= 0) break;
    const bool read = id == kSymbolColumn || id == kDateColumn || id == kTimeColumn || id == kOpenColumn ||
                      id == kHighColumn || id == kLowColumn || id == kCloseColumn || id == kVolumeColumn ||
                      id == kOpenIntColumn || id == kChangeColumn || id == kPeriodColumn;
    layout.field_column[static_cast<std::size_t>(layout.field_count++)] =
        read ? id : std::int16_t{kSkippedColumn};
  }
}

bool HasColumn(const DelimitedLayout& layout, std::int16_t id) {
  for (std::int16_t i = 0; i < layout.field_count; ++i)
    if (layout.field_column[static_cast<std::size_t>(i)] == id) return true;
  return false;
}

// The symbol a file's name gives: its last component without the extension.
std::string_view NameSymbol(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return path;
}

// What the head of a file gave.
enum class FileHead { kPrices, kNoPrices, kUnusable };

// Reads the head of the open file: its columns into the run's layout and
// its first price line into line; why says what makes it unusable.
FileHead ReadFileHead(LineSource& lines, const RunParameters& p, const InputFile& input,
                      DelimitedLayout& layout, InputLine& line, std::string& why) {
  layout.file_name = input.written;
  layout.file_symbol = NameSymbol(input.real);
  std::string amibroker_format;
  for (bool first = true;; first = false) {
    if (ReadInputLine(lines, line) == LineRead::kEnd) return FileHead::kNoPrices;  // nothing but commands
    // The byte-order mark a Windows program may begin UTF-8 text with.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (first && line.view().starts_with(kByteOrderMark)) {
      std::memmove(line.data, line.data + kByteOrderMark.size(), line.size - kByteOrderMark.size() + 1);
      line.size -= kByteOrderMark.size();
    }
    std::string_view text = TrimBlanks(line.view(), '\0');
    if (text.empty()) continue;
    if (text.front() != '$') break;
    // AmiBroker's import commands: the columns and the separator.
    if (StartsWithIgnoreCase(text, "$FORMAT")) amibroker_format = TrimBlanks(text.substr(7), '\0');
    if (StartsWithIgnoreCase(text, "$SEPARATOR") && layout.separator == '\0') {
      std::string_view mark = TrimBlanks(text.substr(10), '\0');
      layout.separator = mark == "\\t" || mark.empty() ? '\t' : mark.front();
    }
  }
  if (layout.separator == '\0') layout.separator = FindSeparator(line.view());
  HeaderResult header;
  if (!amibroker_format.empty()) {
    const char separator = layout.separator;
    layout.separator = ',';  // the $FORMAT line lists its names between commas
    header = ReadHeader(amibroker_format, layout);
    layout.separator = separator;
  } else {
    header = ReadHeader(line.view(), layout);
  }
  if (header == HeaderResult::kUnknownNames) {
    why =
        "the header names no column that is read (Symbol, Ticker, Date, Time, Open, High, Low, Close, "
        "Volume, OpenInt)";
    return FileHead::kUnusable;
  }
  if (header == HeaderResult::kNoHeader) UseListedColumns(p, layout);
  if (layout.symbol_from_file) {
    for (std::int16_t i = 0; i < layout.field_count; ++i)
      if (layout.field_column[static_cast<std::size_t>(i)] == kSymbolColumn)
        layout.field_column[static_cast<std::size_t>(i)] = kSkippedColumn;
  }
  for (std::int16_t needed : {kDateColumn, kCloseColumn}) {
    if (!HasColumn(layout, needed)) {
      why = std::string("no ") + ColumnName(needed) + " column" +
            (header == HeaderResult::kHeader ? " in the header" : " in DnldFmt or OutputFmt");
      return FileHead::kUnusable;
    }
  }
  // A header line is read past; a file without one begins with its first price.
  if (header == HeaderResult::kHeader && amibroker_format.empty()) {
    do {
      if (ReadInputLine(lines, line) == LineRead::kEnd) return FileHead::kNoPrices;
    } while (TrimBlanks(line.view(), layout.separator).empty());
  }
  return FileHead::kPrices;
}

}  // namespace

bool CsvHoldsTimes(InputFiles& files, const RunParameters& params) {
  std::vector<InputFile> inputs;
  static_cast<void>(files.List(inputs));
  bool times = false;
  for (const InputFile& input : inputs) {
    LineSource* lines = files.Open(input);
    if (lines == nullptr) continue;
    DelimitedLayout layout = params.dnld_layout;
    InputLine line;
    std::string why;
    if (ReadFileHead(*lines, params, input, layout, line, why) == FileHead::kPrices) {
      SplitLine split;
      Split(line.view(), layout.separator, split);
      for (std::size_t i = 0; i < split.count && i < static_cast<std::size_t>(layout.field_count); ++i) {
        const std::int16_t column = layout.field_column[i];
        if (column == kTimeColumn && !split.field[i].empty()) times = true;
        if (column == kDateColumn && !SplitDateAndTime(split.field[i]).time.empty()) times = true;
      }
    }
    files.Close();
    if (times) break;
  }
  return times;
}

bool ParseInputNumber(std::string_view text, bool decimal_comma, double& value) {
  char buffer[64];
  if (text.empty() || text.size() >= sizeof buffer) return false;
  std::size_t n = 0;
  std::size_t i = 0;
  if (text[0] == '+') i = 1;  // from_chars takes "-" only
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',' && !decimal_comma) return false;
    if (c == '.' && decimal_comma) return false;
    buffer[n++] = c == ',' ? '.' : c;
  }
  // A number begins with a digit or a mark, after its sign.
  std::size_t first = n > 0 && buffer[0] == '-' ? 1 : 0;
  if (first >= n || !(IsAsciiDigit(buffer[first]) || buffer[first] == '.')) return false;
  auto [end, error] = std::from_chars(buffer, buffer + n, value);
  return error == std::errc{} && end == buffer + n && std::isfinite(value);
}

bool ParseInputTime(std::string_view text, std::int32_t& hhmmss) {
  int h = 0, m = 0, s = 0;
  std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    std::string_view rest = text.substr(colon + 1);
    std::size_t second = rest.find(':');
    if (!Digits(text.substr(0, colon), h) || colon > 2) return false;
    if (!Digits(rest.substr(0, second), m) || rest.substr(0, second).size() != 2) return false;
    if (second != std::string_view::npos &&
        (!Digits(rest.substr(second + 1), s) || rest.size() - second - 1 != 2))
      return false;
  } else if ((text.size() == 6 || text.size() == 4) && Digits(text.substr(0, 4), m)) {
    h = m / 100;
    m %= 100;
    if (text.size() == 6 && !Digits(text.substr(4), s)) return false;
  } else {
    return false;
  }
  if (h > 23 || m > 59 || s > 59) return false;
  hhmmss = h * 10000 + m * 100 + s;
  return true;
}

bool ParseInputDate(std::string_view text, const DelimitedLayout& layout, DateText& date,
                    std::int16_t& year) {
  int y = 0, m = 0, d = 0;
  bool two_digit_year = false;
  const InputDate form = layout.date;
  auto allowed = [form](InputDate shape) { return form == InputDate::kAnyDate || form == shape; };
  int a = 0, b = 0, c = 0;
  std::size_t a_size = 0, c_size = 0;
  if (text.size() == 8 && Digits(text.substr(0, 4), y) && Digits(text.substr(4, 2), m) &&
      Digits(text.substr(6, 2), d)) {
    if (!allowed(InputDate::kCompact)) return false;
  } else if (ThreeParts(text, '-', a, b, c, a_size, c_size) && a_size == 4) {
    if (!allowed(InputDate::kIso)) return false;
    y = a, m = b, d = c;
  } else if (ThreeParts(text, '.', a, b, c, a_size, c_size) && c_size == 4) {
    if (!allowed(InputDate::kDayMonthYear)) return false;
    d = a, m = b, y = c;
  } else if (ThreeParts(text, '/', a, b, c, a_size, c_size)) {
    if (a_size == 4) {
      if (!allowed(InputDate::kYearMonthDay)) return false;
      y = a, m = b, d = c;
    } else if (a_size <= 2 && (c_size == 4 || c_size == 2)) {
      const bool day_first =
          form == InputDate::kDayMonthYear || (form == InputDate::kAnyDate && layout.day_first);
      if (!day_first && !allowed(InputDate::kMonthDayYear)) return false;
      m = day_first ? b : a;
      d = day_first ? a : b;
      y = c;
      two_digit_year = c_size == 2;
    } else {
      return false;
    }
  } else {
    return false;
  }
  if (m < 1 || m > 12 || d < 1) return false;
  if (two_digit_year ? d > DaysInMonth(y + 2000, m) && d > DaysInMonth(y + 1900, m) : d > DaysInMonth(y, m))
    return false;
  if (!two_digit_year && y < 1) return false;
  char out[8] = {static_cast<char>('0' + m / 10),      static_cast<char>('0' + m % 10), '/',
                 static_cast<char>('0' + d / 10),      static_cast<char>('0' + d % 10), '/',
                 static_cast<char>('0' + y / 10 % 10), static_cast<char>('0' + y % 10)};
  date = std::string_view(out, sizeof out);
  year = two_digit_year ? 0 : static_cast<std::int16_t>(y);
  return true;
}

namespace {

// Reads the price lines of one file from line (already read) to its end,
// with the file's layout in ctx.params; each line stands on its own.
Status ReadCsvLines(ReaderContext& ctx, InputLine& line) {
  CsvReading reading{ctx, ctx.params.dnld_layout};
  const DelimitedLayout& layout = reading.layout;
  SplitLine split;
  PriceRecord r = ctx.price;
  bool first = true;
  do {
    if (TrimBlanks(line.view(), layout.separator).empty()) continue;
    Split(line.view(), layout.separator, split);
    const auto expected = static_cast<std::size_t>(layout.field_count);
    if (split.count != expected) {
      // Empty fields after the last column (a separator ending the line) are no fault.
      std::size_t used = split.count;
      while (used > expected && split.field[used - 1].empty()) --used;
      const std::string fields = split.too_many ? "more than 50 fields"
                                 : used == 1    ? "1 field"
                                                : std::to_string(used) + " fields";
      const std::string counted = "the line has " + fields + ", the columns " + std::to_string(expected);
      if (used > expected || split.too_many) {
        reading.NoteLine(counted + "; the line is skipped");
        continue;
      }
      if (used < expected) reading.NoteLine(counted + "; the missing values are taken as empty");
    }
    if (!FillPrice(reading, split, r)) continue;
    if (first && ctx.block_start != nullptr) {
      // A block on another core: checked once the price before it is known.
      *ctx.block_start = {.priced = true,
                          .first = r,
                          .notes = reading.notes,
                          .note = BackwardsNote(layout, ctx.lines.line_number(), r.Symbol.view())};
    } else if (GoesBack(ctx.price, r)) {
      ctx.Note(BackwardsNote(layout, ctx.lines.line_number(), r.Symbol.view()));
      ++reading.notes;
    }
    first = false;
    ctx.price = r;
    if (Status written = ctx.Emit(ctx.price); !written.ok()) return written;
  } while (ReadInputLine(ctx, line) == LineRead::kLine);
  return {};
}

}  // namespace

Status ReadCsvPrices(ReaderContext& ctx) {
  const RunParameters& p = ctx.params;
  InputFiles& files = *ctx.files;
  std::vector<InputFile> inputs;
  if (!files.List(inputs)) {
    ctx.Note("\"" + p.DnldData.written() + "\": no file matches");
    return ctx.output.ReportError(kFileError, p.DnldData.view());
  }
  // A file per security must not replace a file the run reads.
  for (const InputFile& input : inputs) files.Protect(input);
  RunParameters file_params = p;  // with the layout of the file being read
  for (const InputFile& input : inputs) {
    LineSource* lines = files.Open(input);
    if (lines == nullptr) {
      files.NoteOpenFailure(input);
      return ctx.output.ReportError(kFileError, input.reported);
    }
    file_params.dnld_layout = p.dnld_layout;
    InputLine line;
    std::string why;
    const FileHead head = ReadFileHead(*lines, p, input, file_params.dnld_layout, line, why);
    Status result;
    if (head == FileHead::kUnusable) {
      ctx.Note("\"" + input.written + "\": " + why);
      result = ctx.output.ReportError(kFileError, input.reported);
    } else if (head == FileHead::kPrices) {
      ReaderContext file{*lines, ctx.fields, ctx.price, ctx.output, file_params, ctx.clock, ctx.block_reader};
      result = ReadStatelessLayout(file, line, ReadCsvLines, CsvPriceGoesBack);
    }
    files.Close();
    if (!result.ok()) return result;
  }
  return {};
}

bool CsvPriceGoesBack(const PriceRecord& before, const PriceRecord& first) { return GoesBack(before, first); }

// The Help menu's topic on what the reader reads.
constexpr const char* kCsvHelpLines[] = {
    "CSV Format (delimited price files):",
    kUnderline,
    "",
    "Symbol,Date,Open,High,Low,Close,Volume",
    "IBM,2024-01-02,161.5000,163.2000,160.9000,162.8000,4512000",
    "IBM,2024-01-03,162.9000,164.0000,162.1000,163.4000,3987000",
    "",
    "Notes:",
    "    - DnldData names one file, a folder of files or a wildcard",
    "      such as QUOTES\\*.CSV; each file is read in name order.",
    "    - A header line names the columns: Symbol or Ticker, Date,",
    "      Time, Open, High, Low, Close, Volume, OpenInt, and the names",
    "      of every OutputStyle (<TICKER>, <DTYYYYMMDD>, AmiBroker's",
    "      $FORMAT line, Amount, From Symbol...). Other columns are",
    "      skipped. A file without a header is read in the order of",
    "      DnldFmt=<column names> (Skip for a column to pass over),",
    "      else of OutputFmt (InputFmt): the default line reads back.",
    "    - Without a Symbol column the file name is the symbol;",
    "      DnldSymbol=FILE takes it always, DnldSymbol=<name> takes",
    "      the header column of that name.",
    "    - The separator (comma, semicolon, tab) is found from the",
    "      first line; DnldSeparator={COMMA|SEMICOLON|TAB} sets it.",
    "    - Dates are read as YYYY-MM-DD, YYYYMMDD, MM/DD/YYYY, MM/DD/YY,",
    "      DD.MM.YYYY or YYYY/MM/DD; DnldDateFormat=<one of them>",
    "      accepts only that form. DecimalComma=YES reads 12,5.",
    "    - A time is read from a Time column or after the date",
    "      (2024-01-02 09:30:00). An empty value is one the file",
    "      does not hold.",
    "    - A line that cannot be read is noted with its line number",
    "      and skipped; the other lines are converted.",
    "    - Volumes are not divided unless VolumeDiv is given.",
    "",
};

const HelpText kCsvHelp = kCsvHelpLines;

}  // namespace qrfx
