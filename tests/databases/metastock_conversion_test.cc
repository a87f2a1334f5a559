/*
 * Runs whole METASTOCK conversions over small databases written to a temporary folder and compares
 * the output file, the status and the window text with what is expected. A test writes the
 * database and perhaps a ticker list, then passes parameter lines to Convert, which puts the
 * service and output path in front and returns the outcome of the run. The database has to be on
 * disk before Convert is called. Two tests do without Convert: one reads a TickerList directly,
 * the other compares the bundled example with freshly generated files.
 */
#include "databases/metastock_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "databases/database_context.h"
#include "databases/metastock_files.h"
#include "databases/ticker_list.h"
#include "run/conversion_run.h"
#include "shell/start_shell.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

using test::TestConversion;
using test::WriteFile;

// Dates are stored as (year - 1900) * 10000 + month * 100 + day, so 960315 is 03/15/96 and 1261221
// is 12/21/26. The two zeros are open interest and time.
SamplePrice Price(long date, float open, float high, float low, float close, float volume) {
  return {date, open, high, low, close, volume, 0.0f, 0.0f};
}

// Three issues of 7, 5 and 6 fields; CCBF is stored in lower case.
std::vector<SampleIssue> SmallDatabase() {
  // 03/15/96 is the one day the three issues share, so a window of that day shows each of them
  // once. Many expected texts below repeat these figures, so a changed price or date has to be
  // carried into them.
  return {
      {"IBM",
       "INTL BUS MACHINES",
       1,
       7,
       'D',
       {Price(960314, 34.5f, 35.125f, 34.25f, 34.375f, 3648.0f),
        Price(960315, 34.375f, 35.0f, 34.0f, 34.75f, 123449.0f),
        Price(960318, 35.0f, 36.0f, 34.5f, 35.5f, 0.0f)}},
      {"ccbf", "CAROLINA FINCORP", 2, 5, 'D', {Price(960315, 0.0f, 51.0f, 50.0f, 50.5f, 58.0f)}},
      {"DELL",
       "DELL COMPUTER",
       3,
       6,
       'D',
       {Price(960315, 20.0f, 21.0f, 19.5f, 20.25f, 1000.0f), Price(991231, 40.0f, 41.0f, 39.0f, 40.5f, 10.0f),
        Price(1000103, 41.0f, 42.0f, 40.0f, 41.5f, 20.0f),
        Price(1261221, 60.0f, 61.0f, 59.5f, 60.25f, 30.0f)}},
  };
}

using RunResult = test::RunOutcome;

