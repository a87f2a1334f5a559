/*
 * Sends price records through EmitPriceRecord and compares the exact line that comes out. The
 * fixture keeps one conversion and its record for a test: the test sets parameters and record,
 * calls Emit, and reads the line back from the test console. Parameters, emitted count and report
 * live in that conversion and carry over from one Emit to the next, so tables of cases reset the
 * parameters themselves. Separate tests compare the four-decimal number writer with snprintf and
 * check the line ends in a real file.
 */
#include "core/price_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/parameter_file.h"
#include "core/price_output.h"
#include "core/run_files.h"
#include "core/run_parameters.h"
#include "core/text_file_sink.h"
#include "test_support.h"

namespace qrfx {
namespace {

class OutputLineTest : public ::testing::Test {
 protected:
  // Must stay declared before r, which is bound to a member of it; members are initialized in the
  // order of declaration.
  test::TestConversion t;
  PriceRecord& r = t.conv.price;
  void SetUp() override { ResetPriceRecord(t.conv.price); }
  // The console is cleared first, so the result is the text of this call alone. A skipped record
  // is no error: the status is still ok and the text is empty.
  std::string Emit() {
    t.console.ClearText();
    EXPECT_TRUE(EmitPriceRecord(t.conv, t.conv.price).ok());
    return t.console.text();
  }
};

TEST_F(OutputLineTest, WorkedExamples) {
  r.Symbol = "ccbf";
  r.Close = 50.5;
  r.Date = "03/26/96";
  r.Volume = 58;
  EXPECT_EQ(Emit(), "\"CCBF\",50.5000,\"03/26/96\",\"PRC\",58\n");
  EXPECT_EQ(r.Symbol.view(), "CCBF");  // the record keeps the upper-cased symbol

  // The symbol set above stays in the record though no column shows it, because a record without
  // one is skipped.
  t.conv.params.OutputFmt = {kDateColumn, kOpenColumn, kHighColumn, kLowColumn, kCloseColumn, kVolumeColumn};
  r.Date = "04/13/93";
  r.Open = 34.5;
  r.High = 35.125;
  r.Low = 34.25;
  r.Close = 34.375;
  r.Volume = 3648;
  EXPECT_EQ(Emit(), "\"04/13/93\",34.5000,35.1250,34.2500,34.3750,3648\n");
  EXPECT_EQ(t.conv.emitted_count, 2);
}

// Each step spoils one value and leaves the others good, so the skip can only come from that
// value. A close of zero counts as missing, just as a negative one does, and skipped records do
// not add to the count.
TEST_F(OutputLineTest, IncompleteRecordsAreSkipped) {
  r.Symbol = "X";
  r.Date = "03/26/96";
  for (double close : {0.0, -1.0}) {
    r.Close = close;
    EXPECT_EQ(Emit(), "");
  }
  r.Close = 1.0;
  r.Symbol.clear();
  EXPECT_EQ(Emit(), "");
  r.Symbol = "X";
  r.Date.clear();
  EXPECT_EQ(Emit(), "");
  EXPECT_EQ(t.conv.emitted_count, 0);
}

TEST_F(OutputLineTest, ColumnFormats) {
  r.Symbol = "a\"b";
  r.Date = "03/26/96";
  // The nearest float to 12345.67 is 12345.669921875, which is why the line shows 12345.6699; the
  // double would give 12345.6700.
  r.Close = static_cast<float>(12345.67);  // as a price read from text
  r.Volume = -1;
  t.conv.params.OutputFmt = {kSymbolColumn, kCloseColumn, kChangeColumn,
                             kVolumeColumn, kTypeColumn,  kCloseColumn};
  EXPECT_EQ(Emit(), "\"A\"B\",12345.6699,0.0000,-1,\"PRC\",12345.6699\n");
  t.conv.params.OutputFmt = {kTypeColumn};
  EXPECT_EQ(Emit(), "\"PRC\"\n");
  t.conv.params.OutputFmt = {};
  EXPECT_EQ(Emit(), "\n");  // no columns: an empty line, still counted
  EXPECT_EQ(t.conv.emitted_count, 3);
  // Nine columns at the most, and huge values fit.
  t.conv.params.OutputFmt = {5, 5, 5, 5, 5, 5, 5, 5, 5};
  // A value of this size has 39 digits before the point, 44 characters with the point and four
  // decimals. Nine such items and their commas need 404 characters, and the count of eight commas
  // shows that no item was lost.
  r.Close = 3.4e38;
  std::string line = Emit();
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 8);
  r.Close = 29.875;
  r.Volume = 0;
  t.conv.params.OutputFmt = {kCloseColumn, kVolumeColumn};
  EXPECT_EQ(Emit(), "29.8750,0\n");
}

TEST_F(OutputLineTest, FormsShapeTheLine) {
  RunParameters& p = t.conv.params;
  r.Symbol = "ibm";
  r.Date = "03/26/96";
  r.Open = 34.5;
  r.High = 35.125;
  r.Low = 34.25;
  r.Close = 34.375;
  r.Volume = 3648;
  // Says that the input supplied open, high, low and volume. Without these flags the CSV style
  // would leave the items empty even though the record has numbers in them.
  r.Held = kHeldOpen | kHeldQuote;
  struct Case {
    std::vector<std::pair<const char*, const char*>> keys;
    const char* line;
  } cases[] = {
      {{}, "\"IBM\",34.3750,\"03/26/96\",\"PRC\",3648\n"},
      {{{"OutputStyle", "CSV"}}, "IBM,1996-03-26,34.5000,35.1250,34.2500,34.3750,3648\n"},
      {{{"OutputStyle", "CSV"}, {"Separator", "TAB"}, {"Quote", "DOUBLE"}},
       "\"IBM\"\t\"1996-03-26\"\t34.5000\t35.1250\t34.2500\t34.3750\t3648\n"},
      {{{"OutputStyle", "BEANCOUNT"}, {"Currency", "eur"}}, "1996-03-26 price IBM 34.3750 EUR\n"},
      {{{"OutputStyle", "LEDGER"}}, "P 1996/03/26 IBM 34.3750 USD\n"},
      {{{"OutputStyle", "GNUCASH"}, {"Namespace", "FUND"}}, "1996-03-26,34.3750,FUND,IBM,USD\n"},
      {{{"DateFormat", "DD.MM.YYYY"}, {"OutputFmt", "Date,Period,Type"}, {"Frequency", "W"}},
       "\"26.03.1996\",\"W\",\"PRC\"\n"},
      // An empty item keeps its place: a daily price has no time.
      {{{"OutputFmt", "Time,Close,Time"}}, ",34.3750,\n"},
      {{{"OutputFmt", "Namespace,Currency"}}, "\"\",\"USD\"\n"},
  };
  for (const Case& c : cases) {
    // Each case starts from the defaults, since keys of the case before would otherwise stay. The
    // keys are applied in the order listed: a style comes first and later keys change single
    // settings of it.
    p = RunParameters{};
    for (const auto& [key, value] : c.keys) ASSERT_TRUE(ApplyParameter(t.conv, key, value));
    EXPECT_EQ(Emit(), c.line) << (c.keys.empty() ? "default" : c.keys.back().second);
  }
}

// The Held flags decide what a style writes, not the numbers. With kHeldQuote alone the record has
// an open of 34.5, yet the CSV line leaves that item empty while high, low and volume appear; with
// kHeldVolume only the volume does. The default line ignores the flags and writes zeros.
TEST_F(OutputLineTest, StylesLeaveWhatTheInputDoesNotHoldEmpty) {
  // As a reader leaves the values its input lacks: 0, and not held.
  r.Symbol = "IBM";
  r.Date = "03/26/96";
  r.Close = 34.375;
  constexpr std::uint8_t kAll = kHeldOpen | kHeldQuote | kHeldOpenInt;
  struct Case {
    std::vector<std::pair<const char*, const char*>> keys;
    std::uint8_t held;
    const char* line;
  } cases[] = {
      // The default line keeps its zeros.
      {{{"OutputFmt", "Symbol,Date,Open,High,Low,Close,Volume,Change"}},
       0,
       "\"IBM\",\"03/26/96\",0.0000,0.0000,0.0000,34.3750,0,0.0000\n"},
      {{{"OutputStyle", "CSV"}}, 0, "IBM,1996-03-26,,,,34.3750,\n"},
      {{{"OutputStyle", "CSV"}}, kHeldQuote, "IBM,1996-03-26,,35.1250,34.2500,34.3750,3648\n"},
      {{{"OutputStyle", "CSV"}, {"OutputFmt", "Close,Change,OpenInt,Time"}}, kHeldQuote, "34.3750,,,\n"},
      {{{"OutputStyle", "AMIBROKER"}}, kHeldVolume, "IBM,19960326,,,,,34.3750,3648\n"},
      {{{"OutputStyle", "METASTOCK-ASCII"}},
       kHeldOpen | kHeldQuote,
       "IBM,D,19960326,,34.5000,35.1250,34.2500,34.3750,3648\n"},
      {{{"OutputStyle", "METASTOCK-ASCII"}},
       kAll,
       "IBM,D,19960326,093000,34.5000,35.1250,34.2500,34.3750,3648\n"},
      {{{"OutputStyle", "PORTFOLIO"}, {"OutputFmt", "Date,Close,Volume"}}, 0, "1996-03-26;34.3750;\n"},
  };
  for (const Case& c : cases) {
    t.conv.params = RunParameters{};
    for (const auto& [key, value] : c.keys) ASSERT_TRUE(ApplyParameter(t.conv, key, value));
    r.Held = c.held;
    const bool held = c.held != 0;
    // The close is set once above and never cleared, because without it the record would be
    // skipped and there would be no line to compare.
    r.Open = held ? 34.5 : 0.0;
    r.High = held ? 35.125 : 0.0;
    r.Low = held ? 34.25 : 0.0;
    r.Volume = held ? 3648 : 0;
    // Only the case with all flags has a time of day; -1 is a price without one, and its item
    // stays empty.
    r.Time = c.held == kAll ? 93000 : -1;
    EXPECT_EQ(Emit(), c.line) << c.keys.front().second << " held " << int{c.held};
  }
}

// A frequency of W or M replaces the stored period, so intraday data selected as weekly is written
// as W. D or an empty frequency leaves the stored letter alone, and D also fills in where none is
// stored, as the '\0' case shows.
TEST_F(OutputLineTest, PeriodIsTheStoredOneUnlessTheFrequencySelects) {
  r.Symbol = "X";
  r.Date = "03/26/96";
  r.Close = 1;
  struct Case {
    char stored;
    const char* frequency;
    const char* line;
  } cases[] = {
      {'I', "D", "I"}, {'D', "D", "D"}, {'W', "", "W"}, {'I', "W", "W"}, {'D', "M", "M"}, {'\0', "D", "D"},
  };
  for (const Case& c : cases) {
    t.conv.params = RunParameters{};
    ASSERT_TRUE(ApplyParameter(t.conv, "OutputStyle", "METASTOCK-ASCII"));
    ASSERT_TRUE(ApplyParameter(t.conv, "OutputFmt", "Period"));
    ASSERT_TRUE(ApplyParameter(t.conv, "Frequency", c.frequency));
    r.Period = c.stored;
    EXPECT_EQ(Emit(), std::string(c.line) + "\n") << c.stored << " " << c.frequency;
  }
}

// Asking for quotes also turns on the doubling of inner quotes, and an empty Quote value takes
// both back to the default line. CSV alone writes PRC bare but still quotes and doubles the
// symbol, whose inner quote would otherwise confuse a reader.
TEST_F(OutputLineTest, QuotedItemsDoubleTheirQuotesWhenAskedTo) {
  r.Date = "03/26/96";
  r.Close = 1;
  r.Symbol = "AB\"C";
  struct Case {
    std::vector<std::pair<const char*, const char*>> keys;
    const char* line;
  } cases[] = {
      // The default line writes the symbol as it stands.
      {{}, "\"AB\"C\",\"PRC\"\n"},
      {{{"Quote", "DOUBLE"}}, "\"AB\"\"C\",\"PRC\"\n"},
      {{{"Quote", "YES"}}, "\"AB\"\"C\",\"PRC\"\n"},
      {{{"Quote", "DOUBLE"}, {"Quote", ""}}, "\"AB\"C\",\"PRC\"\n"},
      {{{"OutputStyle", "CSV"}, {"Quote", "DOUBLE"}}, "\"AB\"\"C\",\"PRC\"\n"},
      {{{"OutputStyle", "CSV"}}, "\"AB\"\"C\",PRC\n"},
  };
  for (const Case& c : cases) {
    t.conv.params = RunParameters{};
    for (const auto& [key, value] : c.keys) ASSERT_TRUE(ApplyParameter(t.conv, key, value));
    // Set after the keys, because OutputStyle brings its own columns and would replace these.
    t.conv.params.OutputFmt = {kSymbolColumn, kTypeColumn};
    EXPECT_EQ(Emit(), c.line) << (c.keys.empty() ? "default" : c.keys.back().second);
  }
}

// With quotes off, an item is still quoted if it has the separator, a quote or a carriage return
// in it. The semicolon is harmless while the comma separates; once the separator changes below,
// the same symbol needs quotes.
TEST_F(OutputLineTest, BareItemsAreQuotedWhereCsvNeedsIt) {
  ASSERT_TRUE(ApplyParameter(t.conv, "Quote", "NONE"));
  t.conv.params.OutputFmt = {kSymbolColumn, kCloseColumn};
  r.Date = "03/26/96";
  r.Close = 1;
  struct Case {
    const char* symbol;
    const char* line;
  } cases[] = {
      {"A,B", "\"A,B\",1.0000\n"},
      {"A\"B", "\"A\"\"B\",1.0000\n"},
      {"A;B", "A;B,1.0000\n"},
      {"A\rB", "\"A\rB\",1.0000\n"},
  };
  for (const Case& c : cases) {
    r.Symbol = c.symbol;
    EXPECT_EQ(Emit(), c.line) << c.symbol;
  }
  ASSERT_TRUE(ApplyParameter(t.conv, "Separator", "SEMICOLON"));
  r.Symbol = "A;B";
  EXPECT_EQ(Emit(), "\"A;B\";1.0000\n");
}

TEST_F(OutputLineTest, WindowGetsTheHeaderOnce) {
  ASSERT_TRUE(ApplyParameter(t.conv, "OutputStyle", "CSV"));
  ASSERT_TRUE(ApplyParameter(t.conv, "OutputFmt", "Symbol,Close"));
  // The header depends on this call: tests that emit without it get none. It is written with the
  // first price and not on opening, since Emit clears the console before it writes and the header
  // still shows in its result.
  ASSERT_EQ(OpenRunOutput(t.conv), 0);
  r.Date = "03/26/96";
  r.Close = 2;
  r.Symbol = "IBM";
  EXPECT_EQ(Emit(), "Symbol,Close\nIBM,2.0000\n");
  EXPECT_EQ(Emit(), "IBM,2.0000\n");
}

TEST_F(OutputLineTest, RenamedSymbolsAreNotedOnceARun) {
  ASSERT_TRUE(ApplyParameter(t.conv, "OutputStyle", "BEANCOUNT"));
  ASSERT_EQ(OpenRunOutput(t.conv), 0);
  r.Date = "03/26/96";
  r.Close = 2;
  // The first symbol is upper-cased before it is looked at, so it equals the third and the two
  // share one note. IBM is a valid name already and gets none.
  for (const char* symbol : {"brk/b", "IBM", "BRK/B"}) {
    r.Symbol = symbol;
    Emit();
  }
  // Each Emit clears the console, so only the line of the last symbol is left.
  EXPECT_EQ(t.console.text(), "1996-03-26 price BRK-B 2.0000 USD\n");
  EXPECT_EQ(t.conv.report.notes,
            std::vector<std::string>{
                "symbol \"BRK/B\" is written as BRK-B, a name that OutputStyle BEANCOUNT takes"});
}

// The expected text comes from snprintf at run time, so values close to half of the last decimal
// need no rounding worked out by hand.
TEST_F(OutputLineTest, RoundsLikePrintf) {
  t.conv.params.OutputFmt = {kCloseColumn};
  r.Symbol = "X";
  r.Date = "01/01/96";
  for (double v : {0.00005, 0.00015, 1.23455, 2.5, 1e15, 0.1, 7.0 / 3.0, 123456789.125}) {
    r.Close = v;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.4f\n", v);
    EXPECT_EQ(Emit(), expected);
  }
}

// The fixed values cover the edges: negative zero, which keeps its sign, the smallest denormal and
// normal doubles, both sides of 2^49, infinities and NaN. 0.03125 is exact in binary and lies
// midway between 0.0312 and 0.0313, so the tie rule decides; rounding to even gives 0.0312.
TEST(AppendFixed4, EqualsPrintf) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.00005,
                                -0.00005,
                                0.00015,
                                0.00025,
                                1.23455,
                                2.5,
                                0.03125,
                                0.15625,
                                -0.46875,
                                1e15,
                                1e16,
                                5.6e14,
                                5.7e14,
                                562949953421311.75,
                                562949953421312.5,
                                1e300,
                                -1e300,
                                4.9e-324,
                                2.2250738585072014e-308,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                123456789.125,
                                12345.67f,
                                29.875f};
  // Seeded with a constant so that a failing value turns up again. Each round adds four values,
  // 1.2 million in all.
  std::mt19937_64 random(99);
  for (int i = 0; i < 300000; ++i) {
    // Every float bit pattern is as likely; doubles near prices; exact
    // multiples of 2^-k, which hold the ties at the fifth decimal.
    std::uint32_t f32 = static_cast<std::uint32_t>(random());
    float f;
    // Copying the bytes is the permitted way to read an integer's bits as a float; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&f, &f32, sizeof f);
    values.push_back(f);
    values.push_back(static_cast<double>(random() % 100000000) / 1000.0 * (random() % 2 ? 1 : -1));
    values.push_back(std::ldexp(static_cast<double>(random() % 1000000), -static_cast<int>(random() % 30)));
    std::uint64_t f64 = random();
    double d;
    std::memcpy(&d, &f64, sizeof d);
    values.push_back(d);
  }
  for (double v : values) {
    // The largest double has 309 digits before the point, so 315 characters with sign, point and
    // decimals fit.
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.4f", v);
    char got[512];
    char* end = AppendFixed4(got, v);
    // AppendFixed4 returns the end of its text and the string is built from that, with no
    // terminating zero needed. The message shows the value in hex, which identifies it exactly
    // where decimal digits might not.
    ASSERT_EQ(std::string(got, end), expected) << std::hexfloat << v;
    // The database stores the number that the text stands for.
    if (std::isfinite(v) && std::fabs(v) < 1e300) {
      ASSERT_EQ(RoundedToFixed4(v), std::strtod(expected, nullptr)) << std::hexfloat << v;
    }
  }
}

}  // namespace
}  // namespace qrfx

