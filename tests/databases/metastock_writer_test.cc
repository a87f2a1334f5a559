// MetaStock directories as a target: what a run writes reads back to the
// same price lines as its source, its index entries describe the values and
// dates each security holds, the previous directory stays whole until
// the new one is complete, and an update adds only what is newer.

#include "databases/metastock_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/price_record.h"
#include "databases/metastock_files.h"
#include "databases/metastock_layout.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;
namespace ms = metastock;
using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::TestConversion;
using test::WriteFile;

// Every value of every price, as the CSV style writes them.
constexpr char kAllColumns[] =
    "OutputStyle=CSV\nOutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt\n";
constexpr char kAllDates[] = "BegDate=01/01/1900\nEndDate=12/31/2099\n";

// Converts what the input keys name into output as the style says; the status line.
std::string ConvertInput(const std::string& input, const std::string& output, const std::string& style) {
  TestConversion t({2026, 1, 1});
  test::RunOutcome r = test::RunParameterText(t, input + "\nOutputData=" + output + "\n" + style + kAllDates);
  return r.status;
}

// Converts the MetaStock directory source into output as the style says; the status line.
std::string Convert(const std::string& source, const std::string& output, const std::string& style) {
  return ConvertInput("Service=METASTOCK\nServiceDir=" + source, output, style);
}

// The source's CSV, and the CSV of the directory written from it.
struct RoundTrip {
  std::string direct;
  std::string back;
};

RoundTrip ConvertBothWays(const TempDir& dir, const std::vector<SampleIssue>& issues) {
  fs::create_directory(dir / "src");
  WriteMetaStockDirectory(dir / "src", issues);
  RoundTrip r;
  EXPECT_EQ(Convert(dir / "src", dir / "direct.csv", kAllColumns), "0 No errors.\r\n");
  EXPECT_EQ(Convert(dir / "src", dir / "out", "OutputStyle=METASTOCK\n"), "0 No errors.\r\n");
  EXPECT_EQ(Convert(dir / "out", dir / "back.csv", kAllColumns), "0 No errors.\r\n");
  r.direct = ReadFile(dir / "direct.csv");
  r.back = ReadFile(dir / "back.csv");
  return r;
}

// Index entry n (from 1) of an index file, as parse reads records of its size.
IssueInfo IndexEntry(const std::string& file, std::size_t record,
                     void (*parse)(const std::uint8_t*, IssueInfo&), std::size_t n) {
  const std::string bytes = ReadFile(file);
  IssueInfo info;
  EXPECT_GE(bytes.size(), record * (n + 1)) << file;
  if (bytes.size() >= record * (n + 1))
    parse(reinterpret_cast<const std::uint8_t*>(bytes.data()) + record * n, info);
  return info;
}
IssueInfo MasterEntry(const std::string& dir, std::size_t n) {
  return IndexEntry(dir + "/MASTER", ms::kMasterRecordSize, ParseIssueRecord, n);
}
IssueInfo EMasterEntry(const std::string& dir, std::size_t n) {
  return IndexEntry(dir + "/EMASTER", ms::kEMasterRecordSize, ParseEMasterRecord, n);
}

// count bars on date, a minute apart from 09:30.
std::vector<SamplePrice> MinuteBars(long date, int count) {
  std::vector<SamplePrice> bars;
  for (int i = 0; i < count; ++i) {
    const float close = 20.0f + static_cast<float>(i) / 8.0f;
    bars.push_back({date, close, close + 0.5f, close - 0.5f, close, 100.0f + static_cast<float>(i), 7.0f,
                    static_cast<float>(93000 + i * 100)});
  }
  return bars;
}

