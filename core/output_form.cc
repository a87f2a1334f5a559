/*
 * Holds the table of named output styles and writes the parts of an output whose look depends on
 * the form: header, dates, times, symbols, file names and the listing of securities. A style gives
 * a complete OutputForm with its columns, and the Set functions then change single settings of a
 * form from text values, returning false and leaving it as it was for a value they do not know.
 * The Append and Put functions write at out, without a terminating zero, and return the new end,
 * so that calls chain; the caller provides the room.
 */
#include "core/output_form.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "platform/code_page.h"

namespace qrfx {
namespace {

using enum DateFormat;

// Every style writes UTF-8, the programs that read them take nothing else,
// and writes a value its input does not hold as an empty item.
constexpr OutputForm kCsvForm{.date = kIso,
                              .header = true,
                              .quote = false,
                              .crlf = false,
                              .utf8 = true,
                              .blank_missing = true,
                              .time_when_intraday = true};
// Price lists and journals keep one price a day.
constexpr OutputForm kGnuCashForm{.date = kIso,
                                  .header = true,
                                  .names = HeaderNames::kGnuCash,
                                  .quote = false,
                                  .crlf = false,
                                  .utf8 = true,
                                  .blank_missing = true,
                                  .one_price_a_day = true};
// The style's columns are only date and close, so nothing in a line tells the security;
// per_security goes with that.
constexpr OutputForm kPortfolioForm{.date = kIso,
                                    .header = true,
                                    .separator = ';',
                                    .quote = false,
                                    .crlf = false,
                                    .per_security = true,
                                    .utf8 = true,
                                    .blank_missing = true,
                                    .one_price_a_day = true};
// With a space as separator, the style's columns line up as a price directive: date, the word
// price, commodity, amount, currency.
constexpr OutputForm kBeancountForm{.date = kIso,
                                    .separator = ' ',
                                    .quote = false,
                                    .crlf = false,
                                    .symbols = SymbolRule::kBeancount,
                                    .utf8 = true,
                                    .extension = ".beancount",
                                    .blank_missing = true,
                                    .one_price_a_day = true};
// The same idea as for Beancount, but the line begins with P and the date is written with slashes.
constexpr OutputForm kLedgerForm{.date = kYearSlash,
                                 .separator = ' ',
                                 .quote = false,
                                 .crlf = false,
                                 .symbols = SymbolRule::kLedger,
                                 .utf8 = true,
                                 .extension = ".ledger",
                                 .blank_missing = true,
                                 .one_price_a_day = true};
// The two charting programs run on Windows: their lines end in CR LF.
constexpr OutputForm kAmiBrokerForm{.date = kCompact,
                                    .time = TimeFormat::kCompact,
                                    .header = true,
                                    .names = HeaderNames::kAmiBroker,
                                    .quote = false,
                                    .utf8 = true,
                                    .extension = ".txt",
                                    .blank_missing = true};
constexpr OutputForm kMetaStockForm{.date = kCompact,
                                    .time = TimeFormat::kCompact,
                                    .header = true,
                                    .names = HeaderNames::kMetaStock,
                                    .quote = false,
                                    .utf8 = true,
                                    .extension = ".txt",
                                    .blank_missing = true};
constexpr OutputForm kSqliteForm{.date = kIso,
                                 .quote = false,
                                 .crlf = false,
                                 .sink = OutputSink::kSqlite,
                                 .utf8 = true,
                                 .blank_missing = true};

// A MetaStock data directory: every value the input holds, in the price
// files' own binary form.
constexpr OutputForm kMetaStockDirectoryForm{.sink = OutputSink::kMetaStock, .blank_missing = true};

// Each entry holds the name, the form, the columns and a last text that only GNUCASH sets. The
// unused rest of a column list is zero, which the loops over columns take as its end.
// OutputStyleNames lists the names in this order.
constexpr NamedStyle kStyles[] = {
    {"CSV",
     kCsvForm,
     {kSymbolColumn, kDateColumn, kOpenColumn, kHighColumn, kLowColumn, kCloseColumn, kVolumeColumn},
     nullptr},
    {"GNUCASH",
     kGnuCashForm,
     {kDateColumn, kCloseColumn, kNamespaceColumn, kSymbolColumn, kCurrencyColumn},
     "NYSE"},
    {"PORTFOLIO", kPortfolioForm, {kDateColumn, kCloseColumn}, nullptr},
    {"BEANCOUNT",
     kBeancountForm,
     {kDateColumn, kPriceWordColumn, kSymbolColumn, kCloseColumn, kCurrencyColumn},
     nullptr},
    {"LEDGER",
     kLedgerForm,
     {kLedgerPColumn, kDateColumn, kSymbolColumn, kCloseColumn, kCurrencyColumn},
     nullptr},
    {"AMIBROKER",
     kAmiBrokerForm,
     {kSymbolColumn, kDateColumn, kTimeColumn, kOpenColumn, kHighColumn, kLowColumn, kCloseColumn,
      kVolumeColumn},
     nullptr},
    {"METASTOCK-ASCII",
     kMetaStockForm,
     {kSymbolColumn, kPeriodColumn, kDateColumn, kTimeColumn, kOpenColumn, kHighColumn, kLowColumn,
      kCloseColumn, kVolumeColumn},
     nullptr},
    {"SQLITE",
     kSqliteForm,
     {kSymbolColumn, kDateColumn, kTimeColumn, kOpenColumn, kHighColumn, kLowColumn, kCloseColumn,
      kVolumeColumn, kOpenIntColumn},
     nullptr},
    {"METASTOCK",
     kMetaStockDirectoryForm,
     {kSymbolColumn, kDateColumn, kTimeColumn, kOpenColumn, kHighColumn, kLowColumn, kCloseColumn,
      kVolumeColumn, kOpenIntColumn},
     nullptr},
};

// What the header calls each column, in the order of HeaderNames; an empty
// name for a column the reading program has no name for.
struct ColumnNames {
  // The column id that HeaderName searches for.
  std::int16_t id;
  const char* names[4];
};
constexpr ColumnNames kColumnNames[] = {
    {kSymbolColumn, {"Symbol", "From Symbol", "Ticker", "<TICKER>"}},
    {kDateColumn, {"Date", "Date", "", "<DATE>"}},  // AmiBroker's name depends on the format
    {kTypeColumn, {"Type", "Type", "Skip", "<TYPE>"}},
    {kOpenColumn, {"Open", "Open", "Open", "<OPEN>"}},
    {kCloseColumn, {"Close", "Amount", "Close", "<CLOSE>"}},
    {kChangeColumn, {"Change", "Change", "Skip", "<CHANGE>"}},
    {kHighColumn, {"High", "High", "High", "<HIGH>"}},
    {kLowColumn, {"Low", "Low", "Low", "<LOW>"}},
    {kVolumeColumn, {"Volume", "Volume", "Volume", "<VOL>"}},
    {kTimeColumn, {"Time", "Time", "Time", "<TIME>"}},
    {kOpenIntColumn, {"OpenInt", "OpenInt", "OpenInt", "<OPENINT>"}},
    {kPeriodColumn, {"Period", "Period", "Skip", "<PER>"}},
    {kCurrencyColumn, {"Currency", "Currency To", "Skip", "<CURRENCY>"}},
    {kNamespaceColumn, {"Namespace", "From Namespace", "Skip", "<NAMESPACE>"}},
    {kPriceWordColumn, {"price", "price", "Skip", "<PRICE>"}},
    {kLedgerPColumn, {"P", "P", "Skip", "<P>"}},
};

// The name tells only the order of the parts, so ISO, compact and slashed year-first dates share
// Date_YMD.
const char* AmiBrokerDateName(DateFormat format) {
  switch (format) {
    case kMonthDayYear2:
    case kMonthDayYear4:
      return "Date_MDY";
    case kDayMonthYear4:
      return "Date_DMY";
    default:
      return "Date_YMD";
  }
}

// The AmiBroker date is answered before the table is searched, so its empty entry there is not
// reached. A column that is not in the table gets an empty name, which keeps the header's items in
// step with those of the lines.
const char* HeaderName(const OutputForm& form, std::int16_t column) {
  if (form.names == HeaderNames::kAmiBroker && column == kDateColumn) return AmiBrokerDateName(form.date);
  for (const ColumnNames& c : kColumnNames)
    if (c.id == column) return c.names[static_cast<int>(form.names)];
  return "";
}

// Copies the bytes without a terminating zero and returns the position after them.
char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* PutLineEnd(char* out, const OutputForm& form) {
  if (form.crlf) *out++ = '\r';
  *out++ = '\n';
  return out;
}

// Digits at the positions of "mm/dd/yy".
bool IsDateText(std::string_view d) {
  // Only the shape is checked, not the ranges: 99/99/99 passes too.
  if (d.size() != 8 || d[2] != '/' || d[5] != '/') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!IsAsciiDigit(d[i])) return false;
  return true;
}

// Pads with zeros and keeps the last four digits: 987 gives 0987. The value must not be negative.
char* PutFourDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 1000 % 10);
  out[1] = static_cast<char>('0' + value / 100 % 10);
  out[2] = static_cast<char>('0' + value / 10 % 10);
  out[3] = static_cast<char>('0' + value % 10);
  return out + 4;
}

