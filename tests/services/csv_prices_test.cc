/*
 * Exercises the CSV price input at three depths. The value parsers are called directly with single
 * texts, ReadCsvPrices is run over files held in memory, and whole Service=CSV conversions are run
 * from parameter text over files in a temporary directory. ReadCsvFiles serves the second depth
 * and shows the reader's own prices, notes and errors; ReadCsv and ReadCsvText serve the third and
 * show the written output and the final status. The last two tests close the circle: a MetaStock
 * database is written in a style, the written file is read back as CSV, and the result must equal
 * a direct conversion of the database.
 */
#include "services/csv_prices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/delimited_layout.h"
#include "string_reading.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

using test::ReadFile;
using test::SortedLines;
using test::TestConversion;
using test::WriteFile;
namespace fs = std::filesystem;

// Every case gets a fresh layout, so a date form set for one text cannot affect the next. A
// refused date covers both wrong shape ("24-01-31") and a day the calendar lacks: 29 February is
// taken for 2024 and refused for 2023.
TEST(CsvValues, DatesOfEveryFormAndOnlyValidOnes) {
  struct Case {
    const char* text;
    const char* key;   // DnldDateFormat
    const char* date;  // mm/dd/yy, or nullptr when refused
    // The year comes back beside the text because the text keeps only two digits: 1/5/1925 gives
    // "01/05/25", which alone could not be told from 2025.
    int year;
  } cases[] = {
      {"2024-01-31", "", "01/31/24", 2024},
      {"20240131", "", "01/31/24", 2024},
      {"01/31/2024", "", "01/31/24", 2024},
      {"1/5/1925", "", "01/05/25", 1925},
      {"01/31/24", "", "01/31/24", 0},  // two digits: the century is the output's window
      {"31.01.2024", "", "01/31/24", 2024},
      {"2024/01/31", "", "01/31/24", 2024},
      {"2024-02-29", "", "02/29/24", 2024},
      {"2023-02-29", "", nullptr, 0},
      {"2024-13-01", "", nullptr, 0},
      {"2024-00-10", "", nullptr, 0},
      {"2024-04-31", "", nullptr, 0},
      {"24-01-31", "", nullptr, 0},
      {"2024-1-x", "", nullptr, 0},
      {"", "", nullptr, 0},
      {"Date", "", nullptr, 0},
      {"05/04/2024", "DD/MM/YYYY", "04/05/24", 2024},
      {"2024-01-31", "YYYYMMDD", nullptr, 0},  // a key takes its form only
      {"20240131", "YYYYMMDD", "01/31/24", 2024},
      {"31.01.2024", "MM/DD/YYYY", nullptr, 0},
  };
  for (const Case& c : cases) {
    DelimitedLayout layout;
    // The setter must accept the key before anything is parsed; an assertion stops the test here,
    // since a parse under a form that was not set would prove nothing.
    ASSERT_TRUE(SetInputDateForm(layout, c.key)) << c.key;
    DateText date;
    // Starts at a value no case expects, so the 0 of a two-digit year must have been written by
    // the parser.
    std::int16_t year = -1;
    bool read = ParseInputDate(c.text, layout, date, year);
    EXPECT_EQ(read, c.date != nullptr) << c.text << " " << c.key;
    // Both conditions are needed: if the parser wrongly accepts a text, the line above reports it,
    // and c.date is still null and must not be compared as a string.
    if (read && c.date) {
      EXPECT_EQ(date.view(), c.date) << c.text;
      EXPECT_EQ(year, c.year) << c.text;
    }
  }
  DelimitedLayout amibroker_dmy;
  // Day-first order can also be switched on by the flag alone, without a date form. 05/04/2024 is
  // then 5 April and comes out as 04/05/24, month first.
  amibroker_dmy.day_first = true;
  DateText date;
  std::int16_t year = 0;
  ASSERT_TRUE(ParseInputDate("05/04/2024", amibroker_dmy, date, year));
  EXPECT_EQ(date.view(), "04/05/24");
}