// Runs a parameter file of the given lines as the shell would.
RunResult Convert(TestConversion& t, const std::string& par_lines) {
  // The given lines are appended as they are, so they must carry their own line ends.
  return test::RunParameterText(t, "Service=METASTOCK\nOutputData=" + t.Path("OUT.CSV") + "\n" + par_lines);
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

const char kAllColumns[] = "OutputFmt=Symbol,Date,Open,High,Low,Close,Volume\n";

TEST(MetaStockConversion, WindowsTickersAndVolumes) {
  // Expected lines follow the order of the database, not of the ticker list: a list naming DELL
  // before CCBF still gives CCBF first. With a divisor of 100 the volume 58 becomes 1 and 123449
  // becomes 1234. The end year 26 means 2026, while 19991231 is read as year, month and day and
  // shuts out the prices from 2000 on.
  struct Case {
    const char* what;
    std::string par;
    std::string tickers;  // TICKERS.TXT when not empty
    std::string expected;
  } cases[] = {
      {"one day, every issue, every layout", "BegDate=03/15/96\nEndDate=03/15/96\n", "",
       Lines({R"("IBM","03/15/96",34.3750,35.0000,34.0000,34.7500,123449)",
              R"("CCBF","03/15/96",0.0000,51.0000,50.0000,50.5000,58)",
              R"("DELL","03/15/96",20.0000,21.0000,19.5000,20.2500,1000)"})},
      {"volume divisor", "BegDate=03/15/96\nEndDate=03/15/96\nVolumeDiv=100\n", "",
       Lines({R"("IBM","03/15/96",34.3750,35.0000,34.0000,34.7500,1234)",
              R"("CCBF","03/15/96",0.0000,51.0000,50.0000,50.5000,1)",
              R"("DELL","03/15/96",20.0000,21.0000,19.5000,20.2500,10)"})},
      {"a window of days, in file order", "BegDate=03/14/96\nEndDate=03/18/96\n", "ibm\n",
       Lines({R"("IBM","03/14/96",34.5000,35.1250,34.2500,34.3750,3648)",
              R"("IBM","03/15/96",34.3750,35.0000,34.0000,34.7500,123449)",
              R"("IBM","03/18/96",35.0000,36.0000,34.5000,35.5000,0)"})},
      {"a blank line ends the ticker list", "BegDate=03/15/96\nEndDate=03/15/96\n",
       " \"dell\" \r\nccbf\n\nIBM\n",
       Lines({R"("CCBF","03/15/96",0.0000,51.0000,50.0000,50.5000,58)",
              R"("DELL","03/15/96",20.0000,21.0000,19.5000,20.2500,1000)"})},
      {"a ticker list that names nothing", "BegDate=03/15/96\nEndDate=03/15/96\n", "MSFT\n", ""},
      {"years from 2000 on", "BegDate=12/31/99\nEndDate=12/31/26\n", "DELL\n",
       Lines({R"("DELL","12/31/99",40.0000,41.0000,39.0000,40.5000,10)",
              R"("DELL","01/03/00",41.0000,42.0000,40.0000,41.5000,20)",
              R"("DELL","12/21/26",60.0000,61.0000,59.5000,60.2500,30)"})},
      {"four-digit years keep their century", "BegDate=01/01/1900\nEndDate=12/31/2099\n", "DELL\n",
       Lines({R"("DELL","03/15/96",20.0000,21.0000,19.5000,20.2500,1000)",
              R"("DELL","12/31/99",40.0000,41.0000,39.0000,40.5000,10)",
              R"("DELL","01/03/00",41.0000,42.0000,40.0000,41.5000,20)",
              R"("DELL","12/21/26",60.0000,61.0000,59.5000,60.2500,30)"})},
      {"a four-digit end year before 2000", "BegDate=01/01/1990\nEndDate=19991231\n", "DELL\n",
       Lines({R"("DELL","03/15/96",20.0000,21.0000,19.5000,20.2500,1000)",
              R"("DELL","12/31/99",40.0000,41.0000,39.0000,40.5000,10)"})},
      {"without dates only today's prices", "", "",
       Lines({R"("IBM","03/15/96",34.3750,35.0000,34.0000,34.7500,123449)",
              R"("CCBF","03/15/96",0.0000,51.0000,50.0000,50.5000,58)",
              R"("DELL","03/15/96",20.0000,21.0000,19.5000,20.2500,1000)"})},
  };
  // A new TestConversion for each case keeps the parameters and ticker list of one case out of the
  // next. Its clock must stand at 03/15/96 for the case without dates.
  for (const Case& c : cases) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), SmallDatabase());
    std::string par = std::string(kAllColumns) + "ServiceDir=C:\\\n" + c.par;
    if (!c.tickers.empty()) {
      WriteFile(t.Path("TICKERS.TXT"), c.tickers);
      par += "TickData=" + t.Path("TICKERS.TXT") + "\n";
    }
    RunResult r = Convert(t, par);
    EXPECT_EQ(r.output, c.expected) << c.what << "\n" << r.window;
    // A ticker list that matches no issue is no error: the output is empty and the status still 0.
    EXPECT_EQ(r.status, "0 No errors.\r\n") << c.what;
  }
}