// Digits and capital letters only; BeancountName relies on lower-case letters not counting.
bool IsAlnum(char c) { return IsAsciiDigit(c) || (c >= 'A' && c <= 'Z'); }

// Beancount's commodity rule, see SymbolRule::kBeancount. Returns the length.
std::size_t BeancountName(std::string_view symbol, char* out) {
  // Works on the first 80 characters at most. With the X- prefix up to 82 bytes can reach out
  // before the name is cut, so its buffer must hold more than the final 24.
  char mapped[80];
  std::size_t n = 0;
  for (char c : symbol.substr(0, sizeof mapped)) {
    // Each character that is not allowed becomes one hyphen: ABC/D gives ABC-D.
    bool allowed = IsAlnum(c) || c == '\'' || c == '.' || c == '_' || c == '-';
    mapped[n++] = allowed ? c : '-';
  }
  // Both ends are trimmed to a letter or digit, so ^ABC, mapped to -ABC, gives ABC. When nothing
  // is left, the name is UNKNOWN.
  std::size_t begin = 0, end = n;
  while (begin < end && !IsAlnum(mapped[begin])) ++begin;
  while (end > begin && !IsAlnum(mapped[end - 1])) --end;
  std::size_t length = 0;
  if (begin == end) {
    length = static_cast<std::size_t>(Put(out, "UNKNOWN") - out);
  } else {
    // A name must begin with a letter and hold two characters at least.
    if (!(mapped[begin] >= 'A' && mapped[begin] <= 'Z') || end - begin < 2) {
      // A single letter F gives X-F, and 0700.HK gives X-0700.HK.
      length = static_cast<std::size_t>(Put(out, "X-") - out);
    }
    std::memcpy(out + length, mapped + begin, end - begin);
    length += end - begin;
  }
  constexpr std::size_t kLongest = 24;
  // The cut can leave a hyphen or dot at the end, so the end is trimmed once more. That loop stops
  // at the first character at the latest, which is a capital letter in every case.
  if (length > kLongest) length = kLongest;
  while (!IsAlnum(out[length - 1])) --length;
  return length;
}