// Covers clock times and numbers, both as accepted values and as refusals. A text must be used up
// entirely to count: "12.5x" and "1 000" are refused although each begins with a valid number, and
// so are "nan" and "inf".
TEST(CsvValues, TimesAndNumbers) {
  struct TimeCase {
    const char* text;
    // Packed as hours * 10000 + minutes * 100 + seconds, so 9:30 is 93000 and 23:59:59 is 235959.
    // Seconds left out count as zero, with or without colons: "1600" gives 160000. One-digit
    // minutes and a run of five digits are refused.
    std::int32_t hhmmss;  // -1: refused
  } times[] = {{"09:30:00", 93000},  {"9:30", 93000}, {"093015", 93015}, {"1600", 160000},
               {"23:59:59", 235959}, {"24:00", -1},   {"09:60", -1},     {"9:3", -1},
               {"12345", -1},        {"ab:cd", -1}};
  for (const TimeCase& c : times) {
    std::int32_t t = -1;
    bool read = ParseInputTime(c.text, t);
    // Midnight would be 0, so a refusal is marked by a negative number and the test is for zero or
    // more.
    EXPECT_EQ(read, c.hhmmss >= 0) << c.text;
    if (read) {
      EXPECT_EQ(t, c.hhmmss) << c.text;
    }
  }
  struct NumberCase {
    const char* text;
    // The flag swaps the decimal mark and does not add a second one: with it "12,5" is read and
    // "12.5" refused, without it the other way round.
    bool decimal_comma;
    bool read;
    double value;
  } numbers[] = {
      {"12.5", false, true, 12.5}, {"+3", false, true, 3.0},     {"-0.25", false, true, -0.25},
      {".5", false, true, 0.5},    {"12,5", true, true, 12.5},   {"12,5", false, false, 0},
      {"12.5", true, false, 0},    {"1e3", false, true, 1000.0}, {"abc", false, false, 0},
      {"12.5x", false, false, 0},  {"", false, false, 0},        {"-", false, false, 0},
      {"nan", false, false, 0},    {"inf", false, false, 0},     {"1 000", false, false, 0},
  };
  for (const NumberCase& c : numbers) {
    double v = 0;
    EXPECT_EQ(ParseInputNumber(c.text, c.decimal_comma, v), c.read) << c.text;
    // The value is compared for accepted texts only; what a refused parse leaves in v is not laid
    // down here.
    if (c.read) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// The keys of a delimited layout a string-fed case sets.
struct CsvKeys {
  // The separator and the columns are handed to their setters only when they are not empty;
  // otherwise the layout keeps what it was built with. The date form is handed over in either
  // case.
  const char* separator = "";  // DnldSeparator
  const char* date = "";       // DnldDateFormat
  bool decimal_comma = false;  // DecimalComma
  const char* columns = "";    // DnldFmt
};

// What reading files from memory gave.
struct CsvReadingResult {
  // What ReadCsvPrices returned. It can be ok while notes are present, because a bad line is noted
  // and passed over without failing the reading.
  Status status;
  // One text for each price that reached the output, in the order written.
  std::vector<std::string> prices;
  std::vector<std::string> notes;
  // One text for each reported error: a number, a blank and the file or pattern concerned, as in
  // "2 A.CSV".
  std::vector<std::string> errors;
};

// Runs ReadCsvPrices once over files, a map from file name to content, and copies out what it
// left. The names matter, as they appear in notes and give the symbol when no column does.
// fail_from makes writes fail from that price on, counted from 0; the default of -1 lets them all
// through.
CsvReadingResult ReadCsvFiles(const std::map<std::string, std::string>& files, const CsvKeys& keys = {},
                              int fail_from = -1) {
  test::StringReading reading("");
  reading.files.texts = files;
  reading.fail_from = fail_from;
  DelimitedLayout& layout = reading.params.dnld_layout;
  // The comparison comes first so that an empty key never reaches the setter. A key the setter
  // refuses fails the test and is printed, but the reading still goes on.
  EXPECT_TRUE(*keys.separator == '\0' || SetInputSeparator(layout, keys.separator)) << keys.separator;
  EXPECT_TRUE(SetInputDateForm(layout, keys.date)) << keys.date;
  layout.decimal_comma = keys.decimal_comma;
  EXPECT_TRUE(*keys.columns == '\0' || SetInputColumns(layout, keys.columns)) << keys.columns;
  // The pattern does not select among the files in memory: Q.TXT is read under it as well. It
  // shows up in the note and the error when there are no files at all.
  reading.params.DnldData = "C:\\QUOTES\\*.CSV";
  CsvReadingResult result;
  result.status = reading.Read(ReadCsvPrices);
  // The lists are copied because reading, which owns them, ends with this function.
  result.prices = reading.prices;
  result.notes = reading.notes;
  result.errors = reading.errors;
  return result;
}

using Lines = std::vector<std::string>;

// Looks at prices as the reader hands them on, before any output formatting. Symbols therefore
// keep the case of the file, "ibm" here, while the full conversion of the same text further down
// gives "IBM".
TEST(CsvFromStrings, HeaderFormsSeparatorsAndDateForms) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;
    CsvKeys keys;
    // The last number tells which optional values the line really had: 15 with open, high, low and
    // volume, 8 with a volume alone and 0 with just a close. It separates a value that was absent
    // from one that was read as zero, since both print as 0.
    Lines prices;  // SYMBOL DATE close high low volume held
  } cases[] = {
      {"a header in any case, columns in any order",
       "Q.CSV",
       "date,TICKER,close,volume,high,low,open\n2024-01-02,ibm,162.8,4512000,163.2,160.9,161.5\n",
       {},
       {"ibm 01/02/24 162.8 163.2 160.9 4512000 15"}},
      {"semicolons and decimal commas",
       "Q.CSV",
       "Symbol;Date;Close\nSAP;02.01.2024;139,5\n",
       {.decimal_comma = true},
       {"SAP 01/02/24 139.5 0 0 0 0"}},
      {"tabs, blanks round the values",
       "Q.TXT",
       "Symbol\tDate\tClose\n A B \t20240102\t 7.25 \n",
       {},
       {"A B 01/02/24 7.25 0 0 0 0"}},
      {"MetaStock's ASCII names",
       "Q.TXT",
       "<TICKER>,<PER>,<DTYYYYMMDD>,<TIME>,<CLOSE>,<VOL>\r\nES,I,20240102,093000,4705,1200\r\n",
       {},
       {"ES 01/02/24 4705 0 0 1200 8"}},
      {"AmiBroker's commands",
       "Q.TXT",
       "$FORMAT Ticker,Date_DMY,Close\r\n$SEPARATOR ;\r\nBMW;05/04/2024;101.5\r\n",
       {},
       {"BMW 04/05/24 101.5 0 0 0 0"}},
      {"the symbol from the file's name",
       "vow3.de.csv",
       "Date,Close\n2024-01-02,100\n",
       {},
       {"vow3.de 01/02/24 100 0 0 0 0"}},
      {"no header: DnldFmt",
       "Q.CSV",
       "2024-01-02;SAP;skip me;139.5\n",
       {.columns = "Date,Symbol,Skip,Close"},
       {"SAP 01/02/24 139.5 0 0 0 0"}},
      {"DnldSeparator over the separator the line suggests",
       "Q.CSV",
       "Symbol;Date;Close\nA,B;2024-01-02;1\n",
       {.separator = "SEMICOLON"},
       {"A,B 01/02/24 1 0 0 0 0"}},
      {"day-first slashes by the key",
       "Q.CSV",
       "Symbol,Date,Close\nX,05/04/2024,1\n",
       {.date = "DD/MM/YYYY"},
       {"X 04/05/24 1 0 0 0 0"}},
      {"two-digit years and years before 2000",
       "Q.CSV",
       "Symbol,Date,Close\nX,01/31/24,1\nX,1/5/1925,2\n",
       {},
       {"X 01/31/24 1 0 0 0 0", "X 01/05/25 2 0 0 0 0"}},
      {"a byte-order mark, blank lines",
       "Q.CSV",
       "\xEF\xBB\xBF"
       "Date,Close\n\n2024-01-02,1\n\n",
       {},
       {"Q 01/02/24 1 0 0 0 0"}},
      {"a header only", "Q.CSV", "Symbol,Date,Close\n", {}, {}},
  };
  for (const Case& c : cases) {
    // The map key is the file's name, which becomes the symbol where no column names one. Only the
    // last extension is dropped, so vow3.de.csv gives vow3.de.
    CsvReadingResult r = ReadCsvFiles({{c.file, c.text}}, c.keys);
    EXPECT_TRUE(r.status.ok()) << c.name;
    EXPECT_EQ(r.prices, c.prices) << c.name;
    // Good input must be silent: a stray note fails the case even when the prices are right.
    EXPECT_EQ(r.notes, Lines{}) << c.name;
    EXPECT_EQ(r.errors, Lines{}) << c.name;
  }
}

