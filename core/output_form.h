#pragma once
// The shape of the price lines: date format, header, separator, quoting and
// line end, and the named styles that set all of them, and the columns, for
// the programs people import prices into. A form is plain data; the price
// line (core/price_record) and the run's output (core/run_files) read it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bounded_text.h"
#include "core/price_record.h"

namespace qrfx {

using ColumnList = std::array<std::int16_t, kMaxOutputColumns>;

enum class DateFormat : std::uint8_t {
  kMonthDayYear2,  ///< MM/DD/YY, the date text as the readers hold it
  kMonthDayYear4,  ///< MM/DD/YYYY
  kIso,            ///< YYYY-MM-DD
  kCompact,        ///< YYYYMMDD
  kDayMonthYear4,  ///< DD.MM.YYYY
  kYearSlash,      ///< YYYY/MM/DD
};

enum class TimeFormat : std::uint8_t {
  kColons,   ///< hh:mm:ss, empty when the price has no time
  kCompact,  ///< hhmmss, 000000 when the price has no time
};

/// What the header line calls the columns.
enum class HeaderNames : std::uint8_t {
  kColumns,    ///< the column names of OutputFmt: Symbol,Date,Close
  kGnuCash,    ///< GnuCash's price import: Date,Amount,From Namespace,From Symbol,Currency To
  kAmiBroker,  ///< a "$FORMAT Ticker,Date_YMD,..." command line and "$SEPARATOR"
  kMetaStock,  ///< <TICKER>,<PER>,<DATE>,...
};

/// How a symbol is made a valid name for the program that reads it.
enum class SymbolRule : std::uint8_t {
  kAsIs,
  kBeancount,  ///< a commodity name: [A-Z][A-Z0-9'._-]*[A-Z0-9], 2 to 24 characters
  kLedger,     ///< in double quotes unless it is letters only
};

enum class OutputSink : std::uint8_t { kText, kSqlite, kMetaStock };

struct OutputForm {
  DateFormat date = DateFormat::kMonthDayYear2;
  TimeFormat time = TimeFormat::kColons;
  bool header = false;
  HeaderNames names = HeaderNames::kColumns;
  char separator = ',';
  bool quote = true;  ///< Symbol, Date and Type in double quotes.
  /// A quote inside a quoted item is doubled, as CSV readers expect; the
  /// default line writes it as it stands.
  bool double_quotes = false;
  bool crlf = true;  ///< Lines end in CR LF, else in LF.
  SymbolRule symbols = SymbolRule::kAsIs;
  OutputSink sink = OutputSink::kText;
  bool per_security = false;  ///< One file per security, whatever OutputData names.
  /// Texts in UTF-8, symbols converted from code page 1252 as names are;
  /// else a symbol is written with the bytes its input holds.
  bool utf8 = false;
  std::string_view extension = ".csv";  ///< Of the per-security files in a folder.
  /// A value the input does not hold (PriceRecord::Held) is an empty item,
  /// not 0: the default line writes 0.0000 for it.
  bool blank_missing = false;
  /// The reading program keeps one price a day: of intraday bars, the day's last.
  bool one_price_a_day = false;
  /// A Time column joins the columns, after the date, when the run holds intraday prices.
  bool time_when_intraday = false;

