// The outputs for other programs, end to end: a MetaStock history from 1925
// to 2026 written in every style keeps its centuries, each style is read by
// the program that consumes it where Debian has one, one file per security,
// and the SQLite database as one transaction per run.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/price_output.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "test_support.h"
#include "testing/metastock_writer.h"
#include "testing/telechart_writer.h"

namespace qrfx {
namespace {

using test::HaveTool;
using test::PythonWithPandas;
using test::ReadFile;
using test::Shell;
using test::TempDir;
using test::TestConversion;
using test::WriteFile;
namespace fs = std::filesystem;

// Derives a full bar from the close: 12.5 gives open 12.0, high 13.5, low 11.5 and volume 1000.
// The expected lines below rest on these offsets. Time and open interest are not set here.
SamplePrice Price(long date, float close) {
  return {date, close - 0.5f, close + 1.0f, close - 1.0f, close, 1000.0f};
}

// yyymmdd with yyy = year - 1900: 1925, the last days of both centuries' ends, 2026.
std::vector<SampleIssue> CenturyDatabase() {
  // The order matters to the tests: CENT comes first and T last, so a single output file starts
  // with CENT in 1925 and ends with T in 2026. 250102 means 1925-01-02 and 1260102 means
  // 2026-01-02.
  std::vector<SampleIssue> issues = {
      {"CENT",
       "A CENTURY",
       1,
       7,
       'D',
       {Price(250102, 12.5f), Price(500630, 20.0f), Price(510102, 21.0f), Price(991231, 80.0f),
        Price(1000103, 81.0f), Price(1260102, 95.46f)}},
      {"BRK/B", "CLASS B", 2, 7, 'D', {Price(991231, 40.0f), Price(1260102, 41.0f)}},
      {"T", "ONE LETTER", 3, 7, 'D', {Price(1260102, 25.0f)}},
  };
  return issues;
}
// Six prices of CENT, two of BRK/B and one of T; change it together with the database above.
constexpr int kCenturyPrices = 9;

// The parameters of a run over the whole century database.
std::string CenturyRun(const TempDir& dir, const std::string& output) {
  // The dates are given because a run without them covers today alone. The text ends in a line
  // break, so callers can append further keys directly.
  return "Service=METASTOCK\nServiceDir=" + dir.path() + "\nOutputData=" + output +
         "\nBegDate=01/01/1900\nEndDate=12/31/2099\n";
}

// Splits at line feeds and keeps a carriage return as the last character, which is why expected
// lines of the CRLF styles end in \r. A final line feed adds no empty line, and empty text gives
// no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Checks the two ends of the history in each style, 1925 and 2026, where a two-digit year would be
// ambiguous. OUT-CENT.CSV holds one security, so its last line is the 2026 price of CENT, 95.46,
// and not that of T.
TEST(OutputTargets, CenturiesSurviveInEveryStyle) {
  struct Case {
    // Appended to the parameters of CenturyRun; several keys are separated by line breaks.
    const char* keys;
    const char* file;  // relative to the run's folder
    // May stand anywhere in the file, since some styles write header lines before it.
    const char* first;
    // Must be the very last line, so a trailer or a price out of order fails the case.
    const char* last;
  } cases[] = {
      {"DateFormat=MM/DD/YYYY", "OUT.CSV", "\"CENT\",12.5000,\"01/02/1925\",\"PRC\",1000\r",
       "\"T\",25.0000,\"01/02/2026\",\"PRC\",1000\r"},
      {"DateFormat=DD.MM.YYYY\nOutputFmt=Date,Close", "OUT.CSV", "\"02.01.1925\",12.5000\r",
       "\"02.01.2026\",25.0000\r"},
      {"DateFormat=YYYYMMDD\nOutputFmt=Date\nLineEnd=LF", "OUT.CSV", "\"19250102\"", "\"20260102\""},
      {"OutputStyle=CSV", "OUT.CSV", "CENT,1925-01-02,12.0000,13.5000,11.5000,12.5000,1000",
       "T,2026-01-02,24.5000,26.0000,24.0000,25.0000,1000"},
      {"OutputStyle=GNUCASH", "OUT.CSV", "1925-01-02,12.5000,NYSE,CENT,USD", "2026-01-02,25.0000,NYSE,T,USD"},
      {"OutputStyle=PORTFOLIO", "OUT-CENT.CSV", "1925-01-02;12.5000", "2026-01-02;95.4600"},
      {"OutputStyle=BEANCOUNT", "OUT.CSV", "1925-01-02 price CENT 12.5000 USD",
       "2026-01-02 price X-T 25.0000 USD"},
      {"OutputStyle=LEDGER", "OUT.CSV", "P 1925/01/02 CENT 12.5000 USD", "P 2026/01/02 T 25.0000 USD"},
      {"OutputStyle=AMIBROKER", "OUT.CSV", "CENT,19250102,,12.0000,13.5000,11.5000,12.5000,1000\r",
       "T,20260102,,24.5000,26.0000,24.0000,25.0000,1000\r"},
      {"OutputStyle=METASTOCK-ASCII", "OUT.CSV", "CENT,D,19250102,,12.0000,13.5000,11.5000,12.5000,1000\r",
       "T,D,20260102,,24.5000,26.0000,24.0000,25.0000,1000\r"},
  };
  for (const Case& c : cases) {
    // A new conversion and folder for each case, so no output of an earlier style can be mistaken
    // for this one's.
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
    test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("OUT.CSV")) + c.keys + "\n");
    EXPECT_EQ(r.status, "0 No errors.\r\n") << c.keys << r.window;
    std::vector<std::string> lines = Lines(ReadFile(t.Path(c.file)));
    // Stops the test before lines.back() is called on an empty list.
    ASSERT_GE(lines.size(), 2u) << c.keys;
    // The first price line follows the header lines, if any.
    auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l == c.first; });
    EXPECT_NE(first, lines.end()) << c.keys << ": no line " << c.first << "\n" << ReadFile(t.Path(c.file));
    EXPECT_EQ(lines.back(), c.last) << c.keys;
  }
}

// The same check for the other database format: dates made for 1925 and 2026 must come back with
// their own century. OutputFmt narrows the line to three columns, and the third number of each
// price, 12.5 and 95.5, is its close.
TEST(OutputTargets, TeleChartYearsKeepTheirCentury) {
  TestConversion t;
  fs::create_directories(t.Path("TC/DATA"));
  // Asserted, because a run over an incomplete directory would fail later with a misleading
  // message.
  ASSERT_TRUE(WriteTeleChartDirectory(t.Path("TC/DATA"),
                                      {{"CENT",
                                        {{NdxDate(1925, 1, 2), 13.0f, 12.0f, 12.5f, 1000.0f, 12.25f},
                                         {NdxDate(2026, 1, 2), 96.0f, 95.0f, 95.5f, 2000.0f, 95.25f}}}}));
  test::RunOutcome r = test::RunParameterText(
      t, "Service=TELECHART\nServiceDir=" + t.Path("TC/DATA") + "\nOutputData=" + t.Path("OUT.CSV") +
             "\nBegDate=01/01/1925\nEndDate=12/31/2026\nOutputStyle=CSV\n"
             "OutputFmt=Symbol,Date,Close\n");
  EXPECT_EQ(r.status, "0 No errors.\r\n") << r.window;
  EXPECT_EQ(r.output, "Symbol,Date,Close\nCENT,1925-01-02,12.5000\nCENT,2026-01-02,95.5000\n");
}

TEST(OutputTargets, WeeksOfTheLastCenturyEndOnItsFridays) {
  // 1925-01-02 and 1925-01-09 were Fridays; in 2025 those days were Thursdays.
  TestConversion t;
  // The twelve prices cover the weekdays from Thursday 1925-01-01 to Friday 1925-01-16. Of these
  // the weekly output keeps the first one and the Fridays 2, 9 and 16. Taking 25 as 2025 would put
  // the week ends on other days.
  WriteMetaStockDirectory(t.dir.path(), {{"OLD", "", 1, 7, 'D', DailySeries(250101, 12, 10.0f)}});
  test::RunOutcome r = test::RunParameterText(
      t, CenturyRun(t.dir, t.Path("OUT.CSV")) + "Frequency=W\nOutputStyle=CSV\nOutputFmt=Date\n");
  // The first price always opens the selection.
  EXPECT_EQ(r.output, "Date\n1925-01-01\n1925-01-02\n1925-01-09\n1925-01-16\n") << r.window;
}