TEST(CsvFromStrings, BadLinesAreNotedWithTheirFileAndLine) {
  struct Case {
    const char* name;
    const char* text;
    CsvKeys keys;
    Lines prices;
    // The whole text of the note, unlike the conversion test further down, which looks for a part
    // of it.
    const char* note;
  } cases[] = {
      {"a ragged line, too long",
       "Symbol,Date,Close\nA,2024-01-02,1,9\nB,2024-01-02,2\n",
       {},
       {"B 01/02/24 2 0 0 0 0"},
       "\"Q.CSV\" line 2: the line has 4 fields, the columns 3; the line is skipped"},
      {"a ragged line, short of a value",
       "Symbol,Date,Close,Volume\nA,2024-01-02,1\n",
       {},
       {"A 01/02/24 1 0 0 0 0"},
       "\"Q.CSV\" line 2: the line has 3 fields, the columns 4; the missing values are taken as empty"},
      {"a price that is no number, after a blank line",
       "Symbol,Date,Close\n\nA,2024-01-02,n/a\n",
       {},
       {},
       "\"Q.CSV\" line 3: \"n/a\" is not a number in column Close; the line is skipped"},
      {"a date that is none",
       "Symbol,Date,Close\nA,2024-02-30,1\n",
       {},
       {},
       "\"Q.CSV\" line 2: \"2024-02-30\" is not a date; the line is skipped"},
      {"a time that is none",
       "Symbol,Date,Time,Close\nA,2024-01-02,25:00,1\n",
       {},
       {},
       "\"Q.CSV\" line 2: \"25:00\" is not a time; the line is skipped"},
      {"a date out of order is kept",
       "Symbol,Date,Close\nA,2024-01-03,1\nA,2024-01-02,2\n",
       {},
       {"A 01/03/24 1 0 0 0 0", "A 01/02/24 2 0 0 0 0"},
       "\"Q.CSV\" line 3: the date of A goes back from the price before it; the price is kept"},
      {"a decimal comma without the key",
       "Date;Close\n2024-01-02;12,5\n",
       {},
       {},
       "\"Q.CSV\" line 2: \"12,5\" is not a number in column Close (a decimal comma is read with "
       "DecimalComma=YES); the line is skipped"},
      {"a decimal point with the key",
       "Date;Close\n2024-01-02;12.5\n",
       {.decimal_comma = true},
       {},
       "\"Q.CSV\" line 2: \"12.5\" is not a number in column Close; the line is skipped"},
      {"no close",
       "Symbol,Date,Close\nA,2024-01-02,\n",
       {},
       {},
       "\"Q.CSV\" line 2: no close; the line is skipped"},
      {"no symbol",
       "Symbol,Date,Close\n,2024-01-02,1\n",
       {},
       {},
       "\"Q.CSV\" line 2: no symbol; the line is skipped"},
      {"a volume out of range",
       "Symbol,Date,Close,Volume\nA,2024-01-02,1,1e19\n",
       {},
       {},
       "\"Q.CSV\" line 2: the volume \"1e19\" is out of range; the line is skipped"},
  };
  for (const Case& c : cases) {
    CsvReadingResult r = ReadCsvFiles({{"Q.CSV", c.text}}, c.keys);
    // Skipped lines do not make the reading fail, even when they leave no price at all.
    EXPECT_TRUE(r.status.ok()) << c.name;
    EXPECT_EQ(r.prices, c.prices) << c.name;
    // Comparing the whole list also proves that one bad line gives exactly one note.
    EXPECT_EQ(r.notes, Lines{c.note}) << c.name;
  }
}

// Separates the faults that end the reading from those that only cost a line. A failed write, a
// file without usable columns and a file that cannot be opened all return kFileError.
TEST(CsvFromStrings, FilesInOrderAndWhatEndsTheReading) {
  // Neither file has a Symbol column, so each price carries its file's name and shows which file
  // it came from.
  const std::map<std::string, std::string> two = {{"A.CSV", "Date,Close\n2024-01-02,1\n"},
                                                  {"B.CSV", "Date,Close\n2024-01-03,2\n"}};
  CsvReadingResult both = ReadCsvFiles(two);
  EXPECT_TRUE(both.status.ok());
  EXPECT_EQ(both.prices, (Lines{"A 01/02/24 1 0 0 0 0", "B 01/03/24 2 0 0 0 0"}));

  // A failed write ends the reading: no later price, no later file.
  CsvReadingResult failed = ReadCsvFiles(two, {}, 0);
  // With the write of price 0 failing, nothing is kept from A.CSV, and B.CSV must not add its
  // price either.
  EXPECT_EQ(failed.status.code(), kFileError);
  EXPECT_EQ(failed.prices, Lines{});

  // The unusable file comes first on purpose: B.CSV is good, and the empty price list at the end
  // of this block proves it was not reached.
  CsvReadingResult unusable =
      ReadCsvFiles({{"A.CSV", "Foo,Bar\na,b\n"}, {"B.CSV", "Date,Close\n2024-01-03,2\n"}});
  EXPECT_EQ(unusable.status.code(), kFileError);
  // The 2 is the same number that begins the status "2 Can't Process File:" of a whole conversion.
  EXPECT_EQ(unusable.errors, Lines{"2 A.CSV"});
  ASSERT_EQ(unusable.notes.size(), 1u);
  // Only the start is compared, so the rest of the note may change without breaking this test.
  EXPECT_TRUE(unusable.notes[0].starts_with("\"A.CSV\": the header names no column that is read"))
      << unusable.notes[0];
  EXPECT_EQ(unusable.prices, Lines{});

  // Here the header does name known columns, so the note is about the one that is lacking and not
  // about the header as a whole.
  CsvReadingResult no_close = ReadCsvFiles({{"A.CSV", "Symbol,Date,Open\nA,2024-01-02,1\n"}});
  EXPECT_EQ(no_close.notes, Lines{"\"A.CSV\": no Close column in the header"});

  // Built by hand because ReadCsvFiles cannot describe a file that is listed but does not open.
  test::StringReading missing("");
  missing.files.texts = {{"A.CSV", "Date,Close\n2024-01-02,1\n"}};
  missing.files.missing = {"Z.CSV"};
  EXPECT_EQ(missing.Read(ReadCsvPrices).code(), kFileError);
  // A.CSV was read before Z.CSV failed, and its price stays: an error does not take back what was
  // already written.
  EXPECT_EQ(missing.prices, Lines{"A 01/02/24 1 0 0 0 0"});
  EXPECT_EQ(missing.notes, Lines{"cannot open \"Z.CSV\""});
  EXPECT_EQ(missing.errors, Lines{"2 Z.CSV"});

  CsvReadingResult none = ReadCsvFiles({});
  EXPECT_EQ(none.status.code(), kFileError);
  // An empty match is an error and not an empty success, and the pattern stands where a file name
  // would.
  EXPECT_EQ(none.notes, Lines{"\"C:\\QUOTES\\*.CSV\": no file matches"});
  EXPECT_EQ(none.errors, Lines{"2 C:\\QUOTES\\*.CSV"});
}

