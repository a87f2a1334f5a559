/*
 * Turns dates, times, symbols, headers and listed securities into the text of an output form and
 * compares each result with the exact text expected. Most tests walk a table of cases and print
 * the input when one fails. The functions that write into a caller's buffer return a length and
 * not a string, so small helpers pair buffer and length into a string before the comparison.
 * Styles are looked up by name, and the form found is then copied and changed to see that header
 * and line follow it. No case touches a file or a conversion.
 */
#include "core/output_form.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace qrfx {
namespace {

// Only the date text and the stored year are filled in, the two values these cases vary.
// AppendDate returns the number of characters it wrote, and the string is built from that count,
// so nothing here relies on a terminating zero. The longest result expected is ten characters,
// well within the buffer.
std::string Date(DateFormat format, std::string_view text, std::int16_t year) {
  PriceRecord r;
  r.Date = text;
  r.Year = year;
  char out[24];
  return std::string(out, AppendDate(out, format, r));
}

// A stored year is compared with the two digits of the date before it is used. For 12/31/99 with
// 2099 the digits 99 agree, so 2099 is written although 99 alone would mean 1999. For 01/02/25
// with 1999 they differ, so the year is dropped and 25 alone gives 2025.
TEST(OutputForm, DateFormatsAndTheirCenturies) {
  using enum DateFormat;
  struct Case {
    DateFormat format;
    const char* date;
    std::int16_t year;
    const char* written;
  } cases[] = {
      {kMonthDayYear2, "03/26/96", 1996, "03/26/96"},
      {kMonthDayYear4, "03/26/96", 0, "03/26/1996"},
      {kIso, "03/26/96", 0, "1996-03-26"},
      {kCompact, "03/26/96", 0, "19960326"},
      {kDayMonthYear4, "03/26/96", 0, "26.03.1996"},
      {kYearSlash, "03/26/96", 0, "1996/03/26"},
      // Two digits alone: 00 to 50 are this century, 51 to 99 the last.
      {kIso, "01/02/50", 0, "2050-01-02"},
      {kIso, "01/02/51", 0, "1951-01-02"},
      {kIso, "01/02/00", 0, "2000-01-02"},
      // The stored year wins where it matches the date's digits.
      {kIso, "01/02/25", 1925, "1925-01-02"},
      {kIso, "01/02/26", 2026, "2026-01-02"},
      {kCompact, "12/31/99", 2099, "20991231"},
      // A year that does not belong to the date is not believed.
      {kIso, "01/02/25", 1999, "2025-01-02"},
      // A date text of another shape is written as it stands.
      {kIso, "3/26/96", 0, "3/26/96"},
      {kMonthDayYear4, "", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Date(c.format, c.date, c.year), c.written) << c.date << " " << c.year;
}

// Times are plain numbers read as hhmmss, so 93000 has lost its leading zero and must get it back,
// and 5 is five seconds after midnight. A time of -1 means none: the form with colons then writes
// nothing, while the compact one fills its six places with zeros.
TEST(OutputForm, Times) {
  struct Case {
    TimeFormat format;
    std::int32_t time;
    const char* written;
  } cases[] = {
      {TimeFormat::kColons, 93000, "09:30:00"}, {TimeFormat::kColons, -1, ""},
      {TimeFormat::kCompact, 162959, "162959"}, {TimeFormat::kCompact, -1, "000000"},
      {TimeFormat::kCompact, 5, "000005"},
  };
  for (const Case& c : cases) {
    char out[16];
    EXPECT_EQ(std::string(out, AppendTime(out, c.format, c.time)), c.written) << c.time;
  }
}

TEST(OutputForm, KeyValues) {
  using Setter = bool (*)(OutputForm&, std::string_view);
  // The setters share one signature, so a single table can drive them all.
  struct Case {
    Setter set;
    const char* value;
    bool taken;
  } cases[] = {
      {SetDateFormat, "yyyy-mm-dd", true},
      {SetDateFormat, "DD.MM.YYYY", true},
      {SetDateFormat, "", true},
      {SetDateFormat, "ISO", false},
      {SetDateFormat, "YY-MM-DD", false},
      {SetHeader, "yes", true},
      {SetHeader, "0", true},
      {SetHeader, "maybe", false},
      {SetSeparator, "tab", true},
      {SetSeparator, ";", true},
      {SetSeparator, "pipe", false},
      {SetQuote, "none", true},
      {SetQuote, "double", true},
      {SetQuote, "single", false},
      {SetLineEnd, "lf", true},
      {SetLineEnd, "CR", false},
  };
  for (const Case& c : cases) {
    OutputForm form;
    // Date and separator start away from the month-first date and the comma. A setter that fell
    // back to those on a refused value would then fail the comparison with the copy.
    form.date = DateFormat::kCompact;
    form.separator = '\t';
    const OutputForm before = form;
    EXPECT_EQ(c.set(form, c.value), c.taken) << c.value;
    // Only refused values are compared with the copy. An accepted one may change the form or, like
    // "tab" here, name what is already set.
    if (!c.taken) {
      EXPECT_TRUE(form == before) << "a refused value changes nothing: " << c.value;
    }
  }
  // One form now goes through the setters in turn, which shows that a later value replaces an
  // earlier one: the empty date format brings back the two-digit year after DD.MM.YYYY, and TAB
  // replaces the semicolon. The mixed spellings show that case does not matter.
  OutputForm form;
  ASSERT_TRUE(SetDateFormat(form, "DD.MM.YYYY"));
  EXPECT_EQ(form.date, DateFormat::kDayMonthYear4);
  ASSERT_TRUE(SetDateFormat(form, ""));
  EXPECT_EQ(form.date, DateFormat::kMonthDayYear2);
  ASSERT_TRUE(SetSeparator(form, "Semicolon"));
  EXPECT_EQ(form.separator, ';');
  ASSERT_TRUE(SetSeparator(form, "TAB"));
  EXPECT_EQ(form.separator, '\t');
  ASSERT_TRUE(SetQuote(form, "NONE"));
  EXPECT_FALSE(form.quote);
  ASSERT_TRUE(SetLineEnd(form, "LF"));
  EXPECT_FALSE(form.crlf);
  ASSERT_TRUE(SetHeader(form, "True"));
  EXPECT_TRUE(form.header);
}

// AppendFormSymbol gets no buffer size, so the caller must provide kMaxFormSymbol characters.
std::string Symbol(SymbolRule rule, std::string_view symbol) {
  char out[kMaxFormSymbol];
  return std::string(out, AppendFormSymbol(out, rule, symbol));
}

// A name needs a capital first, a letter or digit last, and 2 to 24 characters. "A." loses its
// dot, is then too short, and becomes "X-A"; "1COV" is long enough but starts with a digit, so it
// gets the same prefix. In the last cut case the 24th character is the dot, which cannot end a
// name, so 23 letters remain.
TEST(OutputForm, BeancountCommodityNames) {
  struct Case {
    const char* symbol;
    const char* name;
  } cases[] = {
      {"IBM", "IBM"},
      {"BRK.B", "BRK.B"},
      {"BRK/B", "BRK-B"},
      {"^DJI", "DJI"},
      {"T", "X-T"},
      {"1COV", "X-1COV"},
      {"A.", "X-A"},
      {"FUND'S", "FUND'S"},
      {"$$$", "UNKNOWN"},
      {"AB CD", "AB-CD"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {"ABCDEFGHIJKLMNOPQRSTUVW.YZ", "ABCDEFGHIJKLMNOPQRSTUVW"},
      {"CAF\xC9S", "CAF-S"},  // code page 1252: one character, one "-"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Symbol(SymbolRule::kBeancount, c.symbol), c.name) << c.symbol;
    // The expected answer is worked out from the table, so SymbolChanges has to agree with what
    // AppendFormSymbol really writes.
    EXPECT_EQ(SymbolChanges(SymbolRule::kBeancount, c.symbol), std::string_view(c.symbol) != c.name)
        << c.symbol;
  }
  // Whatever the symbol, the name is one beancount accepts.
  const std::regex commodity("[A-Z][A-Z0-9'._-]{0,22}[A-Z0-9]");
  // The fixed seed gives the same symbols in each run, so a failure can be repeated.
  std::mt19937 random(17);
  const std::string alphabet = "AZ09'._-/^ $\"\x80\xff";
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 1 to 30, so both the prefix for short names and the cut at 24 come into
    // play.
    std::string symbol(random() % 30 + 1, ' ');
    for (char& ch : symbol) ch = alphabet[random() % alphabet.size()];
    std::string name = Symbol(SymbolRule::kBeancount, symbol);
    EXPECT_TRUE(std::regex_match(name, commodity)) << symbol << " -> " << name;
  }
}

// A digit or a dot is enough to need quotes. Quotes and UTF-8 alone do not count as a change,
// because the symbol still reads the same; only an inner quote does, since it would end the quoted
// name early and is replaced by "_".
TEST(OutputForm, LedgerQuotesAllButLetters) {
  struct Case {
    const char* symbol;
    const char* written;
    bool changes;
  } cases[] = {
      {"IBM", "IBM", false},
      {"BRK.B", "\"BRK.B\"", false},
      {"A1", "\"A1\"", false},
      {"A\"B", "\"A_B\"", true},
      // Code page 1252 in UTF-8 inside the quotes.
      {"CAF\xC9", "\"CAF\u00c9\"", false},
      {"\x80X", "\"\u20acX\"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Symbol(SymbolRule::kLedger, c.symbol), c.written) << c.symbol;
    EXPECT_EQ(SymbolChanges(SymbolRule::kLedger, c.symbol), c.changes) << c.symbol;
  }
  EXPECT_EQ(Symbol(SymbolRule::kAsIs, "A\"B"), "A\"B");
}

// The bytes 8A and 9F lie where code page 1252 differs from Latin-1, so widening each byte to a
// character would give the wrong letters.
TEST(OutputForm, Utf8SymbolsAndDistinctNames) {
  char out[kMaxFormSymbol];
  EXPECT_EQ(std::string(out, AppendUtf8Symbol(out, "SOCI\xC9T\xC9 \x8A\x9F")),
            "SOCI\u00c9T\u00c9 \u0160\u0178");
  struct Case {
    SymbolRule rule;
    const char* name;
    int n;
    const char* distinct;
  } cases[] = {
      {SymbolRule::kBeancount, "BRK-B", 2, "BRK-B-2"},
      // Cut to leave room for the suffix within 24 characters, ending in a letter or digit.
      {SymbolRule::kBeancount, "ABCDEFGHIJKLMNOPQRSTUVWX", 2, "ABCDEFGHIJKLMNOPQRSTUV-2"},
      {SymbolRule::kBeancount, "ABCDEFGHIJKLMNOPQRSTU.WX", 12, "ABCDEFGHIJKLMNOPQRSTU-12"},
      {SymbolRule::kLedger, "\"A_B\"", 2, "\"A_B-2\""},
      {SymbolRule::kLedger, "AB", 3, "\"AB-3\""},
  };
  // The suffix counts towards the 24 characters: "-12" takes three and leaves 21 letters, "-2"
  // leaves 22. In a Ledger name it goes inside the quotes, and a bare name gains quotes because of
  // the digit.
  for (const Case& c : cases) EXPECT_EQ(DistinctFormSymbol(c.rule, c.name, c.n), c.distinct) << c.name;
  EXPECT_EQ(DistinctFileName("BRK_B", 2), "BRK_B-2");
}

// Separators become "_", and so does a leading dot, which keeps ".." from naming the parent
// folder. In "../X" the first dot and the slash are replaced while the second dot stays. An empty
// symbol still gets a name. The literal with A, B and C is split because B and C would otherwise
// be read as further hex digits.
TEST(OutputForm, SecurityFileNamesStayInTheirFolder) {
  struct Case {
    const char* symbol;
    const char* name;
  } cases[] = {
      {"IBM", "IBM"},
      {"BRK.B", "BRK.B"},
      {"BRK/B", "BRK_B"},
      {"..", "_."},
      {"../X", "_._X"},
      {"A\\B", "A_B"},
      {"", "_"},
      {".profile", "_profile"},
      // Code page 1252 in UTF-8; its blanks and the bytes it leaves undefined are no part of a name.
      {"CAF\xC9", "CAF\u00c9"},
      {"A\xA0"
       "B\xAD"
       "C",
       "A_B_C"},
      {"A\x81", "A_"},
  };
  for (const Case& c : cases) EXPECT_EQ(SecurityFileName(c.symbol), c.name) << c.symbol;
}

std::string Header(const char* style_name) {
  const NamedStyle* style = FindOutputStyle(style_name);
  // An ASSERT returns without a value, which a function returning a string cannot do, so the null
  // case is left by hand below.
  EXPECT_NE(style, nullptr) << style_name;
  if (style == nullptr) return {};
  char out[kMaxHeader];
  return std::string(out, FormatHeader(style->form, style->columns, out));
}

TEST(OutputForm, StylesAndTheirHeaders) {
  EXPECT_EQ(Header("csv"), "Symbol,Date,Open,High,Low,Close,Volume\n");
  EXPECT_EQ(Header("GnuCash"), "Date,Amount,From Namespace,From Symbol,Currency To\n");
  EXPECT_EQ(Header("PORTFOLIO"), "Date;Close\n");
  EXPECT_EQ(Header("BEANCOUNT"), "");
  EXPECT_EQ(Header("LEDGER"), "");
  EXPECT_EQ(Header("AMIBROKER"),
            "$FORMAT Ticker,Date_YMD,Time,Open,High,Low,Close,Volume\r\n$SEPARATOR ,\r\n$AUTOADD 1\r\n");
  EXPECT_EQ(Header("METASTOCK-ASCII"), "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\r\n");
  EXPECT_EQ(FindOutputStyle("EXCEL"), nullptr);
  for (std::string_view name : OutputStyleNames()) EXPECT_NE(FindOutputStyle(name), nullptr) << name;

  // The header follows the form: AmiBroker's date name and separator, a tab.
  OutputForm form = FindOutputStyle("AMIBROKER")->form;
  // The date column's name follows the date format, Change is written as Skip, and the separator
  // line spells the tab as a backslash and a "t".
  form.date = DateFormat::kDayMonthYear4;
  form.separator = '\t';
  ColumnList columns{kSymbolColumn, kDateColumn, kChangeColumn};
  char out[kMaxHeader];
  EXPECT_EQ(std::string(out, FormatHeader(form, columns, out)),
            "$FORMAT Ticker,Date_DMY,Skip\r\n$SEPARATOR \\t\r\n$AUTOADD 1\r\n");
  OutputForm plain;
  plain.header = true;
  plain.separator = '\t';
  EXPECT_EQ(std::string(out, FormatHeader(plain, columns, out)), "Symbol\tDate\tChange\r\n");
  plain.header = false;
  EXPECT_EQ(FormatHeader(plain, columns, out), 0u);
  // A journal's header is a comment, so that the file still reads.
  OutputForm journal = FindOutputStyle("BEANCOUNT")->form;
  journal.header = true;
  EXPECT_EQ(std::string(out, FormatHeader(journal, FindOutputStyle("BEANCOUNT")->columns, out)),
            "; Date price Symbol Close Currency\n");
}

// With NONE, the symbol and the name are still quoted because they contain quotes, while the other
// texts go bare. Empty items at the end keep their separators, so both lines have the same number
// of items.
TEST(OutputForm, ListedTextsDoubleTheirQuotes) {
  const ListedSecurity security{7, "F7.DAT", "AB\"C", "ACME \"NEW\"", 'I', "DTOHLCV", {}, nullptr, nullptr};
  struct Case {
    const char* quote;
    char separator;
    const char* line;
  } cases[] = {
      {"DOUBLE", ',', "7,\"F7.DAT\",\"AB\"\"C\",\"ACME \"\"NEW\"\"\",\"I\",\"DTOHLCV\",,\n"},
      {"NONE", ';', "7;F7.DAT;\"AB\"\"C\";\"ACME \"\"NEW\"\"\";I;DTOHLCV;;\n"},
  };
  for (const Case& c : cases) {
    OutputForm form = FindOutputStyle("CSV")->form;
    ASSERT_TRUE(SetQuote(form, c.quote));
    form.separator = c.separator;
    EXPECT_EQ(FormatListedSecurity(form, security), c.line) << c.quote;
  }
}

// The time goes right after the date, or last where there is no date. A list that already has a
// time column, or is full, must come back unchanged.
TEST(OutputForm, TimeColumnJoinsAfterTheDate) {
  struct Case {
    ColumnList columns;
    ColumnList with_time;
  } cases[] = {
      {{kSymbolColumn, kDateColumn, kCloseColumn}, {kSymbolColumn, kDateColumn, kTimeColumn, kCloseColumn}},
      {{kSymbolColumn, kCloseColumn}, {kSymbolColumn, kCloseColumn, kTimeColumn}},
      {{kDateColumn, kTimeColumn, kCloseColumn}, {kDateColumn, kTimeColumn, kCloseColumn}},
      {{}, {kTimeColumn}},
      // Nine columns leave no room.
      {{5, 5, 5, 5, 5, 5, 5, 2, 5}, {5, 5, 5, 5, 5, 5, 5, 2, 5}},
  };
  for (const Case& c : cases) {
    ColumnList columns = c.columns;
    AddTimeColumn(columns);
    EXPECT_EQ(columns, c.with_time) << c.columns[0];
  }
}

}  // namespace
}  // namespace qrfx