TEST(MetaStockWriter, SecuritiesReadBackToTheSameLines) {
  struct Case {
    const char* what;
    SampleIssue issue;
    std::uint8_t bits;   // the written layout
    char period;         // the written period
    const char* ticker;  // the written ticker
    long first, last;    // the written dates
  };
  const std::vector<SamplePrice> daily = DailySeries(1251201, 20, 50.0f);
  const Case cases[] = {
      {"5 values", {"IBM", "IBM", 1, 5, 'D', daily}, 0x1F, 'D', "IBM", 1251201, 1251226},
      {"6 values", {"IBM", "IBM", 1, 6, 'D', daily}, 0x3F, 'D', "IBM", 1251201, 1251226},
      {"7 values", {"IBM", "IBM", 1, 7, 'D', daily}, 0x7F, 'D', "IBM", 1251201, 1251226},
      {"8 values, intraday",
       {"ES", "ES", 1, 8, 'I', MinuteBars(1260105, 30)},
       0xFF,
       'I',
       "ES",
       1260105,
       1260105},
      {"6 intraday values",
       {"ES", "ES", 1, 6, 'I', MinuteBars(1260105, 3)},
       0x9F,
       'I',
       "ES",
       1260105,
       1260105},
      {"weekly", {"WK", "WK", 1, 5, 'W', daily}, 0x1F, 'W', "WK", 1251201, 1251226},
      {"digits only", {"600519", "600519", 1, 5, 'D', daily}, 0x1F, 'D', "600519", 1251201, 1251226},
      {"14 characters",
       {"ABCDEFGHIJKLMN", "X", 1, 5, 'D', daily},
       0x1F,
       'D',
       "ABCDEFGHIJKLMN",
       1251201,
       1251226},
      {"one record", {"ONE", "ONE", 1, 7, 'D', {daily[3]}}, 0x7F, 'D', "ONE", 1251204, 1251204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RoundTrip r = ConvertBothWays(dir, {c.issue});
    EXPECT_EQ(r.back, r.direct);
    EXPECT_GT(std::count(r.direct.begin(), r.direct.end(), '\n'), 1);
    for (const IssueInfo& e : {MasterEntry(dir / "out", 1), EMasterEntry(dir / "out", 1)}) {
      EXPECT_EQ(e.file_number, 1);
      EXPECT_EQ(e.field_bits, c.bits);
      EXPECT_EQ(e.number_of_fields, std::popcount(c.bits));
      EXPECT_EQ(e.period, c.period);
      EXPECT_EQ(e.ticker.view(), c.ticker);
      EXPECT_EQ(static_cast<long>(e.start_date), c.first);
      EXPECT_EQ(static_cast<long>(e.end_date), c.last);
    }
    EXPECT_FALSE(FileExists(dir / "out/XMASTER"));
  }
}

// The parts of text between the separators (an empty last part left off).
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  if (from < text.size()) parts.push_back(text.substr(from));
  return parts;
}

// The lines of a CSV output, sorted: a directory gives each security's
// prices together, a delimited file as they come.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A line of kAllColumns whose input had no high and low, as a directory
// holds it: its smallest layout keeps the close as both.
std::string WithCloseAsHighAndLow(const std::string& line) {
  std::vector<std::string> fields = Split(line + ",", ',');
  if (fields.size() != 9 || !fields[4].empty() || !fields[5].empty()) return line;
  fields[4] = fields[5] = fields[6];
  std::string joined = fields[0];
  for (std::size_t i = 1; i < fields.size(); ++i) joined += "," + fields[i];
  return joined;
}

TEST(MetaStockWriter, DelimitedFilesReadBackThroughTheDirectoryToTheSamePrices) {
  TempDir dir;
  test::CopyTree(test::SourceDir() + "/examples/csv-to-metastock", dir.path());
  // Bars of a day beside the example's daily prices, out of time order.
  WriteFile(dir / "quotes/intraday.csv",
            "Symbol,Date,Time,Open,High,Low,Close,Volume\n"
            "ES,2024-01-02,09:31,4780.25,4781.5,4779.75,4781.25,1520\n"
            "ES,2024-01-02,09:30,4779.5,4780.5,4778.75,4780.25,2210\n"
            "ES,2024-01-02,09:32,4781.25,4782,4780.5,4781.75,1335\n");
  const std::string input = "Service=CSV\nDnldData=" + (dir / "quotes/*.csv");
  ASSERT_EQ(ConvertInput(input, dir / "direct.csv", kAllColumns), "0 No errors.\r\n");
  ASSERT_EQ(ConvertInput(input, dir / "out/MSDATA", "OutputStyle=METASTOCK\n"), "0 No errors.\r\n");
  ASSERT_EQ(Convert(dir / "out/MSDATA", dir / "back.csv", kAllColumns), "0 No errors.\r\n");

  std::vector<std::string> direct = SortedLines(ReadFile(dir / "direct.csv"));
  ASSERT_GT(direct.size(), 10u);
  EXPECT_NE(std::find(direct.begin(), direct.end(),
                      "ES,2024-01-02,09:30:00,4779.5000,4780.5000,4778.7500,"
                      "4780.2500,2210,"),
            direct.end());
  for (std::string& line : direct) line = WithCloseAsHighAndLow(line);
  std::sort(direct.begin(), direct.end());
  EXPECT_EQ(SortedLines(ReadFile(dir / "back.csv")), direct);
}