// Reads the input as one block read on another core would: the first price
// is left for the check against the price before the block.
class OneBlock final : public BlockReader {
 public:
  // Calls read once on the calling thread with ctx.block_start pointing at start, which is how the
  // reader learns that it is inside a block. The cut is not used, as the input is not divided. The
  // pointer is cleared afterwards so that a later use of ctx is not taken for a block.
  Status ReadInBlocks(ReaderContext& ctx, InputLine& first, LayoutReader read, const LayoutCut* /*cut*/,
                      LayoutSettler settle) override {
    // Kept and not called, so that the test can check which function the reader passed and then
    // try it itself.
    settled_by = settle;
    ctx.block_start = &start;
    Status result = read(ctx, first);
    ctx.block_start = nullptr;
    return result;
  }
  // Filled by the reader through ctx.block_start: the first price, the note it may need and how
  // many notes came before it.
  BlockStart start;
  LayoutSettler settled_by = nullptr;
};

TEST(CsvFromStrings, ABlockLeavesItsFirstPriceToTheCheckAfterIt) {
  test::StringReading reading("");
  reading.files.texts = {{"Q.CSV", "Symbol,Date,Close\nA,x,0\nA,2024-01-05,1\nA,2024-01-04,2\n"}};
  OneBlock block;
  // Put together by hand, in place of reading.Read, to pass the block reader in.
  ReaderContext ctx{reading.lines(), reading.fields,  reading.price, reading,
                    reading.params,  reading.clock(), &block,        &reading.files};
  ASSERT_TRUE(ReadCsvPrices(ctx).ok());
  // Putting off the check does not hold back the price: both are written in order.
  EXPECT_EQ(reading.prices, (Lines{"A 01/05/24 1 0 0 0 0", "A 01/04/24 2 0 0 0 0"}));
  // The bad line's note comes before the first price, the later price's check after it.
  EXPECT_EQ(reading.notes,
            (Lines{"\"Q.CSV\" line 2: \"x\" is not a date; the line is skipped",
                   "\"Q.CSV\" line 4: the date of A goes back from the price before it; the price is kept"}));
  // Asserted first, because the other members of start describe a first price and mean nothing
  // without one.
  ASSERT_TRUE(block.start.priced);
  EXPECT_EQ(block.start.notes, 1u);
  // The text is prepared in advance with its file and line, as these are known while the block is
  // read. It is not among reading.notes, since whether it applies depends on the price before the
  // block.
  EXPECT_EQ(block.start.note,
            "\"Q.CSV\" line 3: the date of A goes back from the price before it; the price is kept");
  ASSERT_EQ(block.settled_by, CsvPriceGoesBack);

  // Stands for the last price before the block. The first price in the block is A on 5 January
  // 2024, so a predecessor on 6 January means the date goes back.
  PriceRecord later;
  later.Symbol = "A";
  later.Date = "01/06/24";
  later.Year = 2024;
  PriceRecord other = later;
  other.Symbol = "B";
  EXPECT_TRUE(CsvPriceGoesBack(later, block.start.first));
  // The same date under another symbol is no step back: order is kept within a symbol only.
  EXPECT_FALSE(CsvPriceGoesBack(other, block.start.first));
  PriceRecord earlier = later;
  earlier.Date = "01/04/24";
  // A predecessor on 4 January is the normal order and gives no note.
  EXPECT_FALSE(CsvPriceGoesBack(earlier, block.start.first));
}

// What a run of Service=CSV over files left: the output (LF line ends), its
// status and notes.
struct CsvRun {
  std::string output;
  std::string status;
  std::vector<std::string> notes;
};

// Runs one conversion of dnld into OUT.CSV in the test's own directory. The keys are appended as
// further parameter lines, so several are joined with line feeds. Repeated calls with the same t
// write to the same OUT.CSV.
CsvRun ReadCsv(TestConversion& t, const std::string& dnld, const std::string& keys) {
  test::RunOutcome r = test::RunParameterText(
      t, "Service=CSV\nDnldData=" + dnld + "\nOutputData=" + t.Path("OUT.CSV") + "\n" + keys + "\n");
  CsvRun run{"", r.status, t.conv.report.notes};
  // Carriage returns are dropped here, so the expected texts end lines with a plain line feed. A
  // test that cares about the real line ends must read the file itself.
  for (char c : r.output)
    if (c != '\r') run.output.push_back(c);
  return run;
}

// Uses a new TestConversion for each call, so cases cannot see each other's files. The file name
// is passed in because it can supply the symbol.
CsvRun ReadCsvText(const std::string& file_name, const std::string& text, const std::string& keys) {
  TestConversion t;
  WriteFile(t.Path(file_name), text);
  return ReadCsv(t, t.Path(file_name), keys);
}

// Gives an empty text for no notes, so one comparison checks for silence and prints the notes when
// it fails.
std::string Joined(const std::vector<std::string>& notes) {
  std::string all;
  for (const std::string& n : notes) all += n + "\n";
  return all;
}

// The status keeps its carriage return and line feed, as ReadCsv strips them from the output only.
constexpr char kOk[] = "0 No errors.\r\n";

