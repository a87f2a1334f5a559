// Directories of more than 255 securities: XMASTER and its F<n>.MWD files
// after MASTER's issues.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "databases/metastock_conversion.h"
#include "databases/metastock_files.h"
#include "databases/metastock_listing.h"
#include "shell/start_shell.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

using test::ReadFile;
using test::TestConversion;
using test::WriteFile;

// One daily bar for 1996-03-15, the day Convert asks for. Open, high and low are set off from
// close by -1, +1 and -2, so each printed column can be told apart: Close(10) has open 9, high 11,
// low 8 and volume 100.
SamplePrice Close(float close) {
  return {960315, close - 1, close + 1, close - 2, close, 100.0f, 5.0f, 0.0f};
}

// The extended flag puts the issue in XMASTER and its prices in an F<n>.MWD file; without it the
// issue would go to MASTER.
SampleIssue Extended(const char* ticker, int file_number, int fields, float close) {
  SampleIssue issue{ticker, std::string(ticker) + " CORP", file_number, fields, 'D', {Close(close)}};
  issue.extended = true;
  return issue;
}

// Two MASTER issues, three XMASTER ones of 6, 5 and 7 fields.
std::vector<SampleIssue> Database() {
  // The order here is the order of the output lines. Numbers 256, 257 and 300 leave a gap, so a
  // file number can't be worked out from a record's position. Two tickers are in lower case
  // because the output must give them in capitals.
  return {
      {"IBM", "INTL BUS MACHINES", 1, 7, 'D', {Close(10)}},
      {"ccbf", "CAROLINA FINCORP", 2, 5, 'D', {Close(20)}},
      Extended("ko", 256, 6, 30),
      Extended("PEP", 257, 5, 40),
      Extended("MSFT", 300, 7, 50),
  };
}

// CCBF and PEP have 5 fields, which leave no room for an open, so theirs prints as 0.0000.
const char kAll[] =
    "\"IBM\",9.0000,11.0000,8.0000,10.0000,100\r\n"
    "\"CCBF\",0.0000,21.0000,18.0000,20.0000,100\r\n"
    "\"KO\",29.0000,31.0000,28.0000,30.0000,100\r\n"
    "\"PEP\",0.0000,41.0000,38.0000,40.0000,100\r\n"
    "\"MSFT\",49.0000,51.0000,48.0000,50.0000,100\r\n";

using Result = test::RunOutcome;

// The run sees the test's temporary directory as C:\, so files written through t.Path turn up in
// its messages under that drive. The extra lines go last, after the keys given here.
Result Convert(TestConversion& t, const std::string& extra = "") {
  return test::RunParameterText(
      t, "Service=METASTOCK\nServiceDir=C:\\\nOutputData=" + t.Path("OUT.CSV") +
             "\nOutputFmt=Symbol,Open,High,Low,Close,Volume\nBegDate=03/15/96\nEndDate=03/15/96\n" + extra);
}

// The lines of kAll whose symbols are named.
std::string Only(std::initializer_list<const char*> symbols) {
  std::string out;
  std::string all = kAll;
  for (std::size_t at = 0; at < all.size();) {
    // Every line of kAll has to end in a newline: without one, find gives npos, end wraps to 0 and
    // the loop starts over for good.
    std::size_t end = all.find('\n', at) + 1;
    std::string line = all.substr(at, end - at);
    // The quotes are part of the match, so a symbol can't match a longer one that begins with it.
    // Lines keep kAll's order whatever the order of the arguments.
    for (const char* s : symbols)
      if (line.rfind("\"" + std::string(s) + "\"", 0) == 0) out += line;
    at = end;
  }
  return out;
}

// The spelling has to be the one SampleNames::kMixed gives the file, or a change would miss it on
// a file system that tells case apart.
std::string XMaster(TestConversion& t) { return t.Path("Xmaster"); }