TEST(OutputTargets, AFailedWriteEndsTheReadingOfDelimitedFiles) {
  // B's file cannot be made (a folder has its name): the output is lost
  // there and the reader stops; the next file is neither read nor noted.
  TestConversion t;
  // A folder named like the file of B makes opening that file fail, whatever rights the test runs
  // with.
  fs::create_directories(t.Path("OUT/B.TXT"));
  WriteFile(t.Path("IN/1.CSV"), "Symbol,Date,Close\nA,2024-01-02,1.5\nB,2024-01-02,2.5\n");
  // The bad date is a marker: reading this file would leave a note that contains it.
  WriteFile(t.Path("IN/2.CSV"), "Symbol,Date,Close\nC,notadate,3\n");
  test::RunOutcome r =
      test::RunParameterText(t, "Service=CSV\nDnldData=C:\\IN\\\nOutputData=C:\\OUT\\%s.TXT\n");
  // The status names the output pattern, in upper case, and not the file of B that failed.
  EXPECT_EQ(r.status, "2 Can't Process File:C:\\OUT\\%S.TXT\r\n") << r.window;
  bool lost_noted = false;
  // Two things are checked in one pass: no note may come from 2.CSV, and at least one must report
  // the lost output.
  for (const std::string& note : t.console.notes()) {
    EXPECT_EQ(note.find("notadate"), std::string::npos) << note;
    lost_noted = lost_noted || note.starts_with("cannot write");
  }
  EXPECT_TRUE(lost_noted) << ::testing::PrintToString(t.console.notes());
}

// The rows a query of the database at path gives, their values between "|";
// empty when the database or the query cannot be read.
std::vector<std::string> StoredRows(const std::string& path, const char* sql) {
  // A failure yields the same empty result as a query without rows, so callers compare with rows
  // they expect. The read-only open also keeps the check from creating a missing database.
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK) {
    while (sqlite3_step(query) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(query); ++i) {
        const unsigned char* text = sqlite3_column_text(query, i);
        // SQLite returns a null pointer for an SQL NULL. Writing it as NULL keeps it apart from
        // empty text: a daily price has an empty time and shows as two bars in a row.
        row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
  }
  // Both calls are made on every path: finalizing a null statement does nothing, and a handle has
  // to be closed even when opening failed.
  sqlite3_finalize(query);
  sqlite3_close(db);
  return rows;
}

TEST(OutputTargets, SqliteHoldsTheCenturies) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
  // No OutputStyle is given here; the name PRICES.DB is enough to get a database.
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("PRICES.DB")));
  ASSERT_EQ(r.status, "0 No errors.\r\n") << r.window;
  EXPECT_TRUE(Contains(r.window, "Output data is in")) << r.window;
  // Sorting by date and then symbol fixes both ends: CENT is alone in 1925, and T sorts after
  // BRK/B and CENT on 2026-01-02.
  std::vector<std::string> rows =
      StoredRows(t.Path("PRICES.DB"),
                 "SELECT symbol, date, time, open, high, low, close, volume, open_interest "
                 "FROM prices ORDER BY date, symbol");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kCenturyPrices));
  EXPECT_EQ(rows.front(), "CENT|1925-01-02||12.0|13.5|11.5|12.5|1000|0.0");
  // Stored as the text output shows it: 95.46 in single precision is 95.4600.
  EXPECT_EQ(rows.back(), "T|2026-01-02||24.5|26.0|24.0|25.0|1000|0.0");
  // This row lies in the middle of the sorted result, so it is searched for. All four prices are
  // checked, as each is computed in single precision from 95.46.
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
    return row == "CENT|2026-01-02||94.96|96.46|94.46|95.46|1000|0.0";
  }));
}

// Two days of three intraday bars with every value, and a daily issue of
// five values (no open, no open interest).
std::vector<SampleIssue> IntradayDatabase() {
  // Adds what Price leaves out. Times are numbers of the form hhmmss, so 93100 stands for
  // 09:31:00, and an open interest of 7 can be told from a value that is absent.
  auto bar = [](long date, float time, float close) {
    SamplePrice p = Price(date, close);
    p.time = time;
    p.open_interest = 7.0f;
    return p;
  };
  // The number after the file number is how many values the issue stores: eight for MIN, five for
  // DAY. Price gives DAY an open as well, but with five values it is not stored, so the outputs
  // must leave it empty.
  return {
      {"MIN",
       "ONE MINUTE",
       1,
       8,
       'I',
       {bar(1260105, 93000, 10.0f), bar(1260105, 93100, 11.0f), bar(1260105, 93200, 12.0f),
        bar(1260106, 93000, 13.0f), bar(1260106, 93100, 14.0f), bar(1260106, 93200, 15.0f)}},
      {"DAY", "DAILY", 2, 5, 'D', {Price(1260105, 20.0f), Price(1260106, 21.0f)}},
  };
}

// Compares whole files, headers included, for one intraday and one daily security. Styles of one
// price a day take the last bar: MIN closes at 12 on 2026-01-05, the 09:32 bar. The weekly Ledger
// case still gives both days of each security. A missing value leaves its column empty and does
// not shift the others, as the open and open interest of DAY show.
TEST(OutputTargets, IntradayBarsAndMissingValuesInTheStyles) {
  struct Case {
    const char* keys;
    const char* output;
  } cases[] = {
      // A Time column, since the run holds intraday bars; the daily issue has no time and no open.
      {"OutputStyle=CSV",
       "Symbol,Date,Time,Open,High,Low,Close,Volume\n"
       "MIN,2026-01-05,09:30:00,9.5000,11.0000,9.0000,10.0000,1000\n"
       "MIN,2026-01-05,09:31:00,10.5000,12.0000,10.0000,11.0000,1000\n"
       "MIN,2026-01-05,09:32:00,11.5000,13.0000,11.0000,12.0000,1000\n"
       "MIN,2026-01-06,09:30:00,12.5000,14.0000,12.0000,13.0000,1000\n"
       "MIN,2026-01-06,09:31:00,13.5000,15.0000,13.0000,14.0000,1000\n"
       "MIN,2026-01-06,09:32:00,14.5000,16.0000,14.0000,15.0000,1000\n"
       "DAY,2026-01-05,,,21.0000,19.0000,20.0000,1000\n"
       "DAY,2026-01-06,,,22.0000,20.0000,21.0000,1000\n"},
      // One price a day: the day's last bar.
      {"OutputStyle=GNUCASH",
       "Date,Amount,From Namespace,From Symbol,Currency To\n"
       "2026-01-05,12.0000,NYSE,MIN,USD\n2026-01-06,15.0000,NYSE,MIN,USD\n"
       "2026-01-05,20.0000,NYSE,DAY,USD\n2026-01-06,21.0000,NYSE,DAY,USD\n"},
      {"OutputStyle=LEDGER\nFrequency=W",
       "P 2026/01/05 MIN 12.0000 USD\nP 2026/01/06 MIN 15.0000 USD\n"
       "P 2026/01/05 DAY 20.0000 USD\nP 2026/01/06 DAY 21.0000 USD\n"},
      {"OutputStyle=METASTOCK-ASCII\nOutputFmt=Symbol,Period,Date,Time,Open,Close,OpenInt",
       "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<CLOSE>,<OPENINT>\r\n"
       "MIN,I,20260105,093000,9.5000,10.0000,7.0000\r\nMIN,I,20260105,093100,10.5000,11.0000,7.0000\r\n"
       "MIN,I,20260105,093200,11.5000,12.0000,7.0000\r\nMIN,I,20260106,093000,12.5000,13.0000,7.0000\r\n"
       "MIN,I,20260106,093100,13.5000,14.0000,7.0000\r\nMIN,I,20260106,093200,14.5000,15.0000,7.0000\r\n"
       "DAY,D,20260105,,,20.0000,\r\nDAY,D,20260106,,,21.0000,\r\n"},
  };
  for (const Case& c : cases) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), IntradayDatabase());
    test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("OUT.CSV")) + c.keys + "\n");
    EXPECT_EQ(r.status, "0 No errors.\r\n") << c.keys << r.window;
    // The exact comparison also fixes the order: all prices of MIN come before those of DAY, as in
    // the directory.
    EXPECT_EQ(ReadFile(t.Path("OUT.CSV")), c.output) << c.keys;
  }
}

// The database form of the test above: a value the issue does not store must be NULL and not 0, or
// a query could not tell a missing open from a price.
TEST(OutputTargets, SqliteStoresNullForWhatTheInputDoesNotHold) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), IntradayDatabase());
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("PRICES.DB")));
  ASSERT_EQ(r.status, "0 No errors.\r\n") << r.window;
  // The empty time selects the daily rows and 09:32:00 the last bar of each day, which leaves two
  // rows of each security out of the eight stored.
  std::vector<std::string> rows =
      StoredRows(t.Path("PRICES.DB"),
                 "SELECT symbol, date, time, open, close, volume, open_interest "
                 "FROM prices WHERE time IN ('', '09:32:00') ORDER BY symbol, date");
  EXPECT_EQ(rows,
            (std::vector<std::string>{
                "DAY|2026-01-05||NULL|20.0|1000|NULL", "DAY|2026-01-06||NULL|21.0|1000|NULL",
                "MIN|2026-01-05|09:32:00|11.5|12.0|1000|7.0", "MIN|2026-01-06|09:32:00|14.5|15.0|1000|7.0"}));
}