// Runs whole conversions, so parameter keys, reading and output formatting are checked together.
// Columns that are not known, such as Datum, are passed over without a note, and a separator that
// ends both header and lines does not count as an extra value.
TEST(CsvPrices, ReadsTheLayoutsOfCommonFiles) {
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    const char* keys;
    // Without an output style a line is symbol, close, date, "PRC" and volume, where an absent
    // volume prints as 0. The CSV style leaves absent values empty instead, and its Time column
    // appears once a price has a time. With VolumeDiv=100 a volume of 12345 is written as 123.
    const char* output;
  } cases[] = {
      {"a header in any case, columns in any order", "Q.CSV",
       "date,TICKER,close,volume,high,low,open\n2024-01-02,ibm,162.8,4512000,163.2,160.9,161.5\n",
       "OutputStyle=CSV",
       "Symbol,Date,Open,High,Low,Close,Volume\nIBM,2024-01-02,161.5000,163.2000,160.9000,162.8000,"
       "4512000\n"},
      {"semicolons and decimal commas", "Q.CSV", "Datum;Symbol;Date;Close\nx;SAP;02.01.2024;139,5\n",
       "DecimalComma=YES", "\"SAP\",139.5000,\"01/02/24\",\"PRC\",0\n"},
      {"tabs, blanks round the values", "Q.TXT", "Symbol\tDate\tClose\n A B \t20240102\t 7.25 \n", "",
       "\"A B\",7.2500,\"01/02/24\",\"PRC\",0\n"},
      {"MetaStock's own ASCII names", "Q.TXT",
       "<TICKER>,<PER>,<DTYYYYMMDD>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\r\n"
       "ES,I,20240102,093000,4700,4710,4690,4705,1200,35000\r\n",
       "OutputFmt=Symbol,Date,Time,Close,OpenInt,Period\nDateFormat=YYYY-MM-DD",
       "\"ES\",\"2024-01-02\",09:30:00,4705.0000,35000.0000,\"I\"\n"},
      {"AmiBroker's commands", "Q.TXT",
       "$FORMAT Ticker,Date_DMY,Close\r\n$SEPARATOR ;\r\n$AUTOADD 1\r\nBMW;05/04/2024;101.5\r\n", "",
       "\"BMW\",101.5000,\"04/05/24\",\"PRC\",0\n"},
      {"the symbol from the file's name", "vow3.de.csv", "Date,Close\n2024-01-02,100\n", "",
       "\"VOW3.DE\",100.0000,\"01/02/24\",\"PRC\",0\n"},
      {"DnldSymbol=FILE over a Symbol column", "KEEP.CSV", "Symbol,Date,Close\nXX,2024-01-02,1\n",
       "DnldSymbol=FILE", "\"KEEP\",1.0000,\"01/02/24\",\"PRC\",0\n"},
      {"DnldSymbol naming a column", "Q.CSV", "Symbol,ISIN,Date,Close\nSAP,DE0007164600,2024-01-02,1\n",
       "DnldSymbol=ISIN", "\"DE0007164600\",1.0000,\"01/02/24\",\"PRC\",0\n"},
      {"no header: the default columns", "Q.CSV", "\"IBM\",100.5000,\"01/02/96\",\"PRC\",1000\r\n", "",
       "\"IBM\",100.5000,\"01/02/96\",\"PRC\",1000\n"},
      {"no header: DnldFmt", "Q.CSV", "2024-01-02;SAP;skip me;139.5\n", "DnldFmt=Date,Symbol,Skip,Close",
       "\"SAP\",139.5000,\"01/02/24\",\"PRC\",0\n"},
      {"quotes round a separator, doubled quotes", "Q.CSV",
       "Symbol,Date,Close\n\"A,\"\"B\"\"\",2024-01-02,1\n", "OutputStyle=CSV\nOutputFmt=Symbol,Close",
       "Symbol,Close\n\"A,\"\"B\"\"\",1.0000\n"},
      {"a column named twice: the first is read", "Q.CSV", "Symbol,Close,Date,Close\nIBM,1,2024-01-02,2\n",
       "", "\"IBM\",1.0000,\"01/02/24\",\"PRC\",0\n"},
      {"a UTF-8 ticker", "Q.CSV", "Symbol,Date,Close\n\xc3\x96MV,2024-01-02,1\n",
       "OutputStyle=CSV\nOutputFmt=Symbol,Close", "Symbol,Close\n\xc3\x96MV,1.0000\n"},
      {"empty values are not held", "Q.CSV",
       "Symbol,Date,Open,High,Low,Close,Volume\nX,2024-01-02,,2,,1.5,\n", "OutputStyle=CSV",
       "Symbol,Date,Open,High,Low,Close,Volume\nX,2024-01-02,,2.0000,,1.5000,\n"},
      {"a separator ending the lines", "Q.CSV", "Symbol,Date,Close,\nX,2024-01-02,1,\n", "",
       "\"X\",1.0000,\"01/02/24\",\"PRC\",0\n"},
      {"DnldDateFormat for day-first slashes", "Q.CSV", "Symbol,Date,Close\nX,05/04/2024,1\n",
       "DnldDateFormat=DD/MM/YYYY", "\"X\",1.0000,\"04/05/24\",\"PRC\",0\n"},
      {"DnldSeparator over the separator the first line suggests", "Q.CSV",
       "Symbol;Date;Close\nA,B;2024-01-02;1\n", "DnldSeparator=SEMICOLON",
       "\"A,B\",1.0000,\"01/02/24\",\"PRC\",0\n"},
      {"a time joined to the date", "Q.CSV",
       "Symbol,Date,Close\nX,2024-01-02 09:30:00,1\nX,2024-01-02T09:31,2\nX,2024-01-03,3\n",
       "OutputStyle=CSV",
       "Symbol,Date,Time,Open,High,Low,Close,Volume\nX,2024-01-02,09:30:00,,,,1.0000,\n"
       "X,2024-01-02,09:31:00,,,,2.0000,\nX,2024-01-03,,,,,3.0000,\n"},
      {"a byte-order mark before the header", "Q.CSV",
       "\xEF\xBB\xBF"
       "Date,Close\n2024-01-02,1\n",
       "", "\"Q\",1.0000,\"01/02/24\",\"PRC\",0\n"},
      {"VolumeDiv divides", "Q.CSV", "Symbol,Date,Close,Volume\nX,2024-01-02,1,12345\n", "VolumeDiv=100",
       "\"X\",1.0000,\"01/02/24\",\"PRC\",123\n"},
  };
  for (const Case& c : cases) {
    CsvRun run = ReadCsvText(c.file, c.text, c.keys);
    EXPECT_EQ(run.status, kOk) << c.name << "\n" << Joined(run.notes);
    EXPECT_EQ(run.output, c.output) << c.name << "\n" << Joined(run.notes);
    // Checked on its own because a run can end without an error and still have noted a skipped
    // line.
    EXPECT_EQ(Joined(run.notes), "") << c.name;
  }
}