TEST(MetaStockConversion, MissingTickerListTakesEveryIssue) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), SmallDatabase());
  // A TickData path with no file behind it acts as no filter, unlike an existing list that names
  // nothing, which selects no issue.
  RunResult r =
      Convert(t, "OutputFmt=Symbol\nBegDate=03/15/96\nEndDate=03/15/96\nServiceDir=" + t.dir.path() +
                     "\nTickData=" + t.Path("NONE.TXT") + "\n");
  EXPECT_EQ(r.output, Lines({R"("IBM")", R"("CCBF")", R"("DELL")"}));
}

TEST(MetaStockConversion, DataDirectoryFromServiceDir) {
  // A program directory copied from a DOS disk: its DATA subdirectory in
  // lower case, found without regard to case.
  TestConversion t;
  std::filesystem::create_directories(t.Path("mstock/data"));
  WriteMetaStockDirectory(t.Path("mstock/data"), SmallDatabase(), SampleNames::kLower);
  // The program folder with and without a closing backslash, and the DATA folder itself, must lead
  // to the same files. IBM alone has a price on 03/18/96, so a single line is expected.
  for (std::string service_dir : {"C:\\MSTOCK", "C:\\MSTOCK\\", "C:\\MSTOCK\\DATA"}) {
    t.console.ClearText();
    RunResult r = Convert(
        t, "OutputFmt=Symbol,Close\nBegDate=03/18/96\nEndDate=03/18/96\nServiceDir=" + service_dir + "\n");
    EXPECT_EQ(r.output, Lines({R"("IBM",35.5000)"})) << service_dir << r.window;
  }
  // ServiceDir still holds the last spelling of the loop, the DATA folder itself, and comes back
  // without a second DATA added. Once it is cleared, a default path without a drive is returned.
  EXPECT_EQ(FindMetaStockDataDir(ConversionDatabaseContext(t.conv).context()), "C:\\MSTOCK\\DATA");
  t.conv.params.ServiceDir.clear();
  EXPECT_EQ(FindMetaStockDataDir(ConversionDatabaseContext(t.conv).context()), "\\MSTOCK\\DATA");
}

TEST(MetaStockConversion, MonthlyAndWeekly) {
  // The series starts on Tuesday 01/02/96 and has 22 weekdays in January and 21 in February, so
  // record 44 is 03/01/96. Weekly, 28 records end on Thursday 02/08/96, which is written at the
  // end because its week has no line yet; 29 records end on Friday 02/09/96, which is written once
  // and not again at the end.
  struct Case {
    char frequency;
    int records;  // weekdays from 01/02/96
    std::string expected;
  } cases[] = {
      // The first price of each month; the last month's at the end.
      {'M', 63, Lines({R"("01/02/96")", R"("02/01/96")", R"("03/01/96")"})},
      // A last month that begins with the last record is written too.
      {'M', 44, Lines({R"("01/02/96")", R"("02/01/96")", R"("03/01/96")"})},
      // Fridays, the first price of a month, and the last price read when the
      // week in progress wrote nothing.
      {'W', 28,
       Lines({R"("01/02/96")", R"("01/05/96")", R"("01/12/96")", R"("01/19/96")", R"("01/26/96")",
              R"("02/01/96")", R"("02/02/96")", R"("02/08/96")"})},
      {'w', 29,
       Lines({R"("01/02/96")", R"("01/05/96")", R"("01/12/96")", R"("01/19/96")", R"("01/26/96")",
              R"("02/01/96")", R"("02/02/96")", R"("02/09/96")"})},
      {'D', 3, Lines({R"("01/02/96")", R"("01/03/96")", R"("01/04/96")"})},
  };
  for (const Case& c : cases) {
    TestConversion t;
    // The stored period is D in each case: Frequency thins daily records by their dates and does
    // not pick issues by period.
    WriteMetaStockDirectory(t.dir.path(), {{"IBM", "", 1, 7, 'D', DailySeries(960102, c.records, 10.0f)}});
    RunResult r = Convert(t, std::string("OutputFmt=Date\nBegDate=01/01/96\nEndDate=03/31/96\nFrequency=") +
                                 c.frequency + "\nServiceDir=" + t.dir.path() + "\n");
    EXPECT_EQ(r.output, c.expected) << c.frequency << c.records << r.window;
  }
}