// Declared here because tests above its definition use it too; the body stands with the tests of
// the consuming programs.
std::string ConvertWithQrfx(const TempDir& dir, const std::string& output,
                            const std::vector<std::string>& settings);

// Counts the prices stored, or -1 when the database cannot be read (a
// journal left by a killed run is rolled back on the way).
int StoredPrices(const std::string& path) {
  // Opened for writing although it only counts, since rolling back a leftover journal changes the
  // file. The create flag is left out, so a missing database gives -1 and not a new, empty one.
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // A run killed a moment ago may still hold its lock while the system
    // ends it: a reader waits for it, as readers of a shared database do.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prices", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
      count = sqlite3_column_int(query, 0);
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return count;
}

// Three separate conversions follow: repeated runs into one database, a fatal error in the middle
// of a run, and a damaged input file that the run passes over.
TEST(OutputTargets, SqliteRunsAreWholeAndRepeatable) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
  const std::string db = t.Path("PRICES.SQLITE");
  // Up to 1999 there are four prices of CENT and one of BRK/B, five in all. The wider run later
  // adds two of CENT, one of BRK/B and one of T, which makes nine.
  std::string up_to_1999 = "Service=METASTOCK\nServiceDir=" + t.dir.path() + "\nOutputData=" + db +
                           "\nBegDate=01/01/1900\nEndDate=12/31/1999\n";
  test::RunParameterText(t, up_to_1999);
  ASSERT_EQ(StoredPrices(db), 5);
  // The same conversion again replaces its rows; a wider one adds the new prices only.
  test::RunParameterText(t, up_to_1999);
  EXPECT_EQ(StoredPrices(db), 5);
  test::RunParameterText(t, CenturyRun(t.dir, db));
  // Nine and not fourteen: the five prices stored before are replaced, not added a second time.
  EXPECT_EQ(StoredPrices(db), kCenturyPrices);

  // A run that stops on a fatal error after some prices keeps none of them.
  TestConversion second;
  // Drives the output functions directly, without a parameter file, so that the fatal error falls
  // after a price was emitted. The output has to be open before a price is emitted.
  second.conv.params.OutputData.AssignUpperCased(db);
  ASSERT_EQ(OpenRunOutput(second.conv), 0);
  ResetPriceRecord(second.conv.price);
  PriceRecord& r = second.conv.price;
  r.Symbol = "NEW";
  r.Date = "03/26/96";
  r.Close = 1;
  // Accepting the price is not yet storing it for good; the report of the fatal error below must
  // undo it.
  ASSERT_TRUE(EmitPriceRecord(second.conv, r).ok());
  // The output is the shared database with nine prices, so undoing must drop the new price and
  // leave the older rows alone.
  ASSERT_TRUE(ReportRunError(second.conv, kFileError, "SOMETHING").is(kFileError));
  EXPECT_EQ(StoredPrices(db), kCenturyPrices);

  // A run with a MetaStock file error goes on past it, and keeps what it converted, as a text file does.
  TestConversion third;
  WriteMetaStockDirectory(third.dir.path(), CenturyDatabase());
  // F3.DAT belongs to the issue with file number 3, which is T with its one price. The other eight
  // must still be stored.
  ASSERT_TRUE(fs::remove(third.Path("F3.DAT")));
  test::RunOutcome partial = test::RunParameterText(third, CenturyRun(third.dir, third.Path("PARTIAL.DB")));
  EXPECT_TRUE(Contains(partial.window, "can't find DAT file")) << partial.window;
  EXPECT_EQ(StoredPrices(third.Path("PARTIAL.DB")), kCenturyPrices - 1);
}

// Runs the program as a process of its own, since killing a run inside the test process would end
// the test with it. It fills a small database, kills a large run into the same file, then counts
// and checks integrity.
TEST(OutputTargets, AKilledSqliteRunChangesNothing) {
  if (!HaveTool("timeout")) QRFX_SKIP_OR_FAIL("timeout (coreutils) is not installed");
  TempDir dir;
  fs::create_directories(dir / "century");
  WriteMetaStockDirectory(dir / "century", CenturyDatabase());
  fs::create_directories(dir / "large");
  // 255 securities of 5000 prices each make the run long enough to be interrupted.
  WriteMetaStockDirectory(dir / "large", LargeDatabase(255, 5000));
  // The prefix goes before the quoted program path, so the same command runs plainly or under
  // timeout. Both runs name the same prices.db, relative to the folder.
  auto run = [&](const std::string& service_dir, const std::string& prefix) {
    return Shell(dir.path(),
                 prefix + "'" + QRFX_BINARY +
                     "' --batch --set Service=METASTOCK --set ServiceDir=" + service_dir +
                     " --set BegDate=01/01/1900 --set EndDate=12/31/2099 --set OutputData=prices.db");
  };
  // These nine prices are the state that the killed run must leave untouched.
  ASSERT_EQ(run("century", "").first, 0);
  ASSERT_EQ(StoredPrices(dir / "prices.db"), kCenturyPrices);
  // Killed a second into a run of 1,275,000 prices: long before its end.
  auto [status, text] = run("large", "timeout -s KILL 1 ");
  // 128 + 9 is the shell's way to report an end by signal 9, KILL. Any other status means the run
  // finished or failed by itself, and the checks below would prove nothing.
  ASSERT_EQ(status, 128 + 9) << "the run ended before it was killed: " << text;
  // The next reader finds the database as it was before the run.
  EXPECT_EQ(StoredPrices(dir / "prices.db"), kCenturyPrices);
  // The command-line tool also waits for a lock that the dying process may still hold.
  auto [checked, integrity] =
      Shell(dir.path(), "sqlite3 -cmd '.timeout 5000' prices.db 'PRAGMA integrity_check'");
  EXPECT_EQ(integrity, "ok\n") << "sqlite3 (scripts/install-deps.sh installs it) says " << checked;
}

// A file that exists but is no database is refused with status 2 and kept as it is. A database
// output without a file name is refused with status 1, before any conversion.
TEST(OutputTargets, SqliteRefusesWhatIsNotADatabase) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
  WriteFile(t.Path("NOTES.DB"), "these are my notes\n");
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("NOTES.DB")));
  EXPECT_TRUE(r.status.rfind("2 Can't Process File:", 0) == 0) << r.status;
  // The user's text must survive byte for byte; replacing the file would lose it.
  EXPECT_EQ(ReadFile(t.Path("NOTES.DB")), "these are my notes\n");
  const auto& notes = t.console.notes();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
    return Contains(note, "as a SQLite database: file is not a database");
  })) << (notes.empty() ? "no notes" : notes.front());
  r = test::RunParameterText(t, "Service=METASTOCK\nServiceDir=" + t.dir.path() + "\nOutputStyle=SQLITE\n");
  EXPECT_EQ(r.status, "1 Invalid/Undefined Parameter:Output Data\r\n");
}

// Covers the ways to ask for separate files: a folder with a slash, an existing folder without
// one, a pattern with %s, and a style that splits by itself. The slash in BRK/B becomes an
// underscore, because it would otherwise name a subfolder.
TEST(OutputTargets, OneFilePerSecurity) {
  struct Case {
    // %s stands for the symbol. With PP.CSV the style itself puts the symbol between the name and
    // its extension.
    const char* output;  // below the run's folder
    const char* keys;
    // In sorted order, with CENT in second place; the line count below relies on that.
    std::vector<std::string> files;
    long cent_lines;  // in the file of CENT, with the header if any
  } cases[] = {
      {"QUOTES/", "OutputStyle=CSV", {"QUOTES/BRK_B.csv", "QUOTES/CENT.csv", "QUOTES/T.csv"}, 7},
      {"QUOTES",
       "OutputStyle=BEANCOUNT",
       {"QUOTES/BRK_B.beancount", "QUOTES/CENT.beancount", "QUOTES/T.beancount"},
       6},
      {"QUOTES/p_%s.txt", "", {"QUOTES/p_BRK_B.txt", "QUOTES/p_CENT.txt", "QUOTES/p_T.txt"}, 6},
      {"PP.CSV", "OutputStyle=PORTFOLIO", {"PP-BRK_B.CSV", "PP-CENT.CSV", "PP-T.CSV"}, 7},
  };
  for (const Case& c : cases) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
    // Made in each case, because the form without a slash is taken as a folder when one exists.
    // For PP.CSV it stays empty and adds nothing to the list.
    fs::create_directory(t.Path("QUOTES"));
    test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path(c.output)) + c.keys + "\n");
    EXPECT_EQ(r.status, "0 No errors.\r\n") << c.output << r.window;
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(t.dir.path())) {
      std::string name = fs::relative(e.path(), t.dir.path()).string();
      // The MetaStock files lie in the same folder, so the list is limited to names the outputs
      // can have.
      if (e.is_regular_file() && (name.rfind("QUOTES/", 0) == 0 || name.rfind("PP", 0) == 0))
        files.push_back(name);
    }
    // Directory iteration has no defined order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files) << c.output;
    std::string cent = ReadFile(t.Path(c.files[1]));
    // Six prices, and a seventh line where the style writes a header.
    EXPECT_EQ(std::count(cent.begin(), cent.end(), '\n'), c.cent_lines) << c.output << "\n" << cent;
    EXPECT_TRUE(Contains(r.window, "Output data is in")) << r.window;
  }
}