namespace qrfx {
namespace {

TEST(OutputFile, EveryLineFeedIsWrittenAsCrLf) {
  // A ticker read from a database file may hold control characters.
  test::TestConversion t;
  ResetPriceRecord(t.conv.price);
  t.conv.params.OutputFmt = {kSymbolColumn, kCloseColumn};
  // The sink is put in place and opened directly, which leaves the choice made by OpenRunOutput
  // out of this test.
  t.conv.output.sink = std::make_unique<TextFileSink>();
  ASSERT_EQ(t.conv.output.sink->Open(t.conv, t.Path("OUT.CSV")), 0);
  t.conv.price.Symbol = "a\r\nb";
  t.conv.price.Date = "01/02/96";
  t.conv.price.Close = 1.5;
  ASSERT_TRUE(EmitPriceRecord(t.conv, t.conv.price).ok());
  t.conv.price.Symbol = "C";
  ASSERT_TRUE(EmitPriceRecord(t.conv, t.conv.price).ok());
  ASSERT_TRUE(t.conv.output.sink->Keep(t.conv));
  // The symbol's own carriage return is kept and its line feed becomes a pair, hence "\r\r\n". The
  // feed that ends the line is turned into a pair in the same way.
  EXPECT_EQ(test::ReadFile(t.Path("OUT.CSV")), "\"A\r\r\nB\",1.5000\r\n\"C\",1.5000\r\n");
}

}  // namespace
}  // namespace qrfx
