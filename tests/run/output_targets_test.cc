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
#include "core/run_files.h"
#include "core/run_report.h"
#include "test_support.h"
#include "testing/metastock_writer.h"
#include "testing/telechart_writer.h"

namespace qrfx {
namespace {

using test::ReadFile;
using test::TempDir;
using test::TestConversion;
using test::WriteFile;
namespace fs = std::filesystem;

SamplePrice Price(long date, float close) {
  return {date, close - 0.5f, close + 1.0f, close - 1.0f, close, 1000.0f};
}

// yyymmdd with yyy = year - 1900: 1925, the last days of both centuries' ends, 2026.
std::vector<SampleIssue> CenturyDatabase() {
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
constexpr int kCenturyPrices = 9;

// The parameters of a run over the whole century database.
std::string CenturyRun(const TempDir& dir, const std::string& output) {
  return "Service=METASTOCK\nServiceDir=" + dir.path() + "\nOutputData=" + output +
         "\nBegDate=01/01/1900\nEndDate=12/31/2099\n";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(OutputTargets, CenturiesSurviveInEveryStyle) {
  struct Case {
    const char* keys;
    const char* file;  // relative to the run's folder
    const char* first;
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
      {"OutputStyle=AMIBROKER", "OUT.CSV", "CENT,19250102,000000,12.0000,13.5000,11.5000,12.5000,1000\r",
       "T,20260102,000000,24.5000,26.0000,24.0000,25.0000,1000\r"},
      {"OutputStyle=METASTOCK-ASCII", "OUT.CSV",
       "CENT,D,19250102,000000,12.0000,13.5000,11.5000,12.5000,1000\r",
       "T,D,20260102,000000,24.5000,26.0000,24.0000,25.0000,1000\r"},
  };
  for (const Case& c : cases) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
    test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("OUT.CSV")) + c.keys + "\n");
    EXPECT_EQ(r.status, "0 No errors.\r\n") << c.keys << r.window;
    std::vector<std::string> lines = Lines(ReadFile(t.Path(c.file)));
    ASSERT_GE(lines.size(), 2u) << c.keys;
    // The first price line follows the header lines, if any.
    auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l == c.first; });
    EXPECT_NE(first, lines.end()) << c.keys << ": no line " << c.first << "\n" << ReadFile(t.Path(c.file));
    EXPECT_EQ(lines.back(), c.last) << c.keys;
  }
}

TEST(OutputTargets, TeleChartYearsKeepTheirCentury) {
  TestConversion t;
  fs::create_directories(t.Path("TC/DATA"));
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
  WriteMetaStockDirectory(t.dir.path(), {{"OLD", "", 1, 7, 'D', DailySeries(250101, 12, 10.0f)}});
  test::RunOutcome r = test::RunParameterText(
      t, CenturyRun(t.dir, t.Path("OUT.CSV")) + "Frequency=W\nOutputStyle=CSV\nOutputFmt=Date\n");
  // The first price always opens the selection.
  EXPECT_EQ(r.output, "Date\n1925-01-01\n1925-01-02\n1925-01-09\n1925-01-16\n") << r.window;
}

TEST(OutputTargets, SqliteHoldsTheCenturies) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("PRICES.DB")));
  ASSERT_EQ(r.status, "0 No errors.\r\n") << r.window;
  EXPECT_TRUE(Contains(r.window, "Output data is in")) << r.window;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(t.Path("PRICES.DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT symbol, date, time, open, high, low, close, volume, open_interest "
                               "FROM prices ORDER BY date, symbol",
                               -1, &query, nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  while (sqlite3_step(query) == SQLITE_ROW) {
    std::ostringstream row;
    for (int i = 0; i < 9; ++i)
      row << (i ? "|" : "") << reinterpret_cast<const char*>(sqlite3_column_text(query, i));
    rows.push_back(row.str());
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kCenturyPrices));
  EXPECT_EQ(rows.front(), "CENT|1925-01-02||12.0|13.5|11.5|12.5|1000|0.0");
  // Stored as the text output shows it: 95.46 in single precision is 95.4600.
  EXPECT_EQ(rows.back(), "T|2026-01-02||24.5|26.0|24.0|25.0|1000|0.0");
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
    return row == "CENT|2026-01-02||94.96|96.46|94.46|95.46|1000|0.0";
  }));
}