TEST(OutputTargets, ASecurityThatComesBackAddsToItsFile) {
  TestConversion t;
  std::vector<SampleIssue> issues = CenturyDatabase();
  // Renames BRK/B, so the directory holds CENT with six prices and then CENT with two. The file
  // must get one header and eight prices, the second group added after the first; opening it anew
  // would lose the first six.
  issues[1].ticker = "CENT";  // two issues of one ticker
  WriteMetaStockDirectory(t.dir.path(), issues);
  test::RunOutcome r = test::RunParameterText(
      t, CenturyRun(t.dir, t.Path("%s.csv")) + "OutputStyle=CSV\nOutputFmt=Symbol,Date\n");
  EXPECT_EQ(r.status, "0 No errors.\r\n");
  EXPECT_EQ(
      ReadFile(t.Path("CENT.csv")),
      "Symbol,Date\nCENT,1925-01-02\nCENT,1950-06-30\nCENT,1951-01-02\nCENT,1999-12-31\nCENT,2000-01-03\n"
      "CENT,2026-01-02\nCENT,1999-12-31\nCENT,2026-01-02\n");
}

// The pattern %s.CSV turns the symbol CCBF into the name of the download itself. CPL comes first
// in the data, so the clash shows up after the run has met a symbol with a harmless name.
TEST(OutputTargets, NoSecurityFileReplacesTheDownload) {
  TestConversion t;
  const std::string download =
      "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"\r\n"
      "\"CPL\",\"03/09/93\",32.375,-0.25,32.625,32.625,32.25,211400,\"   \"\r\n"
      "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \"\r\n";
  WriteFile(t.Path("CCBF.CSV"), download);
  test::RunOutcome r = test::RunParameterText(
      t, "Service=PRODIGY\nDnldData=" + t.Path("CCBF.CSV") + "\nOutputData=" + t.Path("%s.CSV") + "\n");
  // The clash counts as a wrong OutputData parameter, status 1, and not as a file error.
  EXPECT_EQ(r.status, "1 Invalid/Undefined Parameter:Output Data\r\n") << r.window;
  // The input must still hold its original bytes; opening it for output would have emptied it.
  EXPECT_EQ(ReadFile(t.Path("CCBF.CSV")), download);
  EXPECT_FALSE(test::FileExists(t.Path("CPL.CSV"))) << "a stopped run leaves none of its files";
}

// With --check the folder that would receive the files must exist, or the exit code is 2, even
// though %s has no symbol to stand for yet.
TEST(OutputTargets, ACheckRunLooksAtTheFolderOfTheSecurities) {
  TempDir dir;
  fs::create_directories(dir / "mstock");
  fs::create_directories(dir / "quotes");
  WriteMetaStockDirectory(dir / "mstock", CenturyDatabase());
  struct Case {
    const char* output;
    int exit_code;
  } cases[] = {{"OutputData=quotes/", 0}, {"OutputData=quotes/%s.txt", 0}, {"OutputData=missing/%s.txt", 2}};
  // The folders are shared by the cases, so a file left by one check would also show in the next.
  for (const Case& c : cases) {
    test::ProcessResult r = test::RunQrfx(
        {"--check", "--set", "Service=METASTOCK", "--set", "ServiceDir=mstock", "--set", c.output},
        dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.output << r.out << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "quotes")) << "a check writes nothing";
  }
}

// Checks that outputs made by the failed run are removed for a single file, for one file per
// security and for a new database. An existing database is a different matter: there only the
// run's own rows go, as tested above.
TEST(OutputTargets, AFatalErrorTakesBackWhatTheRunWrote) {
  struct Case {
    const char* output;
    // Files that must not exist after the error; the pattern makes one for each of the two
    // symbols.
    std::vector<std::string> gone;
  } cases[] = {
      {"ONE.CSV", {"ONE.CSV"}},
      {"%s.CSV", {"A.CSV", "B.CSV"}},
      {"NEW.DB", {"NEW.DB"}},
  };
  for (const Case& c : cases) {
    TestConversion t;
    t.conv.params.OutputData.AssignUpperCased(t.Path(c.output));
    ASSERT_EQ(OpenRunOutput(t.conv), 0) << c.output;
    ResetPriceRecord(t.conv.price);
    PriceRecord& r = t.conv.price;
    r.Date = "03/26/96";
    r.Close = 1;
    // Two symbols are needed for the pattern case, where the second price opens a second file
    // while the first file already belongs to the run.
    for (const char* symbol : {"A", "B"}) {
      r.Symbol = symbol;
      EXPECT_TRUE(EmitPriceRecord(t.conv, r).ok());
    }
    static_cast<void>(ReportRunError(t.conv, kFileError, "SOMETHING"));
    for (const std::string& name : c.gone)
      EXPECT_FALSE(test::FileExists(t.Path(name))) << c.output << " " << name;
    // The error must also close the output, or the next run would start with the old one still
    // open.
    EXPECT_FALSE(RunOutputIsOpen(t.conv));
  }
}

// A security whose symbol and name hold code page 1252 letters (inside them:
// at their ends such bytes are trimmed as blanks are).
std::vector<SampleIssue> Cp1252Database() {
  // The byte DC is a U with two dots in code page 1252. The name is split in two literals because
  // a hex escape takes all hex digits that follow: the C of CK would become part of it. N is no
  // hex digit, so the other places need no split.
  return {{"M\xDCNCHRE",
           "M\xDCNCHENER R\xDC"
           "CK",
           1,
           7,
           'D',
           {Price(1260102, 25.0f)}}};
}

// True when text is well-formed UTF-8 (no overlong forms checked).
bool IsUtf8(const std::string& text) {
  // Goes from lead byte to lead byte. Example: C3 9C is a two-byte character, as C3 is at least C2
  // and 9C has the form 10xxxxxx. The unconverted DC followed by N (4E) fails, since 4E is no
  // continuation byte.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // 80 to C1 cannot start a character here and give length 0, which also keeps the loop from
    // standing still.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The second condition catches a character cut off at the end and keeps the inner loop within
    // the text.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Converts the issues over the whole century into OUT.CSV with the keys;
// the status is checked.
test::RunOutcome ConvertIssues(TestConversion& t, const std::vector<SampleIssue>& issues,
                               const std::string& keys) {
  // The database goes into the folder of t, so each call needs a fresh TestConversion. A wrong
  // status is recorded but does not stop the caller, which still gets the outcome.
  WriteMetaStockDirectory(t.dir.path(), issues);
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("OUT.CSV")) + keys + "\n");
  EXPECT_EQ(r.status, "0 No errors.\r\n") << keys << r.window;
  return r;
}

// Follows one letter from code page 1252 into each output. The styles turn it into UTF-8, in the
// file name as well where the symbol is part of it. The default form passes the original byte on,
// and Beancount gets a hyphen in its place.
TEST(OutputTargets, Cp1252SymbolsAreUtf8InEveryStyle) {
  struct Case {
    const char* keys;
    const char* file;  // relative to the run's folder
    const char* line;
  } cases[] = {
      // The default form keeps the bytes the database holds.
      {"", "OUT.CSV", "\"M\xDCNCHRE\",25.0000,\"01/02/26\",\"PRC\",1000\r"},
      {"OutputStyle=CSV", "OUT.CSV", "M\u00dcNCHRE,2026-01-02,24.5000,26.0000,24.0000,25.0000,1000"},
      {"OutputStyle=GNUCASH", "OUT.CSV", "2026-01-02,25.0000,NYSE,M\u00dcNCHRE,USD"},
      {"OutputStyle=PORTFOLIO", "OUT-M\u00dcNCHRE.CSV", "2026-01-02;25.0000"},
      // A commodity name is ASCII: the letter is no part of it.
      {"OutputStyle=BEANCOUNT", "OUT.CSV", "2026-01-02 price M-NCHRE 25.0000 USD"},
      {"OutputStyle=LEDGER", "OUT.CSV", "P 2026/01/02 \"M\u00dcNCHRE\" 25.0000 USD"},
      {"OutputStyle=AMIBROKER", "OUT.CSV", "M\u00dcNCHRE,20260102,,24.5000,26.0000,24.0000,25.0000,1000\r"},
      {"OutputStyle=METASTOCK-ASCII", "OUT.CSV",
       "M\u00dcNCHRE,D,20260102,,24.5000,26.0000,24.0000,25.0000,1000\r"},
  };
  for (const Case& c : cases) {
    TestConversion t;
    ConvertIssues(t, Cp1252Database(), c.keys);
    const std::string written = ReadFile(t.Path(c.file));
    EXPECT_EQ(Lines(written).back(), c.line) << c.keys;
    // The default form has no keys and holds the bare byte DC, which is not UTF-8.
    if (*c.keys != '\0') {
      EXPECT_TRUE(IsUtf8(written)) << c.keys << ": " << written;
    }
  }

  // The database is checked apart from the table of styles, since its content is read through
  // SQLite and not as lines.
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), Cp1252Database());
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("PRICES.DB")));
  ASSERT_EQ(r.status, "0 No errors.\r\n") << r.window;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(t.Path("PRICES.DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT symbol FROM prices", -1, &query, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  // Compared before the statement is finalized, because the text belongs to the statement and is
  // gone afterwards.
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), std::string("M\u00dcNCHRE"));
  sqlite3_finalize(query);
  sqlite3_close(db);
}