// Shows that a bad line costs no more than itself in a full run: the good line beside it is
// converted and the status stays free of errors, even where the only line is skipped.
TEST(CsvPrices, BadLinesAreNotedAndTheRestConverted) {
  struct Case {
    const char* name;
    std::string text;
    const char* keys;
    const char* output;
    const char* note;  // a part of the one note
  } cases[] = {
      {"a ragged line, too long", "Symbol,Date,Close\nA,2024-01-02,1,9\nB,2024-01-02,2\n", "",
       "\"B\",2.0000,\"01/02/24\",\"PRC\",0\n",
       "Q.CSV\" line 2: the line has 4 fields, the columns 3; the line is skipped"},
      {"a ragged line, short of an optional value", "Symbol,Date,Close,Volume\nA,2024-01-02,1\n", "",
       "\"A\",1.0000,\"01/02/24\",\"PRC\",0\n",
       "line 2: the line has 3 fields, the columns 4; the missing values are taken as empty"},
      {"a price that is no number", "Symbol,Date,Close\nA,2024-01-02,n/a\nB,2024-01-02,2\n", "",
       "\"B\",2.0000,\"01/02/24\",\"PRC\",0\n",
       "line 2: \"n/a\" is not a number in column Close; the line is skipped"},
      {"a date that is none", "Symbol,Date,Close\nA,2024-02-30,1\nB,2024-01-02,2\n", "",
       "\"B\",2.0000,\"01/02/24\",\"PRC\",0\n", "line 2: \"2024-02-30\" is not a date; the line is skipped"},
      {"a date out of order", "Symbol,Date,Close\nA,2024-01-03,1\nA,2024-01-02,2\n", "",
       "\"A\",1.0000,\"01/03/24\",\"PRC\",0\n\"A\",2.0000,\"01/02/24\",\"PRC\",0\n",
       "line 3: the date of A goes back from the price before it; the price is kept"},
      {"a decimal comma without the key", "Date;Close\n2024-01-02;12,5\n2024-01-03;13\n", "",
       "\"Q\",13.0000,\"01/03/24\",\"PRC\",0\n",
       "line 2: \"12,5\" is not a number in column Close (a decimal comma is read with DecimalComma=YES)"},
      {"no close", "Symbol,Date,Close\nA,2024-01-02,\n", "", "", "line 2: no close; the line is skipped"},
  };
  for (const Case& c : cases) {
    CsvRun run = ReadCsvText("Q.CSV", c.text, c.keys);
    EXPECT_EQ(run.status, kOk) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    // Stops before notes[0] is used on an empty list. More than one note is allowed, and the first
    // must be the expected one.
    ASSERT_GE(run.notes.size(), 1u) << c.name;
    EXPECT_NE(run.notes[0].find(c.note), std::string::npos) << c.name << ": " << Joined(run.notes);
  }
}

// Columns are settled for a file as a whole, so a lack of date or close fails the run, where a bad
// value would only skip a line. The note says where the columns came from, the header or DnldFmt.
TEST(CsvPrices, AFileWithoutUsableColumnsIsAnErrorNamingIt) {
  struct Case {
    const char* name;
    const char* text;
    const char* keys;
    const char* note;
  } cases[] = {
      {"a header naming nothing known", "Foo,Bar\na,b\n", "", "the header names no column that is read"},
      {"no date column", "Symbol,Close\nA,1\n", "", "no Date column in the header"},
      {"no close column", "Symbol,Date,Open\nA,2024-01-02,1\n", "", "no Close column in the header"},
      {"no header, columns without a close", "2024-01-02,1\n", "DnldFmt=Date,Open",
       "no Close column in DnldFmt"},
  };
  for (const Case& c : cases) {
    CsvRun run = ReadCsvText("Q.CSV", c.text, c.keys);
    // The status gives the kind of error and the file, while the reason stands in the notes; both
    // are needed to understand the failure.
    EXPECT_TRUE(run.status.starts_with("2 Can't Process File:")) << c.name << ": " << run.status;
    EXPECT_NE(run.status.find("Q.CSV"), std::string::npos) << run.status;
    EXPECT_NE(Joined(run.notes).find(c.note), std::string::npos) << c.name << ": " << Joined(run.notes);
    // This is the text the outcome carries when the run left no output file.
    EXPECT_EQ(run.output, "(none)") << c.name;
  }
  // A separator name that is not known is refused as a parameter, with status 1 and the key's
  // name, and not as a fault of the file.
  EXPECT_EQ(ReadCsvText("Q.CSV", "Date,Close\n", "DnldSeparator=PIPE").status,
            "1 Invalid/Undefined Parameter:DnldSeparator\r\n");
}

// A folder stands for the files directly in it, and a wildcard for those it matches. Names are
// matched without regard to case, backslashes divide paths as slashes do, and files are read in
// name order.
TEST(CsvPrices, ReadsAFolderOrTheFilesAWildcardMatches) {
  TestConversion t;
  fs::create_directories(t.Path("quotes/old"));
  WriteFile(t.Path("quotes/b.csv"), "Date,Close\n2024-01-02,2\n");
  WriteFile(t.Path("quotes/A.CSV"), "Date,Close\n2024-01-02,1\n");
  WriteFile(t.Path("quotes/c.txt"), "Symbol,Date,Close\nC,2024-01-02,3\n");
  // Lies one level down and must not show up: a price of 4 in an output would mean that subfolders
  // are read.
  WriteFile(t.Path("quotes/old/d.csv"), "Date,Close\n2024-01-02,4\n");
  struct Case {
    std::string dnld;
    const char* output;
  } cases[] = {
      {t.Path("QUOTES"),
       "\"A\",1.0000,\"01/02/24\",\"PRC\",0\n\"B\",2.0000,\"01/02/24\",\"PRC\",0\n"
       "\"C\",3.0000,\"01/02/24\",\"PRC\",0\n"},
      {t.Path("quotes/"),
       "\"A\",1.0000,\"01/02/24\",\"PRC\",0\n\"B\",2.0000,\"01/02/24\",\"PRC\",0\n"
       "\"C\",3.0000,\"01/02/24\",\"PRC\",0\n"},
      {t.Path("quotes/*.csv"), "\"A\",1.0000,\"01/02/24\",\"PRC\",0\n\"B\",2.0000,\"01/02/24\",\"PRC\",0\n"},
      {t.Path("QUOTES\\?.TXT"), "\"C\",3.0000,\"01/02/24\",\"PRC\",0\n"},
  };
  // The cases share one directory. Each run replaces OUT.CSV, which lies beside quotes and not in
  // it, so no run reads the output of the one before.
  for (const Case& c : cases) {
    CsvRun run = ReadCsv(t, c.dnld, "");
    EXPECT_EQ(run.status, kOk) << c.dnld << Joined(run.notes);
    EXPECT_EQ(run.output, c.output) << c.dnld;
  }
  CsvRun none = ReadCsv(t, t.Path("quotes/*.prn"), "");
  // A pattern without a match fails the run, and the note repeats the pattern as it was given.
  EXPECT_TRUE(none.status.starts_with("2 Can't Process File:")) << none.status;
  EXPECT_NE(Joined(none.notes).find("quotes/*.prn\": no file matches"), std::string::npos)
      << Joined(none.notes);
}