TEST(MetaStockConversion, VolumesAsStored) {
  // Rounded to the nearest whole number, halves up; 64-bit; divided by
  // VolumeDiv and rounded half up. Dates past 99991232, closes of 0 and
  // volumes beyond the 64-bit range are passed over.
  TestConversion t;
  // As floats, 4.7e10 is 46999998464 and 16777217 is 16777216, so those are the figures to expect.
  // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2. 1e30 leaves no line, so 12 of
  // the 13 volumes come out.
  const float volumes[] = {3e9f,  -3e9f,        2147483648.0f, 24835.0f, 3.7f,      2.5f,     -2.5f,
                           0.49f, 1.6777217e7f, 4.7e10f,       1e30f,    123450.0f, 123449.0f};
  std::vector<SamplePrice> prices;
  for (float v : volumes) prices.push_back(Price(960315, 0, 2, 1, 1.5f, v));
  // These two prices must leave no line although their volume of 1 is valid: the first has a close
  // of 0, the second a date past the highest accepted one.
  prices.push_back(Price(960315, 0, 2, 1, 0.0f, 1.0f));
  prices.push_back(Price(100000000, 0, 2, 1, 1.5f, 1.0f));
  WriteMetaStockDirectory(t.dir.path(), {{"X", "", 1, 5, 'D', prices}});
  // With a divisor of 100, 46999998464 gives 469999984.64 and so 469999985, while 123450 gives
  // 1234.5 and goes up to 1235.
  struct Case {
    const char* divisor;
    std::string expected;
  } cases[] = {
      {"", Lines({"3000000000", "-3000000000", "2147483648", "24835", "4", "3", "-2", "0", "16777216",
                  "46999998464", "123450", "123449"})},
      {"VolumeDiv=100\n", Lines({"30000000", "-30000000", "21474836", "248", "0", "0", "0", "0", "167772",
                                 "469999985", "1235", "1234"})},
  };
  for (const Case& c : cases) {
    // The window opens in 1951 and closes in 2050; with both years read in one century it would be
    // empty.
    RunResult r =
        Convert(t, std::string("OutputFmt=Volume\nBegDate=01/01/51\nEndDate=12/31/50\nServiceDir=") +
                       t.dir.path() + "\n" + c.divisor);
    EXPECT_EQ(r.output, c.expected) << c.divisor;
  }
}

TEST(MetaStockConversion, BlankTickersTakeTheirSymbolFromTheName) {
  TestConversion t;
  auto issues = SmallDatabase();
  // The first issue has blanks for a ticker and a lower-case name that starts with a blank, so its
  // symbol is the first word in capitals, IBM. The second has neither ticker nor name, so no
  // symbol can be made and the issue is left out.
  issues[0].ticker = "  ";
  issues[0].name = " ibm corp";
  issues[1].ticker = "";
  issues[1].name = "";
  WriteMetaStockDirectory(t.dir.path(), issues);
  RunResult r = Convert(t, "OutputFmt=Symbol,Close\nServiceDir=C:\\\nBegDate=03/15/96\nEndDate=03/15/96\n");
  EXPECT_EQ(r.output, Lines({R"("IBM",34.7500)", R"("DELL",20.2500)"}));
  EXPECT_EQ(r.status, "0 No errors.\r\n");
  // The issue left out is reported by its record number in MASTER, while the status stays at 0.
  EXPECT_NE(r.window.find("|Error in File:C:\\MASTER (Line 2)"), std::string::npos) << r.window;
}