TEST(MetaStockXMaster, IssuesOfBothIndexes) {
  struct Case {
    const char* what;
    std::function<void(TestConversion&)> change;  // after the directory is written
    // The ticker file's text; empty means no TickData key, so no issue is filtered out. An empty
    // line ends the list, which is why PEP after it is not converted, and the output follows the
    // indexes, not the list.
    std::string tickers;
    std::string expected;
    std::vector<int> reported_lines;  // "Error in File:C:\XMASTER (Line n)"
  } cases[] = {
      {"every issue, MASTER's first", [](TestConversion&) {}, "", kAll, {}},
      {"a ticker list picks from both", [](TestConversion&) {}, "ko\nIBM\n\nPEP\n", Only({"IBM", "KO"}), {}},
      {"truncated in its second record",
       [](TestConversion& t) { WriteFile(XMaster(t), ReadFile(XMaster(t)).substr(0, 150 * 2 + 70)); },
       "",
       Only({"IBM", "CCBF", "KO"}),
       {2}},
      {"a count beyond its records",
       [](TestConversion& t) {
         std::string x = ReadFile(XMaster(t));
         // Byte 10 of the header counts the issue records. Five are claimed and three exist, so
         // reading stops at the fourth with one report, not one for each absent record.
         x[10] = 5;
         WriteFile(XMaster(t), x);
       },
       "",
       kAll,
       {4}},
      {"a wrong header",
       [](TestConversion& t) {
         std::string x = ReadFile(XMaster(t));
         // With its header refused, XMASTER gives no issues at all, while MASTER's still convert.
         x[0] = 'X';
         WriteFile(XMaster(t), x);
       },
       "",
       Only({"IBM", "CCBF"}),
       {1}},
      {"shorter than its header",
       [](TestConversion& t) { WriteFile(XMaster(t), "broken file\n"); },
       "",
       Only({"IBM", "CCBF"}),
       {1}},
      {"a file number of MASTER's",
       [](TestConversion& t) {
         std::string x = ReadFile(XMaster(t));
         // Record 2 is PEP's, and bytes 65 and 66 hold its file number, low byte first. Both must
         // be set: 257 has a high byte of 1, so changing only the low one would give 511 instead
         // of 255. Just this record is dropped; MSFT after it is still read.
         x[150 * 2 + 65] = static_cast<char>(255);
         x[150 * 2 + 66] = 0;
         WriteFile(XMaster(t), x);
       },
       "",
       Only({"IBM", "CCBF", "KO", "MSFT"}),
       {2}},
      {"an intraday issue converts as well",
       [](TestConversion& t) {
         std::string x = ReadFile(XMaster(t));
         // Byte 62 of a record is its period, here MSFT's in record 3.
         x[150 * 3 + 62] = 'I';
         WriteFile(XMaster(t), x);
       },
       "",
       kAll,
       {}},
      {"no XMASTER",
       [](TestConversion& t) { std::filesystem::remove(XMaster(t)); },
       "",
       Only({"IBM", "CCBF"}),
       {}},
  };
  for (const Case& c : cases) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), Database(), SampleNames::kMixed);
    c.change(t);
    std::string extra;
    if (!c.tickers.empty()) {
      WriteFile(t.Path("TICKERS.TXT"), c.tickers);
      extra = "TickData=C:\\TICKERS.TXT\n";
    }
    Result r = Convert(t, extra);
    EXPECT_EQ(r.output, c.expected) << c.what << "\n" << r.window;
    // Damage in XMASTER is told only in the window; the status line stays free of errors, unlike
    // that of a missing price file.
    EXPECT_EQ(r.status, "0 No errors.\r\n") << c.what;
    std::size_t reports = 0;
    // Counting the reports as well as looking for each expected one catches a report too many.
    for (std::size_t at = 0; (at = r.window.find("|Error in File:", at)) != std::string::npos; ++at)
      ++reports;
    EXPECT_EQ(reports, c.reported_lines.size()) << c.what << r.window;
    for (int line : c.reported_lines) {
      std::string message = "|Error in File:C:\\XMASTER (Line " + std::to_string(line) + ")";
      EXPECT_NE(r.window.find(message), std::string::npos) << c.what << r.window;
    }
  }
}

TEST(MetaStockXMaster, FieldBitsChooseTheValues) {
  // The bits name the values present: here date, open, high, low and close,
  // stored in that order; the volume read is 0.
  TestConversion t;
  SampleIssue issue = Extended("BITS", 256, 5, 30);
  // These replace the layout that the count of 5 stands for by default: date, high, low, close and
  // volume. The count is the same, so a reader going by it alone would take the open for the high.
  issue.field_bits = kDateField | kOpenField | kHighField | kLowField | kCloseField;
  WriteMetaStockDirectory(t.dir.path(), {{"IBM", "", 1, 7, 'D', {Close(10)}}, issue});
  Result r = Convert(t);
  EXPECT_EQ(r.output,
            "\"IBM\",9.0000,11.0000,8.0000,10.0000,100\r\n\"BITS\",29.0000,31.0000,28.0000,30.0000,0\r\n");
}

TEST(MetaStockXMaster, MissingPriceFileCostsOnlyItsIssue) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), Database(), SampleNames::kMixed);
  std::filesystem::remove(t.Path("F257.MWD"));
  Result r = Convert(t);
  // MSFT comes after the missing file in the index, so its line shows that the run went on past
  // the failure, though the exit status still tells of it.
  EXPECT_EQ(r.output, Only({"IBM", "CCBF", "KO", "MSFT"}));
  EXPECT_EQ(r.exit_status, 16);
  EXPECT_EQ(r.status, "2 ERROR: can't find DAT file\r\n");
  EXPECT_NE(r.window.find("File: C:\\F257.MWD\nERROR: can't find DAT file\n"), std::string::npos) << r.window;
}