// Symbols that a naming rule would give one name, in the order the
// directory lists them.
std::vector<SampleIssue> SharedNameDatabase() {
  // Braced lists are evaluated from left to right, so number is raised before the price is
  // computed: BRK/B gets file number 1 and close 12, BRK_B gets file number 7 and close 18.
  std::vector<SampleIssue> issues;
  int number = 1;
  for (const char* ticker : {"BRK/B", "BRK-B", "^GSPC", "GSPC", "A\"B", "A_B", "BRK_B"})
    issues.push_back({ticker, "", number++, 7, 'D', {Price(1260102, 10.0f + static_cast<float>(number))}});
  return issues;
}

// When two symbols come to one name, the first in the directory keeps it and the later one gets -2
// and a note. In Beancount BRK/B becomes BRK-B, so the real BRK-B is written as BRK-B-2. Ledger
// can quote both as they are, but has to replace the quote in A"B, which then clashes with A_B.
// Without this the prices of two securities would mix under one name.
TEST(OutputTargets, NamesARuleWouldShareStayDistinct) {
  struct Written {
    const char* symbol;
    // Includes the quotes for Ledger, where they are part of the written name.
    const char* as;  // the name in the price lines, or the file of the security
  };
  struct Case {
    const char* keys;
    std::vector<Written> names;
    // Parts of notes that must appear; each names the symbol, the name it got and the symbol that
    // holds the plain name.
    std::vector<std::string> notes;
  } cases[] = {
      {"OutputStyle=BEANCOUNT",
       {{"BRK/B", "BRK-B"},
        {"BRK-B", "BRK-B-2"},
        {"^GSPC", "GSPC"},
        {"GSPC", "GSPC-2"},
        {"A\"B", "A-B"},
        {"A_B", "A_B"},
        {"BRK_B", "BRK_B"}},
       {"symbol \"BRK-B\" is written as BRK-B-2: BRK-B is the name of \"BRK/B\" in OutputStyle BEANCOUNT",
        "symbol \"GSPC\" is written as GSPC-2: GSPC is the name of \"^GSPC\" in OutputStyle BEANCOUNT"}},
      {"OutputStyle=LEDGER",
       {{"BRK/B", "\"BRK/B\""}, {"BRK-B", "\"BRK-B\""}, {"A\"B", "\"A_B\""}, {"A_B", "\"A_B-2\""}},
       {"symbol \"A_B\" is written as \"A_B-2\": \"A_B\" is the name of \"A\"B\" in OutputStyle LEDGER"}},
      {"OutputStyle=PORTFOLIO",
       {{"BRK/B", "OUT-BRK_B.CSV"},
        {"BRK-B", "OUT-BRK-B.CSV"},
        {"A\"B", "OUT-A_B.CSV"},
        {"A_B", "OUT-A_B-2.CSV"},
        {"BRK_B", "OUT-BRK_B-2.CSV"}},
       {"symbol \"A_B\" is written to OUT-A_B-2.CSV: OUT-A_B.CSV is the file of \"A\"B\"",
        "symbol \"BRK_B\" is written to OUT-BRK_B-2.CSV: OUT-BRK_B.CSV is the file of \"BRK/B\""}},
  };
  for (const Case& c : cases) {
    TestConversion t;
    test::RunOutcome r = ConvertIssues(t, SharedNameDatabase(), c.keys);
    // Portfolio files carry no symbol in their lines, so there the file name is what has to be
    // distinct.
    const bool files = std::string(c.keys) == "OutputStyle=PORTFOLIO";
    if (!files) {
      // Seven symbols with one price each, and no header: a lost or doubled price changes the
      // count.
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 7) << c.keys;
    }
    for (const Written& w : c.names) {
      if (files) {
        EXPECT_TRUE(Contains(ReadFile(t.Path(w.as)), "2026-01-02;")) << w.symbol << " " << w.as;
      } else {
        // The blanks on both sides make the match exact: BRK-B alone must not be found inside
        // BRK-B-2.
        EXPECT_TRUE(Contains(r.output, " " + std::string(w.as) + " ")) << c.keys << " " << w.symbol << "\n"
                                                                       << r.output;
      }
    }
    for (const std::string& note : c.notes) {
      const auto& notes = t.console.notes();
      EXPECT_TRUE(
          std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return Contains(n, note); }))
          << c.keys << ": no note " << note << "\n"
          << r.window;
    }
  }
}

// Declarations and prices come from separate runs of the program, so both must reach the same
// names independently. A journal that includes the two would otherwise hold prices of undeclared
// commodities.
TEST(OutputTargets, TheListingDeclaresTheNamesThePricesGet) {
  TempDir dir;
  fs::create_directories(dir / "mstock");
  WriteMetaStockDirectory(dir / "mstock", {{"BRK/B", "CLASS B", 1, 7, 'D', {Price(1260102, 40.0f)}},
                                           {"BRK-B", "B SHARES", 2, 7, 'D', {Price(1260102, 41.0f)}},
                                           {"A\"B", "", 3, 7, 'D', {Price(1260102, 42.0f)}},
                                           {"A_B", "", 4, 7, 'D', {Price(1260102, 43.0f)}}});
  struct Case {
    const char* style;
    const char* listing;
    // The close 41 identifies BRK-B, whatever name it is written under.
    const char* price;  // of BRK-B alone, chosen by a ticker list
  } cases[] = {
      {"BEANCOUNT",
       "2026-01-02 commodity BRK-B\n  name: \"CLASS B\"\n2026-01-02 commodity BRK-B-2\n  name: \"B SHARES\"\n"
       "2026-01-02 commodity A-B\n2026-01-02 commodity A_B\n",
       "2026-01-02 price BRK-B-2 41.0000 USD\n"},
      {"LEDGER",
       "commodity \"BRK/B\"  ; CLASS B\ncommodity \"BRK-B\"  ; B SHARES\ncommodity \"A_B\"\ncommodity "
       "\"A_B-2\"\n",
       "P 2026/01/02 \"BRK-B\" 41.0000 USD\n"},
  };
  // The ticker list uses the symbol as the database has it, not the name of the output. BRK/B is
  // left out of the conversion, yet BRK-B must still be written as BRK-B-2 in Beancount.
  WriteFile(dir / "tickers.txt", "BRK-B\n");
  for (const Case& c : cases) {
    test::ProcessResult r = test::RunQrfx(
        {"--list-database", "mstock", "--set", std::string("OutputStyle=") + c.style}, dir.path());
    EXPECT_EQ(r.out, c.listing) << c.style << r.err;
    // The names go by the directory's order, whichever securities a run converts.
    EXPECT_EQ(
        ConvertWithQrfx(dir, "one.txt", {std::string("OutputStyle=") + c.style, "TickData=tickers.txt"}),
        c.price);
  }
}