  bool operator==(const OutputForm&) const = default;
};

/// Column ids the styles use that no column name selects: fixed words of
/// the journal formats.
enum : std::int16_t {
  kPriceWordColumn = 20,  ///< "price", of a beancount price directive
  kLedgerPColumn = 21,    ///< "P", of a ledger price line
};

struct NamedStyle {
  const char* name;
  OutputForm form;
  ColumnList columns;
  const char* namespace_name;  ///< Namespace the style sets; nullptr keeps it.
};

/// The style of this name (without regard to case), or nullptr.
const NamedStyle* FindOutputStyle(std::string_view name);

/// The names of every style, for the documentation and the tests.
std::array<std::string_view, 9> OutputStyleNames();

/// Puts the Time column after the Date column (at the end without one)
/// unless columns has it or holds nine columns already.
void AddTimeColumn(ColumnList& columns);

/// Reads the value of a form key into form; false when the value is not one
/// the key takes (the form is then unchanged). An empty value restores the
/// key's default.
bool SetDateFormat(OutputForm& form, std::string_view value);
bool SetHeader(OutputForm& form, std::string_view value);
bool SetSeparator(OutputForm& form, std::string_view value);
bool SetQuote(OutputForm& form, std::string_view value);
bool SetLineEnd(OutputForm& form, std::string_view value);

/// Writes the record's date in format at out (room for 24 characters);
/// returns the end. A date text not of the form mm/dd/yy is written as it is.
char* AppendDate(char* out, DateFormat format, const PriceRecord& record);

/// Writes an hhmmss time in format; returns the end.
char* AppendTime(char* out, TimeFormat format, std::int32_t hhmmss);

/// Room for the header lines FormatHeader writes.
constexpr std::size_t kMaxHeader = 512;

/// Writes the form's header for these columns, line ends included, at out
/// (kMaxHeader bytes); returns the length, 0 when the form has no header.
std::size_t FormatHeader(const OutputForm& form, const ColumnList& columns, char* out);

/// One security of a database listing; a date without a record is empty.
struct ListedSecurity {
  long index = 0;
  std::string_view file;
  std::string_view symbol;
  std::string_view name;
  char period = 'D';
  std::string_view fields;  ///< Its stored values, as letters.
  std::string_view named;   ///< The symbol as the run's naming rule named it; empty: by the rule alone.
  const PriceRecord* first = nullptr;  ///< Its Date and Year; nullptr when none.
  const PriceRecord* last = nullptr;
};

/// The listing's header in a form: the column names for a delimited form
/// with a header, else nothing.
std::string FormatListingHeader(const OutputForm& form);

/// One security of the listing in a form, with its line end ("\n"): a
/// delimited line, or for the journal styles the declaration of the
/// commodity (beancount's "commodity" directive, ledger's "commodity"
/// with a note), named as the style names prices.
std::string FormatListedSecurity(const OutputForm& form, const ListedSecurity& security);

/// Room for the longest symbol a rule writes: 79 characters of three bytes
/// each in UTF-8, quotes and a suffix that tells it from another's name.
constexpr std::size_t kMaxFormSymbol = 3 * 79 + 24;

/// Writes the code page 1252 symbol in UTF-8 at out (room for 3 bytes a
/// character); returns the end.
char* AppendUtf8Symbol(char* out, std::string_view symbol);

/// Writes the symbol as rule makes it valid at out (kMaxFormSymbol bytes),
/// in UTF-8; returns the end.
char* AppendFormSymbol(char* out, SymbolRule rule, std::string_view symbol);

/// The n-th distinct variant (n from 2) of a name that rule gave to another
/// symbol first: the name with "-n" after it, still valid under the rule
/// (beancount's name cut to leave room, ledger's inside its quotes).
std::string DistinctFormSymbol(SymbolRule rule, std::string_view name, int n);

/// True when rule writes symbol otherwise than as it stands, beyond the
/// quotes that ledger puts round a name.
bool SymbolChanges(SymbolRule rule, std::string_view symbol);

/// The file-name part that stands for a code page 1252 symbol in
/// per-security output, in UTF-8: ASCII letters, digits, ".", "_" and "-"
/// kept, as are the characters above ASCII that the code page defines
/// (other than its two blanks), any other character "_"; never beginning
/// with "."; never empty.
std::string SecurityFileName(std::string_view symbol);

/// The n-th distinct variant (n from 2) of a security's file name that
/// another symbol was given first: the name with "-n" after it.
std::string DistinctFileName(std::string_view name, int n);

}  // namespace qrfx