bool HaveTool(const std::string& command);
std::pair<int, std::string> Shell(const std::string& dir, const std::string& command);
std::string ConvertWithQrfx(const TempDir& dir, const std::string& output,
                            const std::vector<std::string>& settings);

// Counts the prices stored, or -1 when the database cannot be read (a
// journal left by a killed run is rolled back on the way).
int StoredPrices(const std::string& path) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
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

TEST(OutputTargets, SqliteRunsAreWholeAndRepeatable) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
  const std::string db = t.Path("PRICES.SQLITE");
  std::string up_to_1999 = "Service=METASTOCK\nServiceDir=" + t.dir.path() + "\nOutputData=" + db +
                           "\nBegDate=01/01/1900\nEndDate=12/31/1999\n";
  test::RunParameterText(t, up_to_1999);
  ASSERT_EQ(StoredPrices(db), 5);
  // The same conversion again replaces its rows; a wider one adds the new prices only.
  test::RunParameterText(t, up_to_1999);
  EXPECT_EQ(StoredPrices(db), 5);
  test::RunParameterText(t, CenturyRun(t.dir, db));
  EXPECT_EQ(StoredPrices(db), kCenturyPrices);

  // A run that stops on a fatal error after some prices keeps none of them.
  TestConversion second;
  second.conv.params.OutputData.AssignUpperCased(db);
  ASSERT_EQ(OpenRunOutput(second.conv), 0);
  ResetPriceRecord(second.conv);
  PriceRecord& r = second.conv.price;
  r.Symbol = "NEW";
  r.Date = "03/26/96";
  r.Close = 1;
  ASSERT_EQ(EmitPriceRecord(second.conv, r), 0);
  ASSERT_EQ(ReportRunError(second.conv, kFileError, "SOMETHING"), kFileError);
  EXPECT_EQ(StoredPrices(db), kCenturyPrices);

  // A run with a MetaStock file error goes on past it, and keeps what it converted, as a text file does.
  TestConversion third;
  WriteMetaStockDirectory(third.dir.path(), CenturyDatabase());
  ASSERT_TRUE(fs::remove(third.Path("F3.DAT")));
  test::RunOutcome partial = test::RunParameterText(third, CenturyRun(third.dir, third.Path("PARTIAL.DB")));
  EXPECT_TRUE(Contains(partial.window, "can't find DAT file")) << partial.window;
  EXPECT_EQ(StoredPrices(third.Path("PARTIAL.DB")), kCenturyPrices - 1);
}

TEST(OutputTargets, AKilledSqliteRunChangesNothing) {
  if (!HaveTool("timeout")) QRFX_SKIP_OR_FAIL("timeout (coreutils) is not installed");
  TempDir dir;
  fs::create_directories(dir / "century");
  WriteMetaStockDirectory(dir / "century", CenturyDatabase());
  fs::create_directories(dir / "large");
  WriteMetaStockDirectory(dir / "large", LargeDatabase(255, 5000));
  auto run = [&](const std::string& service_dir, const std::string& prefix) {
    return Shell(dir.path(),
                 prefix + "'" + QRFX_BINARY +
                     "' --batch --set Service=METASTOCK --set ServiceDir=" + service_dir +
                     " --set BegDate=01/01/1900 --set EndDate=12/31/2099 --set OutputData=prices.db");
  };
  ASSERT_EQ(run("century", "").first, 0);
  ASSERT_EQ(StoredPrices(dir / "prices.db"), kCenturyPrices);
  // Killed a second into a run of 1,275,000 prices: long before its end.
  auto [status, text] = run("large", "timeout -s KILL 1 ");
  ASSERT_EQ(status, 128 + 9) << "the run ended before it was killed: " << text;
  // The next reader finds the database as it was before the run.
  EXPECT_EQ(StoredPrices(dir / "prices.db"), kCenturyPrices);
  auto [checked, integrity] = Shell(dir.path(), "sqlite3 prices.db 'PRAGMA integrity_check'");
  EXPECT_EQ(integrity, "ok\n") << "sqlite3 (scripts/install-deps.sh installs it) says " << checked;
}