// Five issues give four rows, because both issues of CENT share one: six prices and one more make
// 7 records, and the last date moves on to 2026-01-05.
TEST(OutputTargets, AListingInSqliteIsATableOfSecurities) {
  TempDir dir;
  fs::create_directories(dir / "mstock");
  std::vector<SampleIssue> issues = CenturyDatabase();
  issues.push_back({"CENT", "A CENTURY", 4, 7, 'D', {Price(1260105, 96.0f)}});  // comes back
  issues.push_back(Cp1252Database().front());
  // The borrowed issue comes with file number 1, which CENT already uses, so it is given the next
  // free one.
  issues.back().file_number = 5;
  WriteMetaStockDirectory(dir / "mstock", issues);
  // A lambda, because the same command runs twice to show that a second listing replaces rows and
  // does not add any.
  auto list = [&] {
    return test::RunQrfx(
        {"--list-database", "mstock", "--set", "OutputStyle=SQLITE", "--set", "OutputData=list.db"},
        dir.path());
  };
  test::ProcessResult r = list();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The count is of issues listed, five, and not of the four rows in the table.
  EXPECT_EQ(r.out, "5 issues in the table securities of list.db\n");
  // Listed again, the table holds the same rows.
  ASSERT_EQ(list().exit_code, 0);
  const std::string query =
      "sqlite3 list.db \"SELECT symbol, name, period, first, last, records FROM securities ORDER BY symbol\"";
  auto [status, text] = Shell(dir.path(), query);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text,
            "BRK/B|CLASS B|D|1999-12-31|2026-01-02|2\n"
            "CENT|A CENTURY|D|1925-01-02|2026-01-05|7\n"
            "M\u00dcNCHRE|M\u00dcNCHENER R\u00dcCK|D|2026-01-02|2026-01-02|1\n"
            "T|ONE LETTER|D|2026-01-02|2026-01-02|1\n");

  // Without OutputData there is no file to hold the table: exit code 2, nothing on standard
  // output, and an error that names the missing key.
  test::ProcessResult refused =
      test::RunQrfx({"--list-database", "mstock", "--set", "OutputStyle=SQLITE"}, dir.path());
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(Contains(refused.err, "OutputData")) << refused.err;
}

// The letter U with two dots takes two bytes in UTF-8 but one column on the screen. Padding by
// bytes would leave the symbol column one blank short and shift the rest of the line.
TEST(OutputTargets, TheListingPadsItsColumnsByCharacters) {
  TempDir dir;
  fs::create_directories(dir / "mstock");
  WriteMetaStockDirectory(dir / "mstock", Cp1252Database());
  test::ProcessResult r = test::RunQrfx({"--list-database", "mstock"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  // The issue is on the third line, below two lines of heading.
  ASSERT_GE(lines.size(), 3u) << r.out;
  // Compares the part before the period. If that text is missing, find gives npos, substr returns
  // the whole line, and the comparison fails.
  EXPECT_EQ(lines[2].substr(0, lines[2].find(" D DOHLCV")), "    1  F1.DAT     M\u00dcNCHRE        ")
      << "the period P stands below its heading\n"
      << r.out;
}

// The programs that read the styles.

// Converts the century database with qrfx itself, the settings on its command line.
std::string ConvertWithQrfx(const TempDir& dir, const std::string& output,
                            const std::vector<std::string>& settings) {
  // File names are relative to dir, where the program runs, so callers must have made dir/mstock
  // first. --batch and the wide date range are common to all callers.
  std::vector<std::string> args = {"--batch",
                                   "--set",
                                   "Service=METASTOCK",
                                   "--set",
                                   "ServiceDir=mstock",
                                   "--set",
                                   "BegDate=01/01/1925",
                                   "--set",
                                   "EndDate=12/31/2099",
                                   "--set",
                                   "OutputData=" + output};
  // Each setting needs its own --set before it; they follow the common ones.
  for (const std::string& s : settings) args.insert(args.end(), {"--set", s});
  test::ProcessResult r = test::RunQrfx(args, dir.path());
  // A failed run is recorded and the function still returns what the file holds, so a caller's
  // later checks can fail as well.
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return ReadFile(dir / output);
}

// Gives each test the century database in dir/mstock, the place ConvertWithQrfx reads from. The
// tests below hand the written files to other programs and check what those make of them.
class Consumer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() + "/mstock");
    WriteMetaStockDirectory(dir.path() + "/mstock", CenturyDatabase());
  }
  TempDir dir;
};

TEST_F(Consumer, BeanCheckReadsTheBeancountPrices) {
  if (!HaveTool("bean-check"))
    QRFX_SKIP_OR_FAIL("bean-check is not installed (scripts/install-deps.sh installs beancount)");
  // With a header, which a journal holds as a comment.
  std::string prices = ConvertWithQrfx(dir, "prices.beancount", {"OutputStyle=BEANCOUNT", "Header=YES"});
  // Nine prices and the one header line, which bean-check must skip as a comment.
  EXPECT_EQ(Lines(prices).size(), static_cast<std::size_t>(kCenturyPrices) + 1);
  // Every commodity named must be declared, as the database listing declares them.
  test::ProcessResult listing =
      test::RunQrfx({"--list-database", "mstock", "--set", "OutputStyle=BEANCOUNT"}, dir.path());
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  // Each commodity is declared on the day of its first price, in directory order. T is written as
  // X-T, just as in the price lines.
  EXPECT_EQ(
      listing.out,
      "1925-01-02 commodity CENT\n  name: \"A CENTURY\"\n1999-12-31 commodity BRK-B\n  name: \"CLASS B\"\n"
      "2026-01-02 commodity X-T\n  name: \"ONE LETTER\"\n");
  // The plugin reports commodities that are used without a declaration. The listing covers the
  // securities, so USD has to be declared by hand.
  WriteFile(dir / "main.beancount",
            "plugin \"beancount.plugins.check_commodity\"\n1900-01-01 commodity USD\n" + listing.out +
                "include \"prices.beancount\"\n");
  auto [status, text] = Shell(dir.path(), "bean-check main.beancount");
  EXPECT_EQ(status, 0) << text << prices;
  // bean-check prints nothing when it accepts a journal, so any text is a complaint.
  EXPECT_EQ(text, "");
}

TEST_F(Consumer, LedgerAndHledgerReadThePriceLines) {
  if (!HaveTool("ledger") || !HaveTool("hledger"))
    QRFX_SKIP_OR_FAIL("ledger or hledger is not installed (scripts/install-deps.sh installs them)");
  // The same file is read by both programs: ledger through a journal that includes it, hledger
  // directly.
  std::string prices = ConvertWithQrfx(dir, "prices.ledger", {"OutputStyle=LEDGER"});
  // ledger reports the prices of the commodities that postings hold.
  WriteFile(dir / "main.ledger",
            "include prices.ledger\n\n2026/01/05 Opening\n    Assets:Broker    1 CENT\n"
            "    Assets:Broker    1 \"BRK/B\"\n    Assets:Broker    1 T\n    Equity:Opening\n");
  auto [status, text] = Shell(dir.path(), "ledger -f main.ledger prices");
  EXPECT_EQ(status, 0) << text;
  // One line for each of the nine prices; a commodity that ledger did not match with its posting
  // would be missing.
  EXPECT_EQ(Lines(text).size(), static_cast<std::size_t>(kCenturyPrices)) << text;
  EXPECT_TRUE(Contains(text, "1925/01/02 CENT")) << text;
  EXPECT_TRUE(Contains(text, "2026/01/02 \"BRK/B\"")) << text;

  auto [h_status, h_text] = Shell(dir.path(), "hledger -f prices.ledger prices");
  EXPECT_EQ(h_status, 0) << h_text;
  EXPECT_EQ(Lines(h_text).size(), static_cast<std::size_t>(kCenturyPrices)) << h_text;
  EXPECT_TRUE(Contains(h_text, "P 1925-01-02 CENT 12.5000 USD")) << h_text;
  // hledger shows the quoted name in its own way.
  EXPECT_TRUE(Contains(h_text, "P 2026-01-02 BRK/B 41.0000 USD") ||
              Contains(h_text, "P 2026-01-02 \"BRK/B\" 41.0000 USD"))
      << h_text;
  EXPECT_TRUE(Contains(h_text, "P 2026-01-02 T 25.0000 USD")) << h_text;
}

// The text checks several things at once: the column became real dates, nine rows were read, the
// years span 1925 to 2026, and the closes add up: CENT 309.96, BRK/B 81 and T 25 make 415.96.
TEST_F(Consumer, PandasParsesTheCsvDates) {
  std::string python = PythonWithPandas();
  if (python.empty())
    QRFX_SKIP_OR_FAIL("pandas is not installed (scripts/install-deps.sh installs python3-pandas)");
  // The returned text is not needed, since pandas reads the file itself.
  ConvertWithQrfx(dir, "prices.csv", {"OutputStyle=CSV"});
  auto [status, text] =
      Shell(dir.path(), python +
                            " -c \"import pandas as pd; d = pd.read_csv('prices.csv', parse_dates=['Date']); "
                            "print(d['Date'].dtype, len(d), d['Date'].min().date(), d['Date'].max().date(), "
                            "round(d['Close'].sum(), 4), sorted(set(d['Symbol'])))\"");
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "datetime64[ns] 9 1925-01-02 2026-01-02 415.96 ['BRK/B', 'CENT', 'T']\n");
}