TEST(MetaStockWriter, LongerSymbolIsCutToTheTickerField) {
  TempDir dir;
  RoundTrip r = ConvertBothWays(dir, {{"ABCDEFGHIJKLMNO", "X", 1, 5, 'D', DailySeries(960102, 2, 5.0f)}});
  EXPECT_EQ(MasterEntry(dir / "out", 1).ticker.view(), "ABCDEFGHIJKLMN");
  EXPECT_NE(r.direct.find("\nABCDEFGHIJKLMNO,1996-01-02,"), std::string::npos) << r.direct;
  EXPECT_NE(r.back.find("\nABCDEFGHIJKLMN,1996-01-02,"), std::string::npos) << r.back;
}

TEST(MetaStockWriter, SecuritiesBeyond255GoToXMaster) {
  std::vector<SampleIssue> issues;
  for (int i = 1; i <= 300; ++i) {
    SampleIssue issue{"S" + std::to_string(i),
                      "ISSUE NUMBER " + std::to_string(i) + " OF A LONG LIST",
                      i,
                      5 + i % 3,
                      'D',
                      DailySeries(1250102, 1 + i % 4, static_cast<float>(i))};
    issue.extended = i > 255;
    issues.push_back(issue);
  }
  TempDir dir;
  RoundTrip r = ConvertBothWays(dir, issues);
  EXPECT_EQ(r.back, r.direct);
  EXPECT_TRUE(FileExists(dir / "out/F255.DAT"));
  EXPECT_FALSE(FileExists(dir / "out/F256.DAT"));
  EXPECT_TRUE(FileExists(dir / "out/F256.MWD"));
  EXPECT_TRUE(FileExists(dir / "out/F300.MWD"));
  const std::string master = ReadFile(dir / "out/MASTER");
  const std::string xmaster = ReadFile(dir / "out/XMASTER");
  EXPECT_EQ(master.size(), 256 * ms::kMasterRecordSize);
  EXPECT_EQ(static_cast<unsigned char>(master[ms::kMasterCount]), 255);
  ASSERT_EQ(xmaster.size(), 46 * ms::kXMasterRecordSize);
  EXPECT_EQ(static_cast<unsigned char>(xmaster[ms::kXMasterCount]), 45);
  IssueInfo last;
  ParseXMasterRecord(reinterpret_cast<const std::uint8_t*>(xmaster.data()) + 45 * ms::kXMasterRecordSize,
                     last);
  EXPECT_EQ(last.file_number, 300);
  EXPECT_EQ(last.ticker.view(), "S300");
  // The source's long names: whole in EMASTER and XMASTER, cut in MASTER.
  EXPECT_EQ(last.name.view(), "ISSUE NUMBER 300 OF A LONG LIST");
  EXPECT_EQ(EMasterEntry(dir / "out", 1).long_name.view(), "ISSUE NUMBER 1 OF A LONG LIST");
  EXPECT_EQ(MasterEntry(dir / "out", 1).name.view(), "ISSUE NUMBER 1 O");
}

// A writer used directly, as the run does, on records built here.
class WriterRun : public ::testing::Test {
 protected:
  static PriceRecord Price(const char* symbol, const char* date, double close, std::int32_t time = -1) {
    PriceRecord r;
    r.Symbol = symbol;
    r.Date = date;
    r.Close = close;
    r.High = close + 1;
    r.Low = close - 1;
    r.Volume = 10;
    r.Time = time;
    r.Held = kHeldQuote;
    return r;
  }
  void Add(const char* symbol, const char* date, double close, std::int32_t time = -1) {
    ASSERT_TRUE(writer_.Write(Price(symbol, date, close, time))) << writer_.error();
  }
  // Writes the prices into the directory "out" with a writer of their own,
  // adding to what it holds where update says; the notes it leaves.
  std::vector<std::string> WriteDirectory(const std::vector<PriceRecord>& prices, bool update) {
    MetaStockWriter writer('D');
    EXPECT_TRUE(writer.Open(dir_ / "out", update)) << writer.error();
    // As the run's output does: what the directory holds is passed over.
    for (const PriceRecord& r : prices) {
      if (writer.Holds(r)) continue;
      EXPECT_TRUE(writer.Write(r)) << writer.error();
    }
    EXPECT_TRUE(writer.Commit()) << writer.error();
    return writer.notes();
  }
  // The written directory's price lines.
  std::string Lines() {
    EXPECT_EQ(Convert(dir_ / "out", dir_ / "back.csv", "OutputStyle=CSV\n"), "0 No errors.\r\n");
    return ReadFile(dir_ / "back.csv");
  }