bool LettersOnly(std::string_view symbol) {
  // An empty symbol does not count as letters, so the Ledger rule writes it as a pair of quotes
  // instead of nothing.
  if (symbol.empty()) return false;
  for (char c : symbol)
    if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) return false;
  return true;
}

// A character a quoted ledger commodity cannot hold.
bool UnquotableInLedger(char c) { return c == '"' || static_cast<unsigned char>(c) < 32; }

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed; null when no style has the name.
const NamedStyle* FindOutputStyle(std::string_view name) {
  for (const NamedStyle& s : kStyles)
    if (EqualsIgnoreCase(name, s.name)) return &s;
  return nullptr;
}

std::array<std::string_view, 9> OutputStyleNames() {
  std::array<std::string_view, 9> names;
  // Ties the array's size to the table: a style added to kStyles stops the build until the 9 is
  // raised here and in the declaration.
  static_assert(std::size(kStyles) == names.size());
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kStyles[i].name;
  return names;
}

// Puts the time right after the date, or at the end of a list without a date: symbol, date, open
// becomes symbol, date, time, open. The list stays as it is when it is full or has a time column
// already.
void AddTimeColumn(ColumnList& columns) {
  auto end = std::find_if(columns.begin(), columns.end(), [](std::int16_t c) { return c <= 0; });
  if (end == columns.end() || std::find(columns.begin(), end, kTimeColumn) != end) return;
  auto date = std::find(columns.begin(), end, kDateColumn);
  auto at = date == end ? end : date + 1;
  // The ranges overlap, so the move runs from the back. One place past end is within the list,
  // because end is a free entry.
  std::move_backward(at, end, end + 1);
  *at = kTimeColumn;
}