TEST_F(Consumer, Sqlite3ReadsTheDatabase) {
  if (!HaveTool("sqlite3"))
    QRFX_SKIP_OR_FAIL("sqlite3 is not installed (scripts/install-deps.sh installs it)");
  // No style is set, so the extension .db decides; the second conversion below names the style and
  // must update the same table.
  ConvertWithQrfx(dir, "prices.db", {});
  // One command returns the integrity result, the count with both end dates, and one close, which
  // makes it easy to repeat after the second run.
  const char* query =
      "sqlite3 prices.db \"PRAGMA integrity_check; SELECT count(*), min(date), max(date) FROM prices; "
      "SELECT close FROM prices WHERE symbol = 'CENT' AND date = '2026-01-02' AND time = '';\"";
  auto [status, text] = Shell(dir.path(), query);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "ok\n9|1925-01-02|2026-01-02\n95.46\n");
  // A daily update of the same prices changes nothing.
  ConvertWithQrfx(dir, "prices.db", {"OutputStyle=SQLITE"});
  // Still nine rows, because equal prices replace the stored ones.
  EXPECT_EQ(Shell(dir.path(), query).second, "ok\n9|1925-01-02|2026-01-02\n95.46\n");
}

// Runs the shipped examples and checks that a value the service does not supply gives an empty
// column, not 0 or a neighbour's value. ABT from the aol example has nothing but a close: four
// commas stand before it more than a full line would need values for, and the volume after it is
// empty too.
TEST(OutputTargets, EachReaderLeavesWhatItsInputLacksEmpty) {
  struct Case {
    const char* example;  // a folder of examples/ and its parameter file
    const char* par;
    // Lines that must be present; others in the output are not looked at.
    std::vector<std::string> lines;  // among the lines of OutputStyle=CSV
  } cases[] = {
      {"aol", "aol.par", {"ABT,1996-03-15,,,,41.0000,"}},
      {"genie", "genie.par", {"CPL,1996-03-26,,32.6250,32.3750,32.5000,767", "FIIIX,1996-03-26,,,,12.0700,"}},
      {"prodigy", "prodigy.par", {"CPL,1993-03-09,,32.6250,32.2500,32.3750,2114"}},
      {"prodigy-closing", "closing.par", {"CCBF,1993-06-10,,,,36.2500,"}},
      {"delphi", "delphi.par", {"CPL,1996-03-26,,,,32.3750,1651", "FIIIX,1996-03-26,,,,12.1700,"}},
      // Weekly and monthly volumes are not passed on.
      {"compuserve-history",
       "history.par",
       {"HRB,1993-04-13,,35.1250,34.3750,34.3750,3648", "CCBF,1993-04-16,,51.0000,49.5000,50.2500,"}},
      {"telechart", "telechart.par", {"CPL,1996-03-01,35.5000,36.1250,35.2500,35.6250,1000"}},
  };
  // Works on a copy, so output files do not end up in the source tree.
  for (const Case& c : cases) {
    TempDir dir;
    test::CopyTree(test::SourceDir() + "/examples/" + c.example, dir.path());
    // The day is fixed, because an example without dates of its own would otherwise depend on when
    // the test runs. The settings after the parameter file direct its output into prices.csv.
    test::ProcessResult r = test::RunQrfx({"--batch", "--today", "1996-03-15", c.par, "--set",
                                           "OutputStyle=CSV", "--set", "OutputData=prices.csv"},
                                          dir.path());
    ASSERT_EQ(r.exit_code, 0) << c.example << r.out << r.err;
    std::vector<std::string> lines = Lines(ReadFile(dir / "prices.csv"));
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << c.example << ": no line " << line << "\n"
          << ReadFile(dir / "prices.csv");
  }
}

// Reads what each style wrote from a real directory with pandas, and prints
// per style its rows, the rows that repeat a key and the closes that are no number.
constexpr char kReadStylesWithPandas[] = R"(import glob, pandas as pd
def report(name, frames, keys, close):
    print(name, sum(len(f) for f in frames), sum(int(f.duplicated(keys).sum()) for f in frames),
          sum(int(f[close].isna().sum()) for f in frames))
csv = pd.read_csv('csv.txt', parse_dates=['Date'], dtype={'Time': str})
report('CSV', [csv], [c for c in ('Symbol', 'Date', 'Time') if c in csv.columns], 'Close')
gnucash = pd.read_csv('gnucash.txt', parse_dates=['Date'])
report('GNUCASH', [gnucash], ['From Symbol', 'Date'], 'Amount')
metastock = pd.read_csv('metastock.txt', dtype={'<TIME>': str})
report('METASTOCK-ASCII', [metastock], ['<TICKER>', '<DATE>', '<TIME>'], '<CLOSE>')
amibroker = pd.read_csv('amibroker.txt', skiprows=3, header=None, dtype={2: str})
report('AMIBROKER', [amibroker], [0, 1, 2], 6)
portfolio = [pd.read_csv(f, sep=';', parse_dates=['Date']) for f in sorted(glob.glob('portfolio/*.csv'))]
report('PORTFOLIO', portfolio, ['Date'], 'Close')
)";