TEST(MetaStockXMaster, AnyBytesConvertOrStopWithAFileError) {
  // Random issue records behind a valid header: the run always ends, with
  // MASTER's issue written and at most a price file's error as its status.
  std::mt19937 random(12345);
  for (int round = 0; round < 40; ++round) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), Database(), SampleNames::kUpper);
    std::string x = ReadFile(t.Path("XMASTER"));
    std::size_t records = 1 + random() % 4;
    // One to four whole records follow the 150-byte header, then a partial one of 0 to 149 bytes,
    // so the file often ends inside a record.
    x.resize(150 * (records + 1) + random() % 150);
    for (std::size_t i = 150; i < x.size(); ++i) x[i] = static_cast<char>(random());
    // The count, 0 to 7, is drawn apart from the number of records and may be below or above it.
    x[10] = static_cast<char>(random() % 8);
    WriteFile(t.Path("XMASTER"), x);
    // Some of the random file numbers find a price file.
    for (int n : {256, 257, 300}) {
      std::string mwd = ReadFile(t.Path("F" + std::to_string(n) + ".MWD"));
      // The first four bytes stay as written because the price file's record count is among them;
      // the prices themselves become random.
      for (std::size_t i = 4; i < mwd.size(); ++i) mwd[i] = static_cast<char>(random());
      WriteFile(t.Path("F" + std::to_string(n) + ".MWD"), mwd);
    }
    Result r = Convert(t, "BegDate=01/01/51\nEndDate=12/31/50\n");
    EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 16 || r.exit_status == 14 || r.exit_status == 12)
        << r.exit_status;
    EXPECT_NE(r.window.find("|Conversion complete."), std::string::npos) << round;
    // Only the start is compared, since random records may or may not add lines after MASTER's.
    EXPECT_EQ(r.output.rfind("\"IBM\"", 0), 0u) << round;
  }
}

TEST(MetaStockXMaster, ListsEveryIssue) {
  // Long names from EMASTER and XMASTER in UTF-8, the values each record
  // holds, and the state of each price file.
  TestConversion t;
  auto issues = Database();
  issues[0].fields = 8;
  issues[0].period = 'I';
  issues[0].name = "INTL BUS MACHINES CORP";
  // Without a ticker the listing shows CAROLINA, taken from the name and put in capitals, while
  // the name column keeps its lower case.
  issues[1].ticker = "";
  issues[1].name = "carolina fincorp";
  // Bytes of Windows-1252, where 0x80 is the euro sign; the listing must give them as UTF-8.
  issues[4].name = "Soci\xE9t\xE9 \x80 MSFT";
  WriteMetaStockDirectory(t.dir.path(), issues, SampleNames::kLower);
  std::filesystem::remove(t.Path("f256.mwd"));
  std::string pep = ReadFile(t.Path("f257.mwd"));
  // The stored count is one more than the prices it stands for, so 4 announces 3 and the listing
  // says "short 1/3".
  pep[2] = 4;  // three records announced, one present
  WriteFile(t.Path("f257.mwd"), pep);
  // A missing or short price file is a state to list, not a failure, so the result is still 0. The
  // other columns of such a row are filled all the same, and file names print in capitals though
  // the disk has them in lower case.
  EXPECT_EQ(ListMetaStockDatabase(t.conv, t.dir.path()), 0);
  EXPECT_EQ(
      t.console.text(),
      "Data directory: " + t.dir.path() +
          "\n"
          "Index  File       Ticker          P Fields   Records       First       Last        Name\n"
          "    1  F1.DAT     IBM             I DTOHLCVI 1             1996-03-15  1996-03-15  INTL BUS "
          "MACHINES CORP\n"
          "    2  F2.DAT     CAROLINA        D DHLCV    1             1996-03-15  1996-03-15  carolina "
          "fincorp\n"
          "    3  F256.MWD   KO              D DOHLCV   missing       1996-03-15  1996-03-15  ko CORP\n"
          "    4  F257.MWD   PEP             D DHLCV    short 1/3     1996-03-15  1996-03-15  PEP CORP\n"
          "    5  F300.MWD   MSFT            D DOHLCVI  1             1996-03-15  1996-03-15  "
          "Soci\u00e9t\u00e9 \u20ac MSFT\n"
          "5 issues\n");
}

}  // namespace
}  // namespace qrfx