bool SetDateFormat(OutputForm& form, std::string_view value) {
  struct Entry {
    const char* name;
    DateFormat format;
  };
  static constexpr Entry kFormats[] = {
      {"MM/DD/YY", kMonthDayYear2}, {"MM/DD/YYYY", kMonthDayYear4}, {"YYYY-MM-DD", kIso},
      {"YYYYMMDD", kCompact},       {"DD.MM.YYYY", kDayMonthYear4}, {"YYYY/MM/DD", kYearSlash},
  };
  // An empty value sets MM/DD/YY; it does not keep the format a style brought along.
  if (value.empty()) {
    form.date = kMonthDayYear2;
    return true;
  }
  for (const Entry& e : kFormats) {
    if (EqualsIgnoreCase(value, e.name)) {
      form.date = e.format;
      return true;
    }
  }
  return false;
}

bool SetHeader(OutputForm& form, std::string_view value) {
  for (const char* yes : {"YES", "Y", "TRUE", "ON", "1"}) {
    if (EqualsIgnoreCase(value, yes)) {
      form.header = true;
      return true;
    }
  }
  // The empty value stands among the words for no, so an empty setting turns a style's header off.
  for (const char* no : {"", "NO", "N", "FALSE", "OFF", "0"}) {
    if (EqualsIgnoreCase(value, no)) {
      form.header = false;
      return true;
    }
  }
  return false;
}

bool SetSeparator(OutputForm& form, std::string_view value) {
  struct Entry {
    const char* name;
    char separator;
  };
  // A tab can be given by name or as the two characters backslash and t. The empty value sets the
  // comma, whatever separator the form had.
  static constexpr Entry kSeparators[] = {
      {"", ','}, {"COMMA", ','}, {",", ','}, {"TAB", '\t'}, {"\\t", '\t'}, {"SEMICOLON", ';'}, {";", ';'},
  };
  for (const Entry& e : kSeparators) {
    if (EqualsIgnoreCase(value, e.name)) {
      form.separator = e.separator;
      return true;
    }
  }
  return false;
}

// An empty value means quoted items, with the doubling of inner quotes put back to OutputForm's
// default; DOUBLE and its like turn the doubling on.
bool SetQuote(OutputForm& form, std::string_view value) {
  if (value.empty()) {
    form.quote = true;
    form.double_quotes = OutputForm{}.double_quotes;
    return true;
  }
  for (const char* yes : {"DOUBLE", "YES", "ON", "1"}) {
    if (EqualsIgnoreCase(value, yes)) {
      form.quote = true;
      form.double_quotes = true;
      return true;
    }
  }
  // Only quote is cleared. PutListingText does not look at double_quotes when quote is off, so its
  // old value does no harm there.
  for (const char* no : {"NONE", "NO", "OFF", "0"}) {
    if (EqualsIgnoreCase(value, no)) {
      form.quote = false;
      return true;
    }
  }
  return false;
}

bool SetLineEnd(OutputForm& form, std::string_view value) {
  // An empty value sets CR LF, also for a style that ends its lines in LF.
  if (value.empty() || EqualsIgnoreCase(value, "CRLF")) {
    form.crlf = true;
  } else if (EqualsIgnoreCase(value, "LF")) {
    form.crlf = false;
  } else {
    return false;
  }
  return true;
}