// The output's path matches the input pattern here, and the file must be left out of the input.
TEST(CsvPrices, AnOutputInTheFolderIsNoInput) {
  TestConversion t;
  fs::create_directories(t.Path("quotes"));
  WriteFile(t.Path("quotes/a.csv"), "Date,Close\n2024-01-02,1\n");
  WriteFile(t.Path("quotes/b.csv"), "Date,Close\n2024-01-02,2\n");
  // Left as if by an earlier run. It matches *.csv despite its capitals, so reading it would add a
  // line for OLD at 9.
  WriteFile(t.Path("quotes/OUT.CSV"), "Symbol,Date,Close\nOLD,2024-01-02,9\n");
  // Calls RunParameterText directly, as ReadCsv would put the output outside the folder.
  test::RunOutcome r = test::RunParameterText(t, "Service=CSV\nDnldData=" + t.Path("quotes/*.csv") +
                                                     "\nOutputData=" + t.Path("quotes/OUT.CSV") + "\n");
  EXPECT_EQ(r.status, kOk) << Joined(t.conv.report.notes);
  // Reads the file itself and so also checks the carriage returns that ReadCsv removes.
  EXPECT_EQ(ReadFile(t.Path("quotes/OUT.CSV")),
            "\"A\",1.0000,\"01/02/24\",\"PRC\",0\r\n\"B\",2.0000,\"01/02/24\",\"PRC\",0\r\n");
}

// An output path ending in a slash asks for a file per security. Symbol A comes from A.csv in that
// same folder, so its output would take the place of its own input; the run is refused and the
// input keeps its bytes.
TEST(CsvPrices, NoSecurityFileReplacesAFileThatIsRead) {
  TestConversion t;
  fs::create_directories(t.Path("quotes"));
  const std::string a = "Date,Close\n2024-01-02,1\n";
  WriteFile(t.Path("quotes/A.csv"), a);
  test::RunOutcome r =
      test::RunParameterText(t, "Service=CSV\nDnldData=" + t.Path("quotes/*.csv") +
                                    "\nOutputData=" + t.Path("quotes/") + "\nOutputStyle=CSV\n");
  EXPECT_EQ(r.status, "1 Invalid/Undefined Parameter:Output Data\r\n") << r.window;
  EXPECT_EQ(ReadFile(t.Path("quotes/A.csv")), a);
}

// Derives a whole bar from its close, so each field has a different value and a swapped column
// shows. A close of 12.5 gives open 12, high 13.5, low 11.5, volume 1012.5 and open interest 0.
// Dates count years from 1900: 250102 is 2 January 1925 and 1260102 is 2 January 2026. The time is
// packed like 93000 for 9:30.
SamplePrice Bar(long date, float close, float time = 0.0f) {
  SamplePrice p{date, close - 0.5f, close + 1.0f, close - 1.0f, close, 1000.0f + close, 0.0f, time};
  return p;
}

// Daily issues of every width qrfx reads, over both centuries, one of a single record.
std::vector<SampleIssue> DailyIssues() {
  // The fourth value is the number of fields in a record: 7 has them all, 6 lacks the open
  // interest and 5 lacks the open as well. The order of the issues is not the order of their
  // names, as SIX comes before ONE, which matters when files are read back by name.
  return {
      {"CENT",
       "A CENTURY",
       1,
       7,
       'D',
       {Bar(250102, 12.5f), Bar(991231, 80.25f), Bar(1000103, 81.0f), Bar(1260102, 95.46f)}},
      {"FIVE", "NO OPEN", 2, 5, 'D', {Bar(1260102, 20.0f), Bar(1260105, 21.125f)}},
      {"SIX", "NO OPEN INTEREST", 3, 6, 'D', {Bar(1260102, 30.0f), Bar(1260105, 31.0f)}},
      {"ONE", "ONE RECORD", 4, 7, 'D', {Bar(1260102, 40.0f)}},
  };
}

std::vector<SampleIssue> IntradayIssues() {
  // Puts a daily issue beside the minute one, so an output has prices with and without a time. The
  // first two bars of MIN share a date, and reading them back must not be noted as a date going
  // back.
  return {{"MIN",
           "MINUTES",
           1,
           8,
           'I',
           {Bar(1260105, 10.0f, 93000), Bar(1260105, 11.0f, 93100), Bar(1260106, 12.0f, 93000)}},
          {"DAY", "DAILY", 2, 7, 'D', {Bar(1260105, 20.0f), Bar(1260106, 21.0f)}}};
}