  TempDir dir_;
  MetaStockWriter writer_{'D'};
};

TEST_F(WriterRun, PricesAreSortedAndASymbolThatComesBackJoinsItsSecurity) {
  ASSERT_TRUE(writer_.Open(dir_ / "out")) << writer_.error();
  Add("AAA", "01/03/96", 3);
  Add("AAA", "01/02/96", 2);
  Add("BBB", "01/02/96", 7);
  Add("AAA", "01/04/96", 4);
  Add("AAA", "12/29/95", 1);
  ASSERT_TRUE(writer_.Commit()) << writer_.error();
  EXPECT_EQ(Lines(),
            "Symbol,Date,Open,High,Low,Close,Volume\n"
            "AAA,1995-12-29,,2.0000,0.0000,1.0000,10\n"
            "AAA,1996-01-02,,3.0000,1.0000,2.0000,10\n"
            "AAA,1996-01-03,,4.0000,2.0000,3.0000,10\n"
            "AAA,1996-01-04,,5.0000,3.0000,4.0000,10\n"
            "BBB,1996-01-02,,8.0000,6.0000,7.0000,10\n");
  EXPECT_FALSE(FileExists(dir_ / "out/F3.DAT"));
}

TEST_F(WriterRun, BarsOfADayAreSortedByTime) {
  ASSERT_TRUE(writer_.Open(dir_ / "out"));
  Add("ES", "01/02/96", 3, 100000);
  Add("ES", "01/02/96", 1, 93000);
  Add("ES", "01/01/96", 9, 160000);
  ASSERT_TRUE(writer_.Commit());
  EXPECT_EQ(MasterEntry(dir_ / "out", 1).period, 'I');
  EXPECT_EQ(Lines(),
            "Symbol,Date,Time,Open,High,Low,Close,Volume\n"
            "ES,1996-01-01,16:00:00,,10.0000,8.0000,9.0000,10\n"
            "ES,1996-01-02,09:30:00,,2.0000,0.0000,1.0000,10\n"
            "ES,1996-01-02,10:00:00,,4.0000,2.0000,3.0000,10\n");
}

TEST_F(WriterRun, RefusesWhatTheFormatCannotHold) {
  // A file where the directory should be.
  WriteFile(dir_ / "file", "keep");
  EXPECT_FALSE(writer_.Open(dir_ / "file"));
  EXPECT_EQ(ReadFile(dir_ / "file"), "keep");

  ASSERT_TRUE(writer_.Open(dir_ / "out"));
  PriceRecord r;
  r.Symbol = "X";
  r.Close = 1;
  r.Date = "13/01/96";
  EXPECT_FALSE(writer_.Write(r));
  EXPECT_NE(writer_.error().find("13/01/96"), std::string::npos) << writer_.error();

  // One price more than a price file counts.
  r.Date = "01/02/96";
  for (std::size_t i = 0; i < MetaStockWriter::kMaxRecords; ++i) ASSERT_TRUE(writer_.Write(r));
  EXPECT_FALSE(writer_.Write(r));
  EXPECT_NE(writer_.error().find("65534"), std::string::npos) << writer_.error();
  writer_.Discard();
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// The files of a folder by name (its subfolders' by path).
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = ReadFile(e.path());
  return files;
}