TEST(MetaStockConversion, BlankTickersTakeTheFirstWordOfEMastersLongName) {
  // MASTER keeps 16 characters of the name, EMASTER the whole of it.
  TestConversion t;
  auto issues = SmallDatabase();
  issues[0].ticker = "";
  // The first word has 21 characters, so MASTER's copy is cut to INTERNATIONALBUS and the symbol
  // tells which file the name came from.
  issues[0].name = "INTERNATIONALBUSINESS MACHINES";
  WriteMetaStockDirectory(t.dir.path(), issues);
  WriteFile(t.Path("EMASTER"), EMasterFileBytes(issues));
  RunResult r = Convert(t, "OutputFmt=Symbol,Close\nServiceDir=C:\\\nBegDate=03/15/96\nEndDate=03/15/96\n");
  EXPECT_EQ(r.output,
            Lines({R"("INTERNATIONALBUSINESS",34.7500)", R"("CCBF",50.5000)", R"("DELL",20.2500)"}));
  std::filesystem::remove(t.Path("EMASTER"));
  r = Convert(t, "OutputFmt=Symbol,Close\nServiceDir=C:\\\nBegDate=03/15/96\nEndDate=03/15/96\n");
  EXPECT_EQ(r.output, Lines({R"("INTERNATIONALBUS",34.7500)", R"("CCBF",50.5000)", R"("DELL",20.2500)"}));
}

TEST(MetaStockConversion, IntradayBarsConvert) {
  // Eight fields: date, time, open, high, low, close, volume, open interest.
  // Every bar in the window is written daily; monthly the first bar of each month.
  TestConversion t({1996, 6, 1});
  // Time is stored as hours * 10000 + minutes * 100 + seconds, so 91600 prints as 09:16:00. Open
  // interest is 7 and volume 10, so that one cannot pass for the other.
  auto bar = [](long date, float time, float close) {
    return SamplePrice{date, close - 1, close + 1, close - 2, close, 10.0f, 7.0f, time};
  };
  SampleIssue intraday{"FIB30",
                       "FIB30",
                       1,
                       8,
                       'I',
                       {bar(960314, 91600.0f, 100.0f), bar(960315, 91600.0f, 101.0f),
                        bar(960315, 173900.0f, 102.0f), bar(960401, 100000.0f, 103.0f)}};
  SampleIssue daily{"IBM", "", 2, 7, 'D', {Price(960315, 1.0f, 2.0f, 0.5f, 1.5f, 5.0f)}};
  WriteMetaStockDirectory(t.dir.path(), {intraday, daily});
  // The daily issue stores no time, so its Time column stays empty. The monthly case keeps the bar
  // of 03/14/96, drops both of 03/15/96 and takes 04/01/96 as the first of April; its ticker list
  // leaves IBM out.
  struct Case {
    const char* par;
    std::string expected;
  } cases[] = {
      {"BegDate=03/15/96\nEndDate=03/15/96\n",
       Lines({R"("FIB30","03/15/96",09:16:00,101.0000,7.0000)",
              R"("FIB30","03/15/96",17:39:00,102.0000,7.0000)", R"("IBM","03/15/96",,1.5000,0.0000)"})},
      {"BegDate=03/01/96\nEndDate=04/30/96\nFrequency=M\nTickData=C:\\TICKERS.TXT\n",
       Lines({R"("FIB30","03/14/96",09:16:00,100.0000,7.0000)",
              R"("FIB30","04/01/96",10:00:00,103.0000,7.0000)"})},
  };
  WriteFile(t.Path("TICKERS.TXT"), "fib30\n");
  for (const Case& c : cases) {
    RunResult r =
        Convert(t, std::string("OutputFmt=Symbol,Date,Time,Close,OpenInt\nServiceDir=C:\\\n") + c.par);
    EXPECT_EQ(r.output, c.expected) << c.par << r.window;
    EXPECT_EQ(r.status, "0 No errors.\r\n");
  }
}