// Every style qrfx writes, read back as a source, gives the prices of the
// MetaStock database it was written from: converting the written file
// equals converting the database, in a form of what the style holds.
TEST(CsvPrices, ReadsBackEveryStyleQrfxWrites) {
  struct Case {
    const char* style;  // the OutputStyle keys of the first run
    bool intraday;
    // Limited to what the style can carry: GNUCASH and PORTFOLIO are compared on symbol, date and
    // close alone, since the direct conversion would otherwise show values the written file never
    // had.
    const char* form;   // the keys of both conversions compared
    bool per_security;  // written into a folder, a file per security in name order
  } cases[] = {
      {"", false, "", false},
      {"OutputFmt=Symbol,Date,Open,High,Low,Close,Volume", false,
       "OutputFmt=Symbol,Date,Open,High,Low,Close,Volume", false},
      {"OutputStyle=CSV\nOutputFmt=Symbol,Date,Open,High,Low,Close,Volume,OpenInt", false,
       "OutputStyle=CSV\nOutputFmt=Symbol,Date,Open,High,Low,Close,Volume,OpenInt", false},
      {"OutputStyle=CSV\nOutputFmt=Symbol,Date,Open,High,Low,Close,Volume,OpenInt", true,
       "OutputStyle=CSV\nOutputFmt=Symbol,Date,Open,High,Low,Close,Volume,OpenInt", false},
      {"OutputStyle=AMIBROKER", false, "OutputStyle=CSV", false},
      {"OutputStyle=AMIBROKER", true, "OutputStyle=CSV", false},
      {"OutputStyle=METASTOCK-ASCII", false, "OutputStyle=CSV", false},
      {"OutputStyle=METASTOCK-ASCII", true,
       "OutputStyle=CSV\nOutputFmt=Symbol,Period,Date,Time,Open,High,Low,Close,Volume", false},
      {"OutputStyle=GNUCASH", false, "OutputStyle=CSV\nOutputFmt=Symbol,Date,Close", false},
      {"OutputStyle=PORTFOLIO", false, "OutputStyle=CSV\nOutputFmt=Symbol,Date,Close", true},
      {"DateFormat=DD.MM.YYYY\nSeparator=SEMICOLON\nHeader=YES", false, "DateFormat=MM/DD/YYYY", false},
      {"DateFormat=YYYYMMDD\nSeparator=TAB\nHeader=YES\nQuote=NONE", false, "DateFormat=MM/DD/YYYY", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + (c.intraday ? " intraday" : ""));
    TestConversion t;
    fs::create_directories(t.Path("db"));
    fs::create_directories(t.Path("written"));
    WriteMetaStockDirectory(t.Path("db"), c.intraday ? IntradayIssues() : DailyIssues());
    // The wide range of dates keeps both the 1925 and the 2026 bars in the conversion.
    const std::string database =
        "Service=METASTOCK\nServiceDir=" + t.Path("db") + "\nBegDate=01/01/1900\nEndDate=12/31/2099\n";
    // The slash at the end makes the output a folder with a file per security; otherwise all
    // prices go into one file.
    const std::string written = c.per_security ? t.Path("written/") : t.Path("written/PRICES.TXT");
    test::RunOutcome w =
        test::RunParameterText(t, database + "OutputData=" + written + "\n" + c.style + "\n");
    ASSERT_EQ(w.status, kOk) << w.window;
    // This run and the reading back below both write OUT.CSV, so the comparison uses the text held
    // in direct and not the file.
    test::RunOutcome direct =
        test::RunParameterText(t, database + "OutputData=" + t.Path("OUT.CSV") + "\n" + c.form + "\n");
    ASSERT_EQ(direct.status, kOk) << direct.window;
    CsvRun back = ReadCsv(t, written, c.form);
    EXPECT_EQ(back.status, kOk) << Joined(back.notes);
    // What qrfx wrote must be read back without a single note, so a line that was skipped or
    // mended is caught even if the prices happen to agree.
    EXPECT_EQ(Joined(back.notes), "");
    if (c.per_security) {
      // Separate files are read in name order, CENT, FIVE, ONE, SIX, while the database has SIX
      // before ONE. The lines are sorted so that only their content counts.
      EXPECT_EQ(SortedLines(back.output), SortedLines(direct.output));
    } else {
      std::string expected;
      // ReadCsv has already dropped the carriage returns from back.output, so they must go from
      // this side too.
      for (char ch : direct.output)
        if (ch != '\r') expected.push_back(ch);
      EXPECT_EQ(back.output, expected);
    }
  }
}

// The real MetaStock directories, written in each style that holds every
// value, read back and written as CSV: the bytes of their direct conversion.
TEST(CsvPrices, RealDirectoriesReadBackThroughTheStyles) {
  const std::string root = test::RealDataDir();
  if (!fs::exists(root)) QRFX_SKIP_OR_FAIL("no real data at " + root);
  test::TempDir unpacked;
  // The archive is unpacked into a temporary directory, and its folder is then read like the other
  // two.
  auto [status, text] =
      test::Shell(unpacked.path(), "tar xJf '" + root + "/rudimeier_atem/test/msdir_equis_a.tar.xz'");
  ASSERT_EQ(status, 0) << text;
  const std::string oko = root + "/okomarov_metastockread/sampleData";
  // AmiBroker's layout has no period: it is left out of what is compared.
  const std::string all = "OutputStyle=CSV\nOutputFmt=Symbol,Period,Date,Time,Open,High,Low,Close,Volume\n";
  const std::string no_period = "OutputStyle=CSV\nOutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume\n";
  for (const std::string& dir : {oko, oko + "/Intraday", unpacked / "msdir_equis_a"}) {
    // Pairs the style of the first run with the form both later outputs are compared in. The first
    // style lists its columns itself, so that the written file holds the period too.
    for (auto [style, form] :
         {std::pair{"CSV\nOutputFmt=Symbol,Period,Date,Time,Open,High,Low,Close,Volume", all},
          {"METASTOCK-ASCII", all},
          {"AMIBROKER", no_period}}) {
      SCOPED_TRACE(dir + " " + style);
      // A new directory for each pairing, so W.TXT and OUT.CSV never come from an earlier style.
      TestConversion t;
      const std::string database =
          "Service=METASTOCK\nServiceDir=" + dir + "\nBegDate=01/01/1900\nEndDate=12/31/2099\n";
      test::RunOutcome written = test::RunParameterText(
          t, database + "OutputData=" + t.Path("W.TXT") + "\nOutputStyle=" + style + "\n");
      ASSERT_EQ(written.status, kOk);
      test::RunOutcome direct =
          test::RunParameterText(t, database + "OutputData=" + t.Path("OUT.CSV") + "\n" + form);
      ASSERT_EQ(direct.status, kOk);
      CsvRun back = ReadCsv(t, t.Path("W.TXT"), form);
      EXPECT_EQ(back.status, kOk);
      EXPECT_EQ(Joined(back.notes), "");
      // Guards the comparison below, which two empty outputs would also pass.
      EXPECT_GT(back.output.size(), 100000u);
      // Compared as a plain truth value, so a difference prints one short message and not two
      // texts of more than 100000 bytes each.
      EXPECT_TRUE(back.output == direct.output) << "the prices read back differ";
    }
  }
}

}  // namespace
}  // namespace qrfx