TEST(OutputTargets, SqliteRefusesWhatIsNotADatabase) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), CenturyDatabase());
  WriteFile(t.Path("NOTES.DB"), "these are my notes\n");
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("NOTES.DB")));
  EXPECT_TRUE(r.status.rfind("2 Can't Process File:", 0) == 0) << r.status;
  EXPECT_EQ(ReadFile(t.Path("NOTES.DB")), "these are my notes\n");
  const auto& notes = t.console.notes();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
    return Contains(note, "as a SQLite database: file is not a database");
  })) << (notes.empty() ? "no notes" : notes.front());
  r = test::RunParameterText(t, "Service=METASTOCK\nServiceDir=" + t.dir.path() + "\nOutputStyle=SQLITE\n");
  EXPECT_EQ(r.status, "1 Invalid/Undefined Parameter:Output Data\r\n");
}

TEST(OutputTargets, OneFilePerSecurity) {
  struct Case {
    const char* output;  // below the run's folder
    const char* keys;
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
    fs::create_directory(t.Path("QUOTES"));
    test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path(c.output)) + c.keys + "\n");
    EXPECT_EQ(r.status, "0 No errors.\r\n") << c.output << r.window;
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(t.dir.path())) {
      std::string name = fs::relative(e.path(), t.dir.path()).string();
      if (e.is_regular_file() && (name.rfind("QUOTES/", 0) == 0 || name.rfind("PP", 0) == 0))
        files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files) << c.output;
    std::string cent = ReadFile(t.Path(c.files[1]));
    EXPECT_EQ(std::count(cent.begin(), cent.end(), '\n'), c.cent_lines) << c.output << "\n" << cent;
    EXPECT_TRUE(Contains(r.window, "Output data is in")) << r.window;
  }
}

TEST(OutputTargets, ASecurityThatComesBackAddsToItsFile) {
  TestConversion t;
  std::vector<SampleIssue> issues = CenturyDatabase();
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

TEST(OutputTargets, NoSecurityFileReplacesTheDownload) {
  TestConversion t;
  const std::string download =
      "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"\r\n"
      "\"CPL\",\"03/09/93\",32.375,-0.25,32.625,32.625,32.25,211400,\"   \"\r\n"
      "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \"\r\n";
  WriteFile(t.Path("CCBF.CSV"), download);
  test::RunOutcome r = test::RunParameterText(
      t, "Service=PRODIGY\nDnldData=" + t.Path("CCBF.CSV") + "\nOutputData=" + t.Path("%s.CSV") + "\n");
  EXPECT_EQ(r.status, "1 Invalid/Undefined Parameter:Output Data\r\n") << r.window;
  EXPECT_EQ(ReadFile(t.Path("CCBF.CSV")), download);
  EXPECT_FALSE(test::FileExists(t.Path("CPL.CSV"))) << "a stopped run leaves none of its files";
}

TEST(OutputTargets, ACheckRunLooksAtTheFolderOfTheSecurities) {
  TempDir dir;
  fs::create_directories(dir / "mstock");
  fs::create_directories(dir / "quotes");
  WriteMetaStockDirectory(dir / "mstock", CenturyDatabase());
  struct Case {
    const char* output;
    int exit_code;
  } cases[] = {{"OutputData=quotes/", 0}, {"OutputData=quotes/%s.txt", 0}, {"OutputData=missing/%s.txt", 2}};
  for (const Case& c : cases) {
    test::ProcessResult r = test::RunQrfx(
        {"--check", "--set", "Service=METASTOCK", "--set", "ServiceDir=mstock", "--set", c.output},
        dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.output << r.out << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "quotes")) << "a check writes nothing";
  }
}