// A price at or before the newest its security holds is not added; a
// security without times holds its newest day whole.
TEST_F(WriterRun, OnlyPricesAfterTheNewestStoredAreAdded) {
  struct Case {
    const char* what;
    std::vector<PriceRecord> held, update;
    const char* lines;
  } cases[] = {
      {"daily",
       {Price("A", "01/02/96", 2), Price("A", "01/03/96", 3)},
       {Price("A", "01/01/96", 9), Price("A", "01/03/96", 9), Price("A", "01/05/96", 5),
        Price("A", "01/04/96", 4)},
       "Symbol,Date,Open,High,Low,Close,Volume\n"
       "A,1996-01-02,,3.0000,1.0000,2.0000,10\n"
       "A,1996-01-03,,4.0000,2.0000,3.0000,10\n"
       "A,1996-01-04,,5.0000,3.0000,4.0000,10\n"
       "A,1996-01-05,,6.0000,4.0000,5.0000,10\n"},
      {"intraday",
       {Price("ES", "01/02/96", 1, 93000), Price("ES", "01/02/96", 2, 100000)},
       {Price("ES", "01/02/96", 9, 100000), Price("ES", "01/02/96", 9, 95900), Price("ES", "01/02/96", 9),
        Price("ES", "01/02/96", 3, 100100)},
       "Symbol,Date,Time,Open,High,Low,Close,Volume\n"
       "ES,1996-01-02,09:30:00,,2.0000,0.0000,1.0000,10\n"
       "ES,1996-01-02,10:00:00,,3.0000,1.0000,2.0000,10\n"
       "ES,1996-01-02,10:01:00,,4.0000,2.0000,3.0000,10\n"},
      {"a ticker of other case, a new security",
       {Price("a", "01/02/96", 2)},
       {Price("A", "01/02/96", 9), Price("A", "01/03/96", 3), Price("B", "01/01/96", 1)},
       "Symbol,Date,Open,High,Low,Close,Volume\n"
       "A,1996-01-02,,3.0000,1.0000,2.0000,10\n"
       "A,1996-01-03,,4.0000,2.0000,3.0000,10\n"
       "B,1996-01-01,,2.0000,0.0000,1.0000,10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "out");
    WriteDirectory(c.held, false);
    WriteDirectory(c.update, true);
    EXPECT_EQ(Lines(), c.lines);
  }
}

// An update refuses what a price file cannot hold as a run without one does.
TEST_F(WriterRun, UpdateRefusesADateAPriceFileCannotHold) {
  WriteDirectory({Price("A", "01/02/96", 2)}, false);
  MetaStockWriter writer('D');
  ASSERT_TRUE(writer.Open(dir_ / "out", true)) << writer.error();
  EXPECT_FALSE(writer.Write(Price("A", "13/01/96", 3)));
  EXPECT_NE(writer.error().find("13/01/96"), std::string::npos) << writer.error();
}

// A security keeps the layout its file has: values it has no room for are
// left out, and the run is told.
TEST_F(WriterRun, StoredLayoutIsKeptAndWhatItCannotHoldIsNoted) {
  WriteDirectory({Price("A", "01/02/96", 2)}, false);
  PriceRecord with_open = Price("A", "01/03/96", 3, 93000);
  with_open.Open = 2.5;
  with_open.Held |= kHeldOpen;
  const std::vector<std::string> notes = WriteDirectory({with_open}, true);
  EXPECT_EQ(Lines(),
            "Symbol,Date,Open,High,Low,Close,Volume\n"
            "A,1996-01-02,,3.0000,1.0000,2.0000,10\n"
            "A,1996-01-03,,4.0000,2.0000,3.0000,10\n");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "A: F1.DAT keeps its layout of 5 values a price, without the new prices' time, open");
}