// Converts each directory into all styles, then lets the consuming programs count. The same totals
// must come from pandas, sqlite3 and hledger, so a price lost in one style or read wrongly by one
// program shows as a difference.
TEST(OutputTargets, ProgramsReadEveryStyleOfRealDirectories) {
  const std::string root = test::RealDataDir();
  if (!fs::exists(root)) QRFX_SKIP_OR_FAIL("no real data at " + root);
  const std::string python = PythonWithPandas();
  if (python.empty() || !HaveTool("bean-check") || !HaveTool("ledger") || !HaveTool("hledger") ||
      !HaveTool("sqlite3"))
    QRFX_SKIP_OR_FAIL("pandas, bean-check, ledger, hledger or sqlite3 is missing (scripts/install-deps.sh)");
  // Holds the unpacked archives and must outlive the loop below, whose cases point into it.
  TempDir unpacked;
  for (const char* archive : {"msdir_equis_a", "msdir_stooq"}) {
    auto [status, text] =
        Shell(unpacked.path(), "tar xJf '" + root + "/rudimeier_atem/test/" + archive + ".tar.xz'");
    ASSERT_EQ(status, 0) << text;
  }
  const std::string oko = root + "/okomarov_metastockread/sampleData";
  // The two counts differ for intraday data: 64885 bars fall on 130 pairs of security and day.
  // Where all prices are daily they are equal.
  struct Case {
    std::string dir;
    long prices;      // written by the styles of every price
    long days;        // by those of one price a day
    bool keys_known;  // false: the stored times of the layout are not read yet, keys may repeat
  } cases[] = {
      {oko, 48555, 48555, true},
      {oko + "/Intraday", 64885, 130, true},
      {unpacked / "msdir_equis_a", 11331, 11331, true},
      {unpacked / "msdir_stooq", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    TempDir work;
    // The output portfolio/ names a folder, which has to exist before the run.
    fs::create_directory(work / "portfolio");
    // The first element states the pair type and the braced ones after it are converted to it;
    // without it the list would have no type.
    for (auto [style, output] : {std::pair{"CSV", "csv.txt"},
                                 {"GNUCASH", "gnucash.txt"},
                                 {"METASTOCK-ASCII", "metastock.txt"},
                                 {"AMIBROKER", "amibroker.txt"},
                                 {"PORTFOLIO", "portfolio/"},
                                 {"BEANCOUNT", "prices.beancount"},
                                 {"LEDGER", "prices.ledger"},
                                 {"SQLITE", "prices.db"}}) {
      test::ProcessResult r =
          test::RunQrfx({"--batch", "--set", "Service=METASTOCK", "--set", "ServiceDir=" + c.dir, "--set",
                         "BegDate=01/01/1900", "--set", "EndDate=12/31/2099", "--set",
                         std::string("OutputStyle=") + style, "--set", std::string("OutputData=") + output},
                        work.path());
      ASSERT_EQ(r.exit_code, 0) << style << r.out << r.err;
    }

    WriteFile(work / "read.py", kReadStylesWithPandas);
    auto [status, text] = Shell(work.path(), python + " read.py");
    ASSERT_EQ(status, 0) << text;
    // Where keys are not known, the programs still have to read the files without an error, but
    // the counts are not compared.
    if (c.keys_known) {
      // The script prints rows, repeated keys and closes that are no number, so a good line reads,
      // for example, CSV 48555 0 0.
      const std::string all = std::to_string(c.prices) + " 0 0\n";
      const std::string days = std::to_string(c.days) + " 0 0\n";
      EXPECT_EQ(text, "CSV " + all + "GNUCASH " + days + "METASTOCK-ASCII " + all + "AMIBROKER " + all +
                          "PORTFOLIO " + days);
    }

    auto [stored_status, stored] =
        Shell(work.path(), "sqlite3 prices.db 'PRAGMA integrity_check; SELECT count(*) FROM prices'");
    // The two commands answer in order, so the text starts with ok and the count follows.
    EXPECT_EQ(stored_status, 0) << stored;
    // A price that repeated a stored key would have replaced it.
    EXPECT_EQ(stored.rfind("ok\n", 0), 0u) << stored;
    if (c.keys_known) {
      EXPECT_EQ(stored, "ok\n" + std::to_string(c.prices) + "\n");
    }

    // Two prices of one commodity and day that disagree are an error to this plugin.
    WriteFile(work / "main.beancount",
              "plugin \"beancount.plugins.unique_prices\"\n1900-01-01 commodity USD\n"
              "include \"prices.beancount\"\n");
    auto [bean_status, bean_text] = Shell(work.path(), "bean-check main.beancount");
    EXPECT_EQ(bean_status, 0) << bean_text;
    EXPECT_EQ(bean_text, "");

    auto [ledger_status, ledger_text] = Shell(work.path(), "ledger -f prices.ledger pricedb");
    EXPECT_EQ(ledger_status, 0) << ledger_text;
    auto [h_status, h_text] = Shell(work.path(), "hledger -f prices.ledger prices");
    EXPECT_EQ(h_status, 0) << h_text;
    std::vector<std::string> prices = Lines(h_text);
    std::set<std::string> keys;
    // Cuts off the last two words, amount and currency: P 1925-01-02 CENT 12.5000 USD leaves P
    // 1925-01-02 CENT. What remains is the day and the commodity, so equal keys mean two prices
    // for one day.
    for (const std::string& line : prices) keys.insert(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
    EXPECT_EQ(keys.size(), prices.size()) << "a commodity has two prices on one day";
    if (c.keys_known) {
      // hledger shows a line for each price it read, so this total belongs with the styles of one
      // price a day.
      EXPECT_EQ(static_cast<long>(prices.size()), c.days);
    }
  }
}

// Reads the prices of a MetaStock directory in every journal style, with
// the declarations of its listing, in the programs that read them: beancount
// with every commodity declared once, ledger and hledger; and its CSV in
// pandas, its database in Python's sqlite3. Empty when all read it, else
// what went wrong.
std::string ReadInEveryProgram(const TempDir& dir, const std::string& python) {
  // Problems are collected and not asserted one by one, so a single call reports all programs that
  // failed.
  std::string problems;
  // A want of * accepts any output and checks the exit status alone. Output is cut to 600
  // characters to keep the report readable.
  auto check = [&](const std::string& what, const std::pair<int, std::string>& result,
                   const std::string& want) {
    if (result.first != 0 || (want != "*" && result.second != want))
      problems += what + " (" + std::to_string(result.first) + "): " + result.second.substr(0, 600) + "\n";
  };
  // A failed listing is added to the problems and its output is returned all the same, so the
  // later checks go on.
  auto list = [&](const std::string& style) {
    test::ProcessResult r =
        test::RunQrfx({"--list-database", "mstock", "--set", "OutputStyle=" + style}, dir.path());
    if (r.exit_code != 0) problems += "listing " + style + ": " + r.err + "\n";
    return r.out;
  };
  ConvertWithQrfx(dir, "prices.beancount", {"OutputStyle=BEANCOUNT"});
  // The declarations come from the listing and the prices from a conversion, so bean-check fails
  // if the two disagree on a name.
  WriteFile(dir / "main.beancount",
            "plugin \"beancount.plugins.check_commodity\"\n1900-01-01 commodity USD\n" + list("BEANCOUNT") +
                "include \"prices.beancount\"\n");
  check("bean-check", Shell(dir.path(), "bean-check main.beancount"), "");

  // The text is kept, as the counts expected of ledger and hledger are derived from it.
  const std::string ledger = ConvertWithQrfx(dir, "prices.ledger", {"OutputStyle=LEDGER"});
  const std::string declared = list("LEDGER");
  // ledger shows the prices of the commodities that postings hold: one of
  // each declared commodity shows all prices only when the declarations
  // name what the prices name.
  std::string opening = "2099/12/31 Opening\n";
  for (const std::string& line : Lines(declared)) {
    // Takes what stands between the keyword and the comment. For commodity "BRK/B"  ; CLASS B the
    // comment starts at 17 and the keyword with its blank has 10 characters, so 7 are taken,
    // quotes included. Without a comment the length becomes very large and substr stops at the end
    // of the line.
    const std::string name =
        line.substr(std::strlen("commodity "), line.find("  ;") - std::strlen("commodity "));
    opening += "    Assets:Broker    1 " + name + "\n";
  }
  // With --pedantic ledger rejects accounts and commodities that are not declared, hence the two
  // account lines and USD.
  WriteFile(dir / "main.ledger", "account Assets:Broker\naccount Equity:Opening\ncommodity USD\n" + declared +
                                     "include prices.ledger\n\n" + opening + "    Equity:Opening\n");
  const std::string prices = std::to_string(std::count(ledger.begin(), ledger.end(), '\n')) + "\n";
  // ledger shows one price a commodity and day (intraday prices share their day).
  std::set<std::string> days;
  // Drops amount and currency as above, which leaves the day and the commodity; the set counts
  // each such pair once.
  for (const std::string& line : Lines(ledger))
    days.insert(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
  check("ledger", Shell(dir.path(), "ledger -f main.ledger --pedantic prices | wc -l"),
        std::to_string(days.size()) + "\n");
  check("hledger", Shell(dir.path(), "hledger -f main.ledger prices | wc -l"), prices);
  // hledger makes the same test as --pedantic for commodities and prints nothing when all are
  // declared.
  check("hledger commodities", Shell(dir.path(), "hledger -f main.ledger check commodities"), "");

  const std::string csv = ConvertWithQrfx(dir, "prices.csv", {"OutputStyle=CSV"});
  // The first line is the header, which pandas does not count as a row.
  const auto lines = std::count(csv.begin(), csv.end(), '\n') - 1;
  check("pandas",
        Shell(dir.path(), python + " -c \"import pandas as pd; print(len(pd.read_csv('prices.csv', "
                                   "dtype={'Symbol': str})))\""),
        std::to_string(lines) + "\n");
  ConvertWithQrfx(dir, "prices.db", {"OutputStyle=SQLITE"});
  // Reading the symbols back as text is the point here: Python raises an error for bytes that are
  // not UTF-8. The number of rows is not compared.
  check("sqlite3",
        Shell(dir.path(), python + " -c \"import sqlite3; print(len(sqlite3.connect('prices.db')"
                                   ".execute('SELECT symbol FROM prices').fetchall()))\""),
        "*");
  return problems;
}

// Fills python as well as answering, so call it before using that string. The sqlite3 tool is not
// asked for, since the database is read through Python's own module.
bool HaveEveryProgram(std::string& python) {
  python = PythonWithPandas();
  return !python.empty() && HaveTool("bean-check") && HaveTool("ledger") && HaveTool("hledger");
}

TEST(Journals, SharedNamesAndCp1252SymbolsReadEverywhere) {
  std::string python;
  if (!HaveEveryProgram(python))
    QRFX_SKIP_OR_FAIL(
        "bean-check, ledger, hledger or pandas is missing (scripts/install-deps.sh installs them)");
  TempDir dir;
  fs::create_directories(dir / "mstock");
  // Joins the two hard cases, names that clash and letters outside ASCII, in one directory, so the
  // declarations must cope with both at once.
  std::vector<SampleIssue> issues = SharedNameDatabase();
  issues.push_back(Cp1252Database().front());
  // Eight issues after the push, so the added one gets file number 8, the next after the seven
  // before it.
  issues.back().file_number = static_cast<int>(issues.size());
  WriteMetaStockDirectory(dir / "mstock", issues);
  EXPECT_EQ(ReadInEveryProgram(dir, python), "");
}

// The MetaStock directories people shared (../shared/realdata beside the checkout).
TEST(Journals, RealDirectoriesReadEverywhere) {
  std::string python;
  if (!HaveEveryProgram(python))
    QRFX_SKIP_OR_FAIL(
        "bean-check, ledger, hledger or pandas is missing (scripts/install-deps.sh installs them)");
  const std::string real = test::SourceDir() + "/../shared/realdata";
  if (!fs::exists(real)) QRFX_SKIP_OR_FAIL("no real data at " + real);
  // Must live until the loop has ended, as the links made there lead into this folder.
  TempDir unpacked;
  for (const char* archive : {"msdir_equis_a", "msdir_stooq"}) {
    auto [status, text] =
        Shell(unpacked.path(), "tar xJf '" + real + "/rudimeier_atem/test/" + archive + ".tar.xz'");
    ASSERT_EQ(status, 0) << text;
  }
  for (const std::string& source :
       {real + "/okomarov_metastockread/sampleData", real + "/okomarov_metastockread/sampleData/Intraday",
        unpacked.path() + "/msdir_equis_a", unpacked.path() + "/msdir_stooq"}) {
    TempDir dir;
    // A link lets the helper use its fixed name mstock without copying the directory, and keeps
    // the outputs in the temporary folder beside it.
    fs::create_directory_symlink(source, dir / "mstock");
    EXPECT_EQ(ReadInEveryProgram(dir, python), "") << source;
  }
}

}  // namespace
}  // namespace qrfx