// Rearranges the record's mm/dd/yy text. With a full year of 2024, 03/15/24 becomes 20240315 in
// the compact format and 15.03.2024 in the day-first one. A text of another shape, such as an
// empty one, is written unchanged in every format.
char* AppendDate(char* out, DateFormat format, const PriceRecord& record) {
  std::string_view d = record.Date.view();
  if (format == kMonthDayYear2 || !IsDateText(d)) return Put(out, d);
  const char month[2] = {d[0], d[1]};
  const char day[2] = {d[3], d[4]};
  // The four-digit year comes from the record through FullYear, not from the two digits of the
  // text.
  const int year = FullYear(record);
  auto two = [&out](const char(&digits)[2]) {
    *out++ = digits[0];
    *out++ = digits[1];
  };
  switch (format) {
    case kMonthDayYear4:
      two(month), *out++ = '/', two(day), *out++ = '/';
      return PutFourDigits(out, year);
    case kDayMonthYear4:
      two(day), *out++ = '.', two(month), *out++ = '.';
      return PutFourDigits(out, year);
    case kCompact:
      out = PutFourDigits(out, year);
      two(month), two(day);
      return out;
    default: {  // ISO and YYYY/MM/DD
      const char separator = format == kIso ? '-' : '/';
      out = PutFourDigits(out, year);
      *out++ = separator, two(month), *out++ = separator, two(day);
      return out;
    }
  }
}

char* AppendTime(char* out, TimeFormat format, std::int32_t hhmmss) {
  // A number outside 0 to 999999 counts as no time. The form with colons then writes nothing,
  // while the other writes midnight as 000000, so the item keeps its six digits.
  const bool none = hhmmss < 0 || hhmmss > 999999;
  if (none && format == TimeFormat::kColons) return out;
  if (none) hhmmss = 0;
  // 93000 splits into 9, 30 and 0 and is written as 09:30:00 or 093000.
  const int parts[3] = {hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && format == TimeFormat::kColons) *out++ = ':';
    *out++ = static_cast<char>('0' + parts[i] / 10);
    *out++ = static_cast<char>('0' + parts[i] % 10);
  }
  return out;
}

// The encoding is decided for the symbol as a whole. If it is not UTF-8, each byte from 0x80 up is
// read as code page 1252 and can grow to several bytes: 0xE9 becomes 0xC3 0xA9.
char* AppendUtf8Symbol(char* out, std::string_view symbol) {
  // A symbol from a delimited file may be UTF-8 already.
  if (IsUtf8Text(symbol)) return Put(out, symbol);
  for (char c : symbol) {
    if (static_cast<unsigned char>(c) < 0x80) {
      *out++ = c;
    } else {
      out = PutAsUtf8(CodePage::k1252, static_cast<unsigned char>(c), out);
    }
  }
  return out;
}

// Writes the symbol as the price lines name it; FormatListedSecurity uses it too, so that the
// listing and the prices agree. Under the Ledger rule ABC stays bare, while ABC.D is put in
// quotes.
char* AppendFormSymbol(char* out, SymbolRule rule, std::string_view symbol) {
  switch (rule) {
    case SymbolRule::kBeancount:
      // Of ASCII only: a character above it is no part of a commodity name.
      return out + BeancountName(symbol, out);
    case SymbolRule::kLedger:
      if (LettersOnly(symbol)) return Put(out, symbol);
      *out++ = '"';
      {
        // Marks where the text inside the quotes begins, so that the replacement below leaves the
        // opening quote alone.
        char* start = out;
        out = AppendUtf8Symbol(out, symbol);
        // What a quoted name cannot hold is ASCII, the same byte in both encodings.
        std::replace_if(start, out, UnquotableInLedger, '_');
      }
      *out++ = '"';
      return out;
    default:
      return AppendUtf8Symbol(out, symbol);
  }
}

