/*
 * Turns header names and setting texts into the fields of a DelimitedLayout: column ids, date
 * form, separator, decimal comma and symbol source. Names are compared without regard to case. The
 * setters that return bool leave the layout as it was when they return false, so a rejected value
 * does no partial change.
 */
#include "core/delimited_layout.h"

#include "core/output_form.h"
#include "core/price_record.h"
#include "core/value_parsers.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

struct NamedColumn {
  const char* name;
  std::int16_t id;
};

// Header names, without the angle brackets of MetaStock's ASCII names.
constexpr NamedColumn kHeaderNames[] = {
    {"Symbol", kSymbolColumn},
    {"Ticker", kSymbolColumn},
    {"From Symbol", kSymbolColumn},
    {"Date", kDateColumn},
    {"Date_YMD", kDateColumn},
    {"Date_MDY", kDateColumn},
    {"Date_DMY", kDateColumn},
    {"DTYYYYMMDD", kDateColumn},
    {"Day", kDateColumn},
    {"Time", kTimeColumn},
    {"Open", kOpenColumn},
    {"High", kHighColumn},
    {"Low", kLowColumn},
    {"Close", kCloseColumn},
    {"Last", kCloseColumn},
    {"Price", kCloseColumn},
    {"Amount", kCloseColumn},
    {"Quote", kCloseColumn},
    {"Volume", kVolumeColumn},
    {"Vol", kVolumeColumn},
    {"OpenInt", kOpenIntColumn},
    {"Open Interest", kOpenIntColumn},
    {"OI", kOpenIntColumn},
    {"Change", kChangeColumn},
    {"Period", kPeriodColumn},
    {"Per", kPeriodColumn},
    {"Type", kSkippedColumn},
    {"Currency", kSkippedColumn},
    {"Currency To", kSkippedColumn},
    {"Namespace", kSkippedColumn},
    {"From Namespace", kSkippedColumn},
    {"Skip", kSkippedColumn},
    {"Adj Close", kSkippedColumn},
};

// Both brackets must be present: <CLOSE> becomes CLOSE, while <CLOSE stays whole. The size test
// also keeps front and back off an empty text.
std::string_view WithoutBrackets(std::string_view name) {
  if (name.size() >= 2 && name.front() == '<' && name.back() == '>') return name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

// Quotes come off before brackets, so a quoted <CLOSE> is found too. An unknown name gives
// kColumnEnd, which differs from kSkippedColumn, the id of names that are known but skipped.
std::int16_t DelimitedColumnId(std::string_view name) {
  name = WithoutBrackets(TrimAndUnquote(name));
  for (const NamedColumn& c : kHeaderNames)
    if (EqualsIgnoreCase(name, c.name)) return c.id;
  return kColumnEnd;
}

InputDate DateFormOfHeaderName(std::string_view name) {
  name = WithoutBrackets(TrimAndUnquote(name));
  if (EqualsIgnoreCase(name, "Date_DMY")) return InputDate::kDayMonthYear;
  if (EqualsIgnoreCase(name, "Date_MDY")) return InputDate::kMonthDayYear;
  return InputDate::kAnyDate;
}

bool SetInputSeparator(DelimitedLayout& layout, std::string_view value) {
  // The names the output's Separator key takes; empty: found from the file.
  OutputForm form;
  if (!SetSeparator(form, value)) return false;
  // An empty value stores '\0' whatever the scratch form holds.
  layout.separator = value.empty() ? '\0' : form.separator;
  return true;
}

bool SetInputDateForm(DelimitedLayout& layout, std::string_view value) {
  struct Entry {
    const char* name;
    InputDate form;
  };
  // The order of the parts decides the form: DD.MM.YYYY and DD/MM/YYYY share one, as do two-digit
  // and four-digit years after MM/DD.
  static constexpr Entry kForms[] = {
      {"", InputDate::kAnyDate},
      {"ISO", InputDate::kIso},
      {"YYYY-MM-DD", InputDate::kIso},
      {"YYYYMMDD", InputDate::kCompact},
      {"MM/DD/YYYY", InputDate::kMonthDayYear},
      {"MM/DD/YY", InputDate::kMonthDayYear},
      {"DD.MM.YYYY", InputDate::kDayMonthYear},
      {"DD/MM/YYYY", InputDate::kDayMonthYear},
      {"YYYY/MM/DD", InputDate::kYearMonthDay},
  };
  for (const Entry& e : kForms) {
    if (EqualsIgnoreCase(value, e.name)) {
      layout.date = e.form;
      return true;
    }
  }
  return false;
}

bool SetDecimalComma(DelimitedLayout& layout, std::string_view value) {
  // The YES and NO words of the Header key.
  OutputForm form;
  if (!SetHeader(form, value)) return false;
  layout.decimal_comma = form.header;
  return true;
}

void SetInputSymbol(DelimitedLayout& layout, std::string_view value) {
  // Both fields are set on each call, so FILE clears an earlier column name and a column name
  // clears an earlier FILE.
  layout.symbol_from_file = EqualsIgnoreCase(value, "FILE");
  layout.symbol_column = layout.symbol_from_file ? std::string_view{} : value;
}

bool SetInputColumns(DelimitedLayout& layout, std::string_view value) {
  // Names are collected in a copy, so an unknown one halfway through the list leaves layout
  // untouched.
  DelimitedLayout read = layout;
  read.column_count = 0;
  read.columns.fill(kColumnEnd);
  value = TrimAndUnquote(value);
  // "Date,Close" fills two columns. "Date,,Close" fails at the empty name, but "Date,Close,"
  // passes, because nothing is left after the last comma. An empty value gives no columns and
  // succeeds. Names after the first kMaxFields are not looked at.
  while (!value.empty() && read.column_count < kMaxFields) {
    std::size_t comma = value.find(',');
    // Without a comma, npos makes substr take the whole rest, the last name.
    std::int16_t id = DelimitedColumnId(value.substr(0, comma));
    if (id == kColumnEnd) return false;
    read.columns[static_cast<std::size_t>(read.column_count++)] = id;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  layout = read;
  return true;
}

}  // namespace qrfx