TEST(OutputTargets, AFatalErrorTakesBackWhatTheRunWrote) {
  struct Case {
    const char* output;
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
    ResetPriceRecord(t.conv);
    PriceRecord& r = t.conv.price;
    r.Date = "03/26/96";
    r.Close = 1;
    for (const char* symbol : {"A", "B"}) {
      r.Symbol = symbol;
      EXPECT_EQ(EmitPriceRecord(t.conv, r), 0);
    }
    ReportError(t.conv, kFileError, "SOMETHING", -1);
    for (const std::string& name : c.gone)
      EXPECT_FALSE(test::FileExists(t.Path(name))) << c.output << " " << name;
    EXPECT_FALSE(RunOutputIsOpen(t.conv));
  }
}

// A security whose symbol and name hold code page 1252 letters (inside them:
// at their ends such bytes are trimmed as blanks are).
std::vector<SampleIssue> Cp1252Database() {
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
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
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
  WriteMetaStockDirectory(t.dir.path(), issues);
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("OUT.CSV")) + keys + "\n");
  EXPECT_EQ(r.status, "0 No errors.\r\n") << keys << r.window;
  return r;
}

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
      {"OutputStyle=AMIBROKER", "OUT.CSV",
       "M\u00dcNCHRE,20260102,000000,24.5000,26.0000,24.0000,25.0000,1000\r"},
      {"OutputStyle=METASTOCK-ASCII", "OUT.CSV",
       "M\u00dcNCHRE,D,20260102,000000,24.5000,26.0000,24.0000,25.0000,1000\r"},
  };
  for (const Case& c : cases) {
    TestConversion t;
    ConvertIssues(t, Cp1252Database(), c.keys);
    const std::string written = ReadFile(t.Path(c.file));
    EXPECT_EQ(Lines(written).back(), c.line) << c.keys;
    if (*c.keys != '\0') {
      EXPECT_TRUE(IsUtf8(written)) << c.keys << ": " << written;
    }
  }

  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), Cp1252Database());
  test::RunOutcome r = test::RunParameterText(t, CenturyRun(t.dir, t.Path("PRICES.DB")));
  ASSERT_EQ(r.status, "0 No errors.\r\n") << r.window;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(t.Path("PRICES.DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT symbol FROM prices", -1, &query, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), std::string("M\u00dcNCHRE"));
  sqlite3_finalize(query);
  sqlite3_close(db);
}

// Symbols that a naming rule would give one name, in the order the
// directory lists them.
std::vector<SampleIssue> SharedNameDatabase() {
  std::vector<SampleIssue> issues;
  int number = 1;
  for (const char* ticker : {"BRK/B", "BRK-B", "^GSPC", "GSPC", "A\"B", "A_B", "BRK_B"})
    issues.push_back({ticker, "", number++, 7, 'D', {Price(1260102, 10.0f + static_cast<float>(number))}});
  return issues;
}