// Expects a name already in the form's shape, as AppendFormSymbol writes it, and adds a hyphen and
// n to tell it from another symbol's equal name.
std::string DistinctFormSymbol(SymbolRule rule, std::string_view name, int n) {
  const std::string suffix = "-" + std::to_string(n);
  if (rule == SymbolRule::kBeancount) {
    // Within the 24 characters of a name, which ends in a letter or digit.
    constexpr std::size_t kLongest = 24;
    // The base is shortened to leave room for the suffix: a name of 24 characters keeps 22 before
    // -2. The inner min keeps the unsigned subtraction from wrapping.
    std::string base(name.substr(0, kLongest - std::min(kLongest, suffix.size())));
    while (!base.empty() && !IsAlnum(base.back())) base.pop_back();
    return base + suffix;
  }
  if (rule == SymbolRule::kLedger) {
    // A name with a "-" is quoted.
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
    // Quotes the name already had were taken off above, so that the suffix goes inside them: ABC
    // becomes "ABC-2", and so does "ABC".
    return "\"" + std::string(name) + suffix + "\"";
  }
  return std::string(name) + suffix;
}

// Tells whether the rule loses something of the symbol, so that two symbols could end up with one
// name. Ledger's quotes and a change of encoding do not count as a change.
bool SymbolChanges(SymbolRule rule, std::string_view symbol) {
  switch (rule) {
    case SymbolRule::kBeancount: {
      char name[kMaxFormSymbol];
      // Compares with the real mapping instead of repeating its rules, so the two cannot drift
      // apart.
      return std::string_view(name, BeancountName(symbol, name)) != symbol;
    }
    case SymbolRule::kLedger:
      for (char c : symbol)
        if (UnquotableInLedger(c)) return true;
      return false;
    default:
      return false;
  }
}

// Makes a file name in which separators and other special characters become underscores: ABC/D
// gives ABC_D. ABC:D gives the same name; DistinctFileName adds a number to tell such names apart.
std::string SecurityFileName(std::string_view symbol) {
  std::string name;
  for (char c : symbol) {
    const auto byte = static_cast<unsigned char>(c);
    // 0xA0 and 0xAD, the no-break space and the soft hyphen of the code page, cannot be seen in a
    // name, so they go on to the test below and become underscores.
    if (byte >= 0x80 && byte != 0xA0 && byte != 0xAD) {
      char text[kMaxUtf8Bytes];
      const char* end = PutAsUtf8(CodePage::k1252, byte, text);
      // "?" stands for a byte the code page does not define.
      name.append(text[0] == '?' ? "_" : std::string_view(text, static_cast<std::size_t>(end - text)));
      continue;
    }
    // A dot is kept only after another character, so no name begins with one: .A gives _A, and a
    // symbol of two dots gives an underscore and a dot.
    bool kept = IsAsciiDigit(c) || IsAsciiLetter(c) || c == '_' || c == '-' || (c == '.' && !name.empty());
    name.push_back(kept ? c : '_');
  }
  if (name.empty()) name = "_";
  return name;
}

std::string DistinctFileName(std::string_view name, int n) {
  return std::string(name) + "-" + std::to_string(n);
}

namespace {

// In the order in which FormatListedSecurity writes its items; the two have to change together.
constexpr const char* kListingColumns[] = {"Index",  "File",   "Ticker", "Name",
                                           "Period", "Fields", "First",  "Last"};

// A text item as the price line writes it (quoted, or bare unless it must
// be), a quote inside a quoted item doubled.
void PutListingText(std::string& out, const OutputForm& form, std::string_view text) {
  // Even when the form does not quote, an item that holds the separator, a quote or a line break
  // is quoted, as it would otherwise break up the line.
  const bool quote = form.quote || text.find_first_of(std::string{form.separator, '"', '\n', '\r'}) !=
                                       std::string_view::npos;
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // An item quoted only out of need has its inner quotes doubled in any case; in a form that
    // quotes, double_quotes decides.
    if (c == '"' && (form.double_quotes || !form.quote)) out += '"';
    out += c;
  }
  out += '"';
}