TEST(MetaStockConversion, UnknownLayoutsArePassedOver) {
  TestConversion t;
  auto issues = SmallDatabase();
  // No record layout has 9 fields, so the issue cannot be read and is counted as not converted.
  // The run still ends with status 0, unlike one where a price file cannot be found.
  issues[1].fields = 9;
  WriteMetaStockDirectory(t.dir.path(), issues);
  RunResult r = Convert(t, "OutputFmt=Symbol\nServiceDir=C:\\\nBegDate=03/15/96\nEndDate=03/15/96\n");
  EXPECT_EQ(r.output, Lines({R"("IBM")", R"("DELL")"}));
  EXPECT_EQ(r.status, "0 No errors.\r\n");
  EXPECT_NE(r.window.find("|Error in File:C:\\MASTER (Line 2)"), std::string::npos) << r.window;
  EXPECT_NE(r.window.find("Issues converted: 2, not converted: 1\n"), std::string::npos) << r.window;
}

TEST(MetaStockConversion, FileErrorKeepsTheLinesWrittenAndNamesTheStatus) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), SmallDatabase());
  // CCBF stands between the other two, so its missing file shows that lines written before the
  // failure stay and that later issues are still converted. The exit status 16 is the MetaStock
  // code for a missing price file.
  std::filesystem::remove(t.Path("F2.DAT"));
  RunResult r = Convert(t, "OutputFmt=Symbol\nServiceDir=C:\\\nBegDate=03/15/96\nEndDate=03/15/96\n");
  EXPECT_EQ(r.output, Lines({R"("IBM")", R"("DELL")"}));
  EXPECT_EQ(r.status, "2 ERROR: can't find DAT file\r\n");
  EXPECT_EQ(r.exit_status, 16);
  EXPECT_NE(r.window.find("Processing: IBM\nFile: C:\\F2.DAT\nERROR: can't find DAT file\nProcessing: DELL\n"
                          "Issues converted: 2, not converted: 1\n"),
            std::string::npos)
      << r.window;
}

TEST(MetaStockConversion, TickerListPieces) {
  TestConversion t;
  // 130 letters exceed one piece, so this line yields two entries, one of 127 letters and one of
  // the remaining 3.
  std::string long_line(130, 'A');
  WriteFile(t.Path("T.TXT"), "  'ibm'  \n\"ccbf\"\r\n" + long_line + "\ndell\n\nMSFT\n");
  TextFileReader file;
  ASSERT_TRUE(file.Open(t.Path("T.TXT")));
  TickerList list;
  list.Read(file);
  EXPECT_TRUE(list.Contains("IBM"));
  EXPECT_TRUE(list.Contains("CCBF"));
  EXPECT_TRUE(list.Contains(std::string(127, 'A')));  // a line is read in pieces of 127
  EXPECT_TRUE(list.Contains("AAA"));
  EXPECT_TRUE(list.Contains("DELL"));
  // MSFT stands after the blank line that ends the list. Entries are kept in capitals and Contains
  // compares case, so a caller has to pass the ticker in capitals.
  EXPECT_FALSE(list.Contains("MSFT"));
  EXPECT_FALSE(list.Contains("ibm"));
}

}  // namespace
}  // namespace qrfx

namespace qrfx {
namespace {

TEST(MetaStockExample, BundledDatabaseIsTheGeneratorsOwn) {
  // examples/metastock is written by tests/tools/metastock_sample; regenerate
  // it there when ExampleDatabase changes.
  const std::string bundled = test::SourceDir() + "/examples/metastock/mstock/data";
  test::TempDir fresh;
  WriteMetaStockDirectory(fresh.path(), ExampleDatabase(), SampleNames::kLower);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fresh.path()))
    names.push_back(e.path().filename().string());
  std::vector<std::string> bundled_names;
  for (const auto& e : std::filesystem::directory_iterator(bundled))
    bundled_names.push_back(e.path().filename().string());
  // directory_iterator gives names in no fixed order, so both lists are sorted before they are
  // compared. The comparison of names is needed besides the loop below, which visits the fresh
  // names and would miss an extra bundled file.
  std::sort(names.begin(), names.end());
  std::sort(bundled_names.begin(), bundled_names.end());
  EXPECT_EQ(bundled_names, names);
  for (const std::string& name : names) {
    EXPECT_EQ(test::ReadFile(bundled + "/" + name), test::ReadFile(fresh / name)) << name;
  }
}

}  // namespace
}  // namespace qrfx