TEST(OutputTargets, NamesARuleWouldShareStayDistinct) {
  struct Written {
    const char* symbol;
    const char* as;  // the name in the price lines, or the file of the security
  };
  struct Case {
    const char* keys;
    std::vector<Written> names;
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
    const bool files = std::string(c.keys) == "OutputStyle=PORTFOLIO";
    if (!files) {
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 7) << c.keys;
    }
    for (const Written& w : c.names) {
      if (files) {
        EXPECT_TRUE(Contains(ReadFile(t.Path(w.as)), "2026-01-02;")) << w.symbol << " " << w.as;
      } else {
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

TEST(OutputTargets, AListingInSqliteIsATableOfSecurities) {
  TempDir dir;
  fs::create_directories(dir / "mstock");
  std::vector<SampleIssue> issues = CenturyDatabase();
  issues.push_back({"CENT", "A CENTURY", 4, 7, 'D', {Price(1260105, 96.0f)}});  // comes back
  issues.push_back(Cp1252Database().front());
  issues.back().file_number = 5;
  WriteMetaStockDirectory(dir / "mstock", issues);
  auto list = [&] {
    return test::RunQrfx(
        {"--list-database", "mstock", "--set", "OutputStyle=SQLITE", "--set", "OutputData=list.db"},
        dir.path());
  };
  test::ProcessResult r = list();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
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

  test::ProcessResult refused =
      test::RunQrfx({"--list-database", "mstock", "--set", "OutputStyle=SQLITE"}, dir.path());
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(Contains(refused.err, "OutputData")) << refused.err;
}

TEST(OutputTargets, TheListingPadsItsColumnsByCharacters) {
  TempDir dir;
  fs::create_directories(dir / "mstock");
  WriteMetaStockDirectory(dir / "mstock", Cp1252Database());
  test::ProcessResult r = test::RunQrfx({"--list-database", "mstock"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[2].substr(0, lines[2].find(" D DOHLCV")), "    1  F1.DAT     M\u00dcNCHRE        ")
      << "the period P stands below its heading\n"
      << r.out;
}

// The programs that read the styles.

bool HaveTool(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in dir; its standard output and error together, and its exit status.
std::pair<int, std::string> Shell(const std::string& dir, const std::string& command) {
  std::string out = dir + "/.shell-out";
  int status = std::system(("cd '" + dir + "' && (" + command + ") >'" + out + "' 2>&1").c_str());
  std::string text = ReadFile(out);
  fs::remove(out);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Converts the century database with qrfx itself, the settings on its command line.
std::string ConvertWithQrfx(const TempDir& dir, const std::string& output,
                            const std::vector<std::string>& settings) {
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
  for (const std::string& s : settings) args.insert(args.end(), {"--set", s});
  test::ProcessResult r = test::RunQrfx(args, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return ReadFile(dir / output);
}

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
  EXPECT_EQ(Lines(prices).size(), static_cast<std::size_t>(kCenturyPrices) + 1);
  // Every commodity named must be declared, as the database listing declares them.
  test::ProcessResult listing =
      test::RunQrfx({"--list-database", "mstock", "--set", "OutputStyle=BEANCOUNT"}, dir.path());
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(
      listing.out,
      "1925-01-02 commodity CENT\n  name: \"A CENTURY\"\n1999-12-31 commodity BRK-B\n  name: \"CLASS B\"\n"
      "2026-01-02 commodity X-T\n  name: \"ONE LETTER\"\n");
  WriteFile(dir / "main.beancount",
            "plugin \"beancount.plugins.check_commodity\"\n1900-01-01 commodity USD\n" + listing.out +
                "include \"prices.beancount\"\n");
  auto [status, text] = Shell(dir.path(), "bean-check main.beancount");
  EXPECT_EQ(status, 0) << text << prices;
  EXPECT_EQ(text, "");
}

TEST_F(Consumer, LedgerAndHledgerReadThePriceLines) {
  if (!HaveTool("ledger") || !HaveTool("hledger"))
    QRFX_SKIP_OR_FAIL("ledger or hledger is not installed (scripts/install-deps.sh installs them)");
  std::string prices = ConvertWithQrfx(dir, "prices.ledger", {"OutputStyle=LEDGER"});
  // ledger reports the prices of the commodities that postings hold.
  WriteFile(dir / "main.ledger",
            "include prices.ledger\n\n2026/01/05 Opening\n    Assets:Broker    1 CENT\n"
            "    Assets:Broker    1 \"BRK/B\"\n    Assets:Broker    1 T\n    Equity:Opening\n");
  auto [status, text] = Shell(dir.path(), "ledger -f main.ledger prices");
  EXPECT_EQ(status, 0) << text;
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

// A Python that has pandas: Debian's python3-pandas belongs to the system's python3.
std::string PythonWithPandas() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (std::system((std::string(python) + " -c 'import pandas' >/dev/null 2>&1").c_str()) == 0)
      return python;
  }
  return {};
}

TEST_F(Consumer, PandasParsesTheCsvDates) {
  std::string python = PythonWithPandas();
  if (python.empty())
    QRFX_SKIP_OR_FAIL("pandas is not installed (scripts/install-deps.sh installs python3-pandas)");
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
  ConvertWithQrfx(dir, "prices.db", {});
  const char* query =
      "sqlite3 prices.db \"PRAGMA integrity_check; SELECT count(*), min(date), max(date) FROM prices; "
      "SELECT close FROM prices WHERE symbol = 'CENT' AND date = '2026-01-02' AND time = '';\"";
  auto [status, text] = Shell(dir.path(), query);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "ok\n9|1925-01-02|2026-01-02\n95.46\n");
  // A daily update of the same prices changes nothing.
  ConvertWithQrfx(dir, "prices.db", {"OutputStyle=SQLITE"});
  EXPECT_EQ(Shell(dir.path(), query).second, "ok\n9|1925-01-02|2026-01-02\n95.46\n");
}

// Reads the prices of a MetaStock directory in every journal style, with
// the declarations of its listing, in the programs that read them: beancount
// with every commodity declared once, ledger and hledger; and its CSV in
// pandas, its database in Python's sqlite3. Empty when all read it, else
// what went wrong.
std::string ReadInEveryProgram(const TempDir& dir, const std::string& python) {
  std::string problems;
  auto check = [&](const std::string& what, const std::pair<int, std::string>& result,
                   const std::string& want) {
    if (result.first != 0 || (want != "*" && result.second != want))
      problems += what + " (" + std::to_string(result.first) + "): " + result.second.substr(0, 600) + "\n";
  };
  auto list = [&](const std::string& style) {
    test::ProcessResult r =
        test::RunQrfx({"--list-database", "mstock", "--set", "OutputStyle=" + style}, dir.path());
    if (r.exit_code != 0) problems += "listing " + style + ": " + r.err + "\n";
    return r.out;
  };
  ConvertWithQrfx(dir, "prices.beancount", {"OutputStyle=BEANCOUNT"});
  WriteFile(dir / "main.beancount",
            "plugin \"beancount.plugins.check_commodity\"\n1900-01-01 commodity USD\n" + list("BEANCOUNT") +
                "include \"prices.beancount\"\n");
  check("bean-check", Shell(dir.path(), "bean-check main.beancount"), "");

  const std::string ledger = ConvertWithQrfx(dir, "prices.ledger", {"OutputStyle=LEDGER"});
  const std::string declared = list("LEDGER");
  // ledger shows the prices of the commodities that postings hold: one of
  // each declared commodity shows all prices only when the declarations
  // name what the prices name.
  std::string opening = "2099/12/31 Opening\n";
  for (const std::string& line : Lines(declared)) {
    const std::string name =
        line.substr(std::strlen("commodity "), line.find("  ;") - std::strlen("commodity "));
    opening += "    Assets:Broker    1 " + name + "\n";
  }
  WriteFile(dir / "main.ledger", "account Assets:Broker\naccount Equity:Opening\ncommodity USD\n" + declared +
                                     "include prices.ledger\n\n" + opening + "    Equity:Opening\n");
  const std::string prices = std::to_string(std::count(ledger.begin(), ledger.end(), '\n')) + "\n";
  // ledger shows one price a commodity and day (intraday prices share their day).
  std::set<std::string> days;
  for (const std::string& line : Lines(ledger))
    days.insert(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
  check("ledger", Shell(dir.path(), "ledger -f main.ledger --pedantic prices | wc -l"),
        std::to_string(days.size()) + "\n");
  check("hledger", Shell(dir.path(), "hledger -f main.ledger prices | wc -l"), prices);
  check("hledger commodities", Shell(dir.path(), "hledger -f main.ledger check commodities"), "");

  const std::string csv = ConvertWithQrfx(dir, "prices.csv", {"OutputStyle=CSV"});
  const auto lines = std::count(csv.begin(), csv.end(), '\n') - 1;
  check(
      "pandas",
      Shell(dir.path(),
            python +
                " -c \"import pandas as pd; print(len(pd.read_csv('prices.csv', dtype={'Symbol': str})))\""),
      std::to_string(lines) + "\n");
  ConvertWithQrfx(dir, "prices.db", {"OutputStyle=SQLITE"});
  check("sqlite3",
        Shell(dir.path(), python + " -c \"import sqlite3; print(len(sqlite3.connect('prices.db')"
                                   ".execute('SELECT symbol FROM prices').fetchall()))\""),
        "*");
  return problems;
}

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
  std::vector<SampleIssue> issues = SharedNameDatabase();
  issues.push_back(Cp1252Database().front());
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
    fs::create_directory_symlink(source, dir / "mstock");
    EXPECT_EQ(ReadInEveryProgram(dir, python), "") << source;
  }
}

}  // namespace
}  // namespace qrfx