std::string ListedDate(const OutputForm& form, const PriceRecord* record) {
  // A security without a price has no record; its date is then an empty item, and the Beancount
  // branch puts its own date in place of it.
  if (record == nullptr) return {};
  char text[24];
  return std::string(text, AppendDate(text, form.date, *record));
}

}  // namespace

std::string FormatListingHeader(const OutputForm& form) {
  // The journal forms list securities as commodity directives, not as a table, so they get no
  // column names.
  if (!form.header || form.symbols != SymbolRule::kAsIs) return {};
  std::string out;
  for (const char* name : kListingColumns) {
    if (!out.empty()) out += form.separator;
    out += name;
  }
  return out + "\n";
}

std::string FormatListedSecurity(const OutputForm& form, const ListedSecurity& s) {
  // This buffer has to last as long as named, which may be a view of it.
  char symbol[kMaxFormSymbol];
  std::string_view named = s.named;
  // A name given with the security wins; otherwise the symbol is written by the form's rule.
  if (named.empty())
    named = std::string_view(
        symbol, static_cast<std::size_t>(AppendFormSymbol(symbol, form.symbols, s.symbol) - symbol));
  std::string out;
  std::string name(s.name);
  if (form.symbols == SymbolRule::kBeancount) {
    // Declared on the day of its first price, or at the earliest date a ledger has.
    OutputForm iso = form;
    iso.date = DateFormat::kIso;
    std::string date = ListedDate(iso, s.first);
    // The name goes between double quotes below, so double quotes within it become single ones.
    std::replace(name.begin(), name.end(), '"', '\'');
    out = (date.empty() ? "1900-01-01" : date) + " commodity " + std::string(named) + "\n";
    if (!name.empty()) out += "  name: \"" + name + "\"\n";
    return out;
  }
  if (form.symbols == SymbolRule::kLedger) {
    // The long name as a comment: hledger reads no "note" below a commodity.
    out = "commodity " + std::string(named);
    if (!name.empty()) out += "  ; " + name;
    return out + "\n";
  }
  auto separator = [&] { out += form.separator; };
  out += std::to_string(s.index);
  separator();
  PutListingText(out, form, s.file);
  separator();
  PutListingText(out, form, named);
  separator();
  PutListingText(out, form, name);
  separator();
  // The period is a single character, passed as a view of length one.
  PutListingText(out, form, std::string_view(&s.period, 1));
  separator();
  PutListingText(out, form, s.fields);
  separator();
  out += ListedDate(form, s.first);
  separator();
  out += ListedDate(form, s.last);
  return out + "\n";
}

// Returns the number of characters written, 0 when the form has no header. For the AMIBROKER style
// the first line is $FORMAT Ticker,Date_YMD,Time,Open,High,Low,Close,Volume, followed by the
// $SEPARATOR and $AUTOADD lines.
std::size_t FormatHeader(const OutputForm& form, const ColumnList& columns, char* out) {
  if (!form.header) return 0;
  char* p = out;
  const bool amibroker = form.names == HeaderNames::kAmiBroker;
  // AmiBroker reads commands at the head of the file: the columns, then the
  // separator. In a journal the header is a comment.
  if (amibroker) p = Put(p, "$FORMAT ");
  if (form.symbols != SymbolRule::kAsIs) p = Put(p, "; ");
  bool first = true;
  for (std::int16_t column : columns) {
    if (column <= 0) break;
    // The names after $FORMAT are separated by commas whatever separator the price lines use.
    if (!first) *p++ = amibroker ? ',' : form.separator;
    first = false;
    p = Put(p, HeaderName(form, column));
  }
  p = PutLineEnd(p, form);
  if (amibroker) {
    p = Put(p, "$SEPARATOR ");
    // A tab is spelled as backslash and t, since the command names the separator in readable text.
    p = form.separator == '\t' ? Put(p, "\\t") : Put(p, std::string_view(&form.separator, 1));
    p = PutLineEnd(p, form);
    // Has AmiBroker add the symbols its database does not have yet.
    p = Put(p, "$AUTOADD 1");
    p = PutLineEnd(p, form);
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace qrfx