// A directory copied from a DOS disk spells its files in lower case: the
// update writes them under their own names, and a price file no index
// lists keeps its number.
TEST_F(WriterRun, FilesKeepTheirSpellingAndAnUnlistedPriceFileItsNumber) {
  fs::create_directory(dir_ / "out");
  WriteMetaStockDirectory(dir_ / "out", {{"IBM", "IBM", 1, 5, 'D', DailySeries(960102, 3, 5.0f)}},
                          SampleNames::kLower);
  WriteFile(dir_ / "out/f2.dat", "not listed");
  WriteDirectory({Price("IBM", "02/01/96", 9), Price("NEW", "02/01/96", 1)}, true);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Files(dir_ / "out")) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"F3.DAT", "f1.dat", "f2.dat", "master"}));
  EXPECT_EQ(ReadFile(dir_ / "out/f2.dat"), "not listed");
  const std::string lines = Lines();
  EXPECT_NE(lines.find("\nIBM,1996-02-01,"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\nNEW,1996-02-01,"), std::string::npos) << lines;
}

TEST_F(WriterRun, PreviousDirectoryStaysUntilTheNewOneIsComplete) {
  ASSERT_TRUE(writer_.Open(dir_ / "out"));
  for (const char* symbol : {"A", "B", "C"}) Add(symbol, "01/02/96", 5);
  ASSERT_TRUE(writer_.Commit());
  // Files of the user's beside the directory's own, and a price file no index lists.
  WriteFile(dir_ / "out/notes.txt", "mine");
  WriteFile(dir_ / "out/F9.DOP", "old");
  fs::create_directory(dir_ / "out/Intraday");
  WriteFile(dir_ / "out/Intraday/MASTER", "kept");
  const auto previous = Files(dir_ / "out");

  // Discarded: nothing changes, nothing is left beside it.
  MetaStockWriter discarded('D');
  ASSERT_TRUE(discarded.Open(dir_ / "out"));
  PriceRecord r;
  r.Symbol = "NEW";
  r.Date = "01/05/96";
  r.Close = 9;
  ASSERT_TRUE(discarded.Write(r));
  discarded.Discard();
  EXPECT_EQ(Files(dir_ / "out"), previous);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);

  // Committed: the directory is the new one, the user's files stay.
  MetaStockWriter next('D');
  ASSERT_TRUE(next.Open(dir_ / "out"));
  ASSERT_TRUE(next.Write(r));
  ASSERT_TRUE(next.Commit()) << next.error();
  const auto now = Files(dir_ / "out");
  EXPECT_EQ(now.at("notes.txt"), "mine");
  EXPECT_EQ(now.at("Intraday/MASTER"), "kept");
  EXPECT_EQ(now.count("F9.DOP"), 0u);
  EXPECT_EQ(now.count("F2.DAT"), 0u);
  // Without a high and low the bar is its close.
  EXPECT_EQ(Lines(), "Symbol,Date,Open,High,Low,Close,Volume\nNEW,1996-01-05,,9.0000,9.0000,9.0000,0\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()),
            2);  // out, back.csv
}

TEST(MetaStockWriter, RunThatLosesItsOutputLeavesThePreviousDirectory) {
  TempDir dir;
  fs::create_directory(dir / "src");
  WriteMetaStockDirectory(dir / "src", {{"IBM", "IBM", 1, 5, 'D', DailySeries(960102, 3, 5.0f)}});
  ASSERT_EQ(Convert(dir / "src", dir / "out", "OutputStyle=METASTOCK\n"), "0 No errors.\r\n");
  const auto previous = Files(dir / "out");
  // A download of one price more than a security's price file can count.
  std::string download;
  for (std::size_t i = 0; i <= MetaStockWriter::kMaxRecords; ++i)
    download += "\"S\",\"03/09/93\",38.75,0,1,2,1,100,\"\"\r\n";
  WriteFile(dir / "q.csv", download);
  TestConversion t({2026, 1, 1});
  test::RunOutcome r =
      test::RunParameterText(t, "Service=PRODIGY\nDnldData=" + dir / "q.csv" + "\nOutputData=" + dir / "out" +
                                    "\nOutputStyle=METASTOCK\n");
  EXPECT_EQ(r.status.rfind("2 Can't Process File:", 0), 0u) << r.status;
  const std::vector<std::string>& notes = t.console.notes();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
    return n.find("more than 65534 prices") != std::string::npos;
  }));
  EXPECT_EQ(Files(dir / "out"), previous);
}

TEST(MetaStockWriter, FileNamesOfADirectory) {
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {{"MASTER", true},   {"emaster", true},  {"XMaster", true},    {"F1.DAT", true},
               {"f255.dat", true}, {"F256.MWD", true}, {"F12.DOP", true},    {"F.DAT", false},
               {"FX.DAT", false},  {"F1.TXT", false},  {"notes.txt", false}, {"MASTER.BAK", false}};
  for (const Case& c : cases) EXPECT_EQ(IsMetaStockFileName(c.name), c.ours) << c.name;
}

}  // namespace
}  // namespace qrfx
