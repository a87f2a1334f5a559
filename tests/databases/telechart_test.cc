#include "databases/telechart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/parameter_file.h"
#include "databases/database_context.h"
#include "databases/mbf.h"
#include "memory_conversion.h"
#include "test_support.h"
#include "testing/telechart_writer.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;

// The framed message an error shows in the window.
std::string Box(const std::string& text) {
  std::string border = "+" + std::string(76, '-') + "+\n";
  return "\n" + border + "|" + text + std::string(76 - text.size(), ' ') + "|\n" + border + "\n";
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

NdxPrice Price(int year, int month, int day, float close, float volume = 12300.0f) {
  return {NdxDate(year, month, day), close + 1.0f, close * 0.75f, close, volume, close * 0.875f};
}

// FindTeleChartDataDir over a run's conversion; its result code.
std::int16_t FindDataDir(Conversion& conv, std::string& data_dir) {
  ConversionDatabaseContext reading(conv);
  return FindTeleChartDataDir(reading.context(), data_dir).code();
}

void WriteNdxIn(test::TestConversion& t, const std::string& rel, const std::vector<NdxPrice>& prices) {
  fs::create_directories(fs::path(t.dir / rel).parent_path());
  test::WriteFile(t.dir / rel, NdxFileBytes(prices));
}

// A conversion with drive C: in a temporary folder; the price lines go to the window.
class TeleChartTest : public ::testing::Test {
 protected:
  TeleChartTest() {
    t.conv.params.ServiceDir = "C:\\TC";
    t.conv.params.BegDate = "01/01/90";
    t.conv.params.EndDate = "12/31/30";
  }

  // A real directory below the temporary folder (made with its parents).
  std::string Dir(const std::string& rel) {
    fs::create_directories(t.dir / rel);
    return t.dir / rel;
  }
  void WriteNdx(const std::string& rel, const std::vector<NdxPrice>& prices) { WriteNdxIn(t, rel, prices); }
  // The window's text up to the summary line that ends every reading of
  // BASENAME's symbols, which goes to summary.
  std::string Run() {
    result = ReadDatabaseInRun<ReadTeleChartDatabase>(t.conv).code();
    std::string text = t.console.text();
    summary.clear();
    if (std::size_t at = text.rfind("Symbols converted: "); at != std::string::npos) {
      summary = text.substr(at);
      text.resize(at);
    }
    return text;
  }

  test::TestConversion t;
  std::int16_t result = -1;
  std::string summary;
};

TEST_F(TeleChartTest, FindsTheDataDirectory) {
  struct Case {
    std::string service_dir;
    std::string line10;  // empty: no TELEFILE
    const char* basename_in;
    std::string expected;
  };
  // Each case in a folder of its own, mapped to drive C:; for a ServiceDir
  // without a drive, the folder's real path (a "/" path starts at the root).
  auto folder = [&](int n) { return t.dir / ("case" + std::to_string(n)); };
  std::string root = folder(4);
  const Case cases[] = {
      // BASENAME in ServiceDir itself, matched without regard to case.
      {"C:\\TC", "", "tc", "C:\\TC"},
      // A drive-less directory takes the drive of ServiceDir.
      {"C:\\TC", "\\TC\\DATA", "tc/data", "C:\\TC\\DATA"},
      {"C:\\TC", "  \"\\Other\\Quotes\"  ", "other/quotes", "C:\\Other\\Quotes"},
      // A directory with its own drive is used as written.
      {"C:\\TC", "d:\\data", "elsewhere", "d:\\data"},
      // Without a drive in ServiceDir nothing is added.
      {root + "\\TC", root + "\\QUOTES", "quotes", root + "\\QUOTES"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string base = folder(n++);
    t.conv.paths.MapDrive('C', base);
    t.conv.params.ServiceDir = c.service_dir;
    fs::create_directories(base + "/tc");
    fs::create_directories(base + "/" + c.basename_in);
    test::WriteFile(base + "/" + c.basename_in + "/basename", "1\r\nX\r\n");
    if (!c.line10.empty()) {
      test::WriteFile(base + "/tc/TeleFile",
                      Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", c.line10.c_str(), "11"}));
    }
    std::string data_dir;
    EXPECT_EQ(FindDataDir(t.conv, data_dir), 0) << c.service_dir;
    EXPECT_EQ(data_dir, c.expected) << c.service_dir << " " << c.line10;
  }
  EXPECT_EQ(t.console.text(), "");
}

TEST_F(TeleChartTest, TeleFileErrors) {
  Dir("tc");
  std::string data_dir;
  // No BASENAME and no TELEFILE: the conversion ends.
  EXPECT_EQ(FindDataDir(t.conv, data_dir), 2);
  EXPECT_EQ(t.console.text(), Box("Can't Process File:C:\\TC\\TELEFILE"));
  EXPECT_EQ(t.conv.report.StatusCode, 2);

  // Nine lines, or an empty tenth: only shown, and ServiceDir is the data directory.
  for (const std::string& telefile : {Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9"}),
                                      Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", " \"\" ", "11"})}) {
    test::TestConversion local;
    local.conv.params.ServiceDir = "C:\\TC";
    fs::create_directories(local.dir / "tc");
    test::WriteFile(local.dir / "tc/TELEFILE", telefile);
    EXPECT_EQ(FindDataDir(local.conv, data_dir), 0);
    EXPECT_EQ(data_dir, "C:\\TC");
    EXPECT_EQ(local.console.text(), Box("Error in File:C:\\TC\\TELEFILE (Line 10)"));
    EXPECT_EQ(local.conv.report.StatusCode, 0);
  }
}

TEST_F(TeleChartTest, EmptyServiceDirMeansTc2000) {
  t.conv.params.ServiceDir.clear();
  t.conv.paths.MapDrive('C', t.dir.path());
  std::string data_dir;
  // The root of the real file system holds no TeleChart directory here.
  ASSERT_FALSE(fs::exists("/TC2000"));
  EXPECT_EQ(FindDataDir(t.conv, data_dir), 2);
  EXPECT_EQ(data_dir, "\\TC2000");
  EXPECT_EQ(t.console.text(), Box("Can't Process File:\\TC2000\\TELEFILE"));
}

TEST_F(TeleChartTest, ConvertsRecords) {
  ParseColumnList(t.conv, "Symbol,Date,Open,High,Low,Close,Volume");
  std::vector<NdxPrice> prices = {
      {NdxDate(1993, 4, 13), 35.125f, 34.25f, 34.375f, 364800.0f, 34.5f},
      // Volume rounded to the nearest hundred.
      {NdxDate(1996, 3, 14), 2.0f, 1.0f, 1.5f, 123449.0f, 1.25f},
      {NdxDate(1996, 3, 15), 2.0f, 1.0f, 1.5f, 123450.0f, 1.25f},
      // A zero in any value passes the record over, the volume's included.
      {NdxDate(1996, 3, 18), 2.0f, 1.0f, 1.5f, 0.0f, 1.25f},
      {NdxDate(1996, 3, 19), 0.0f, 1.0f, 1.5f, 100.0f, 1.25f},
      {NdxDate(1996, 3, 20), 2.0f, 1.0f, 1.5f, 100.0f, 0.0f},
      {0.0f, 2.0f, 1.0f, 1.5f, 100.0f, 1.25f},
      // 0.5 is stored as 00 00 00 80, which reads as a (negative) IEEE zero.
      {NdxDate(1996, 3, 20), 2.0f, 0.5f, 1.5f, 100.0f, 1.25f},
      // Volumes of any size, in hundreds rounded half up.
      {NdxDate(1996, 3, 21), 2.0f, 1.0f, 1.5f, 2147483520.0f, 1.25f},
      {NdxDate(1996, 3, 22), 2.0f, 1.0f, 1.5f, 2147483600.0f, 1.25f},
      {NdxDate(1996, 3, 25), 2.0f, 1.0f, 1.5f, -3e9f, 1.25f},
      {NdxDate(1996, 3, 26), 2.0f, 1.0f, 1.5f, -40.0f, 1.25f},
      // Years from 2000 on, and a date beyond any calendar.
      {NdxDate(2000, 1, 3), 2.0f, 1.0f, 1.5f, 100.0f, 1.25f},
      {NdxDate(2026, 12, 21), 2.0f, 1.0f, 1.5f, 100.0f, 1.25f},
      {99991233.0f, 2.0f, 1.0f, 1.5f, 100.0f, 1.25f},
      // A record out of date order is written where it stands.
      {NdxDate(1999, 12, 31), 2.0f, 1.0f, 0.0625f, 100.0f, 1.25f},
      // Exponent byte 1 (patched below): encodes no usable number.
      {NdxDate(1996, 3, 27), 2.0f, 1.0f, 1.5f, 100.0f, 1.25f},
  };
  std::string bytes = NdxFileBytes(prices);
  bytes[24 + 16 * 24 + 8 + 3] = 1;  // the low of the last record
  // A partial record at the end is reported after the records before it.
  bytes += NdxFileBytes({Price(1996, 3, 28, 9.0f)}).substr(24, 23);
  Dir("tc");
  test::WriteFile(t.dir / "tc/BASENAME", "1\r\ncpl\r\n");
  fs::create_directories(t.dir / "tc/c");
  test::WriteFile(t.dir / "tc/c/cpl.ndx", bytes);

  EXPECT_EQ(Run(),
            "\"CPL\",\"04/13/93\",34.5000,35.1250,34.2500,34.3750,3648\n"
            "\"CPL\",\"03/14/96\",1.2500,2.0000,1.0000,1.5000,1234\n"
            "\"CPL\",\"03/15/96\",1.2500,2.0000,1.0000,1.5000,1235\n"
            "\"CPL\",\"03/21/96\",1.2500,2.0000,1.0000,1.5000,21474835\n"
            "\"CPL\",\"03/22/96\",1.2500,2.0000,1.0000,1.5000,21474836\n"
            "\"CPL\",\"03/25/96\",1.2500,2.0000,1.0000,1.5000,-30000000\n"
            "\"CPL\",\"03/26/96\",1.2500,2.0000,1.0000,1.5000,0\n"
            "\"CPL\",\"01/03/00\",1.2500,2.0000,1.0000,1.5000,1\n"
            "\"CPL\",\"12/21/26\",1.2500,2.0000,1.0000,1.5000,1\n"
            "\"CPL\",\"12/31/99\",1.2500,2.0000,1.0000,0.0625,1\n" +
                Box("Error in File:C:\\TC\\C\\CPL.NDX (Line 18)"));
  EXPECT_EQ(summary, "Symbols converted: 0, not converted: 1\n");
  EXPECT_EQ(result, 0);
}

TEST_F(TeleChartTest, VolumeDivisorAndDateWindow) {
  Dir("tc");
  test::WriteFile(t.dir / "tc/BASENAME", "1\r\nCPL\r\n");
  WriteNdx("tc/C/CPL.NDX", {Price(1996, 3, 14, 5.0f, 123449.0f), Price(1996, 3, 15, 6.0f, 123449.0f),
                            Price(1996, 3, 18, 7.0f, 123449.0f), Price(2026, 12, 21, 8.0f, 123449.0f)});
  struct Case {
    const char* begin;
    const char* end;
    std::int8_t divisor;
    const char* expected;
    const char* begin_written = "";
    const char* end_written = "";
  };
  const Case cases[] = {
      {"03/15/96", "03/15/96", 0, "\"CPL\",6.0000,\"03/15/96\",\"PRC\",1234\n"},
      {"03/15/96", "03/15/96", 1, "\"CPL\",6.0000,\"03/15/96\",\"PRC\",123449\n"},
      {"03/15/96", "03/15/96", -5, "\"CPL\",6.0000,\"03/15/96\",\"PRC\",1234\n"},
      {"03/15/96", "03/18/96", 7,
       "\"CPL\",6.0000,\"03/15/96\",\"PRC\",17636\n"
       "\"CPL\",7.0000,\"03/18/96\",\"PRC\",17636\n"},
      // Two-digit years of 50 or less are 20yy.
      {"12/21/26", "12/21/26", 0, "\"CPL\",8.0000,\"12/21/26\",\"PRC\",1234\n"},
      {"03/18/96", "12/20/26", 0, "\"CPL\",7.0000,\"03/18/96\",\"PRC\",1234\n"},
      {"03/16/96", "03/17/96", 0, ""},
      // Written with four digits, a year keeps its century.
      {"01/01/00", "12/31/99", 0,
       "\"CPL\",5.0000,\"03/14/96\",\"PRC\",1234\n\"CPL\",6.0000,\"03/15/96\",\"PRC\",1234\n"
       "\"CPL\",7.0000,\"03/18/96\",\"PRC\",1234\n\"CPL\",8.0000,\"12/21/26\",\"PRC\",1234\n",
       "1/1/1900", "20991231"},
      {"01/01/26", "12/31/26", 0, "\"CPL\",8.0000,\"12/21/26\",\"PRC\",1234\n", "01/01/2026", "12/31/2026"},
      {"01/01/26", "12/31/26", 0, "", "01/01/1926", "12/31/1926"},
  };
  for (const Case& c : cases) {
    t.console.ClearText();
    t.conv.params.BegDate = c.begin;
    t.conv.params.EndDate = c.end;
    t.conv.params.VolumeDiv = c.divisor;
    t.conv.params.beg_date_written = c.begin_written;
    t.conv.params.end_date_written = c.end_written;
    EXPECT_EQ(Run(), c.expected) << c.begin << " " << c.end << " " << int{c.divisor};
  }
}

TEST_F(TeleChartTest, Frequencies) {
  Dir("tc");
  test::WriteFile(t.dir / "tc/BASENAME", "3\r\nAAA\r\nBBB\r\nCCC\r\n");
  t.conv.params.OutputFmt = {kSymbolColumn, kDateColumn};
  // January 2 to March 29: the first trading day of each month.
  WriteNdx("tc/A/AAA.NDX", {Price(1996, 1, 2, 1), Price(1996, 1, 3, 1), Price(1996, 2, 1, 1),
                            Price(1996, 2, 29, 1), Price(1996, 3, 1, 1), Price(1996, 3, 29, 1)});
  // Monday 4 to Wednesday 13 March 1996: Friday the 8th, and the last price.
  WriteNdx("tc/B/BBB.NDX", {Price(1996, 3, 4, 1), Price(1996, 3, 5, 1), Price(1996, 3, 8, 1),
                            Price(1996, 3, 11, 1), Price(1996, 3, 13, 1)});
  // Ending on a Friday: written once.
  WriteNdx("tc/C/CCC.NDX", {Price(1996, 3, 14, 1), Price(1996, 3, 15, 1)});

  t.conv.params.Frequency = 'M';
  EXPECT_EQ(Run(),
            "\"AAA\",\"01/02/96\"\n\"AAA\",\"02/01/96\"\n\"AAA\",\"03/01/96\"\n"
            "\"BBB\",\"03/04/96\"\n"
            "\"CCC\",\"03/14/96\"\n");
  t.console.ClearText();
  // Weekly: a new month, 7 days on (02/29 after 02/01), a Friday, or the last price.
  t.conv.params.Frequency = 'W';
  EXPECT_EQ(Run(),
            "\"AAA\",\"01/02/96\"\n\"AAA\",\"02/01/96\"\n\"AAA\",\"02/29/96\"\n\"AAA\",\"03/01/96\"\n"
            "\"AAA\",\"03/29/96\"\n"
            "\"BBB\",\"03/04/96\"\n\"BBB\",\"03/08/96\"\n\"BBB\",\"03/13/96\"\n"
            "\"CCC\",\"03/14/96\"\n\"CCC\",\"03/15/96\"\n");
}

TEST_F(TeleChartTest, SymbolList) {
  t.conv.params.OutputFmt = {kSymbolColumn, kCloseColumn};
  const std::string long_name(45, 'l');
  const std::string cut = std::string(40, 'L');
  const std::string kOne = "Symbols converted: 1, not converted: 0\n";
  struct Case {
    std::string basename;
    std::string tickdata;  // empty: no TickData file
    std::string expected;
  };
  const Case cases[] = {
      // A count of 3 reads only the first three symbols; EEE has no file.
      {"3\r\nAAA\r\nEEE\r\n  \"bbb\" \r\nCCC\r\nDDD\r\n", "",
       "\"AAA\",1.0000\n" + Box("Error in File:C:\\TC\\E\\EEE.NDX (Line 1)") +
           "\"BBB\",2.0000\nSymbols converted: 2, not converted: 1\n"},
      // Symbols are cut to 40 characters and upper-cased.
      {"1\r\n" + long_name + "\r\n", "", "\"" + cut + "\",12.0000\n" + kOne},
      // The TickData list ends at its blank line and matches upper-cased.
      {"4\r\nAAA\r\nBBB\r\nCCC\r\nDDD\r\n", " ccc\r\n   \r\nAAA\r\n", "\"CCC\",3.0000\n" + kOne},
      {"2\r\nAAA\r\nBBB\r\n", "\"bbb\"\r\nzzz\r\n", "\"BBB\",2.0000\n" + kOne},
      // Count errors: the reader ends without prices.
      {"0\r\nAAA\r\n", "", Box("Error in File:C:\\TC\\BASENAME (Line 1)")},
      {"\r\nAAA\r\n", "", Box("Error in File:C:\\TC\\BASENAME (Line 1)")},
      {"", "", Box("Error in File:C:\\TC\\BASENAME (Line 1)")},
      // An empty entry, or a list shorter than its count, ends the reader; prices written stay.
      {"3\r\nAAA\r\n \r\nCCC\r\n", "",
       "\"AAA\",1.0000\n" + Box("Error in File:C:\\TC\\BASENAME (Line 2)") + kOne},
      {"4\r\nAAA\r\nBBB\r\n", "",
       "\"AAA\",1.0000\n\"BBB\",2.0000\n" + Box("Error in File:C:\\TC\\BASENAME (Line 3)") +
           "Symbols converted: 2, not converted: 0\n"},
  };
  for (const Case& c : cases) {
    test::TestConversion local;
    local.conv.params = t.conv.params;
    for (const std::string& s :
         {std::string("AAA"), std::string("BBB"), std::string("CCC"), std::string("DDD"), cut}) {
      WriteNdxIn(local, "tc/" + s.substr(0, 1) + "/" + s + ".NDX", {Price(1996, 3, 15, 1.0f + (s[0] - 'A'))});
    }
    test::WriteFile(local.dir / "tc/BASENAME", c.basename);
    if (!c.tickdata.empty()) {
      test::WriteFile(local.dir / "tickers.txt", c.tickdata);
      local.conv.params.TickData = "C:\\TICKERS.TXT";
    }
    EXPECT_EQ(ReadDatabaseInRun<ReadTeleChartDatabase>(local.conv).code(), 0) << c.basename;
    EXPECT_EQ(local.console.text(), c.expected) << c.basename;
    EXPECT_EQ(local.conv.report.StatusCode, 0);
  }
}

TEST_F(TeleChartTest, PassesOverSymbolsWithoutAFile) {
  Dir("tc/A/A");
  test::WriteFile(t.dir / "tc/BASENAME", "5\r\nNOFILE\r\nA/../../OUT\r\nA\\..\\..\\OUT\r\nPIPE\r\nIBM\r\n");
  // A symbol naming a path out of its letter directory is not followed.
  WriteNdxIn(t, "tc/OUT.NDX", {Price(1996, 3, 15, 9.0f)});
  WriteNdxIn(t, "tc/I/IBM.NDX", {Price(1996, 3, 15, 3.0f)});
  // A file that cannot be positioned on its first record.
  Dir("tc/P");
  ASSERT_EQ(::mkfifo((t.dir / "tc/P/PIPE.NDX").c_str(), 0600), 0);
  // TickData naming nothing that exists takes every symbol.
  t.conv.params.TickData = "C:\\NONE.TXT";
  EXPECT_EQ(Run(), Box("Error in File:C:\\TC\\N\\NOFILE.NDX (Line 1)") +
                       Box("Error in File:C:\\TC\\A\\A/../../OUT.NDX (Line 1)") +
                       Box("Error in File:C:\\TC\\A\\A\\..\\..\\OUT.NDX (Line 1)") +
                       Box("Error in File:C:\\TC\\P\\PIPE.NDX (Line 1)") +
                       "\"IBM\",3.0000,\"03/15/96\",\"PRC\",123\n");
  EXPECT_EQ(summary, "Symbols converted: 1, not converted: 4\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(t.conv.report.StatusCode, 0);
}

TEST_F(TeleChartTest, SymbolsWithSeparatorsFollowTheirPath) {
  // "A\B" names B.NDX in the folder A of the letter A, "Q/R" the same way;
  // the folders are matched without regard to case. D\E has no file; the
  // letter of .X is the data directory itself.
  test::WriteFile(t.dir / "tc/BASENAME", "5\r\nA\\B\r\nQ/R\r\nC\r\nD\\E\r\n.X\r\n");
  WriteNdxIn(t, "tc/A/a/b.ndx", {Price(1996, 3, 15, 1.0f)});
  WriteNdxIn(t, "tc/Q/Q/R.NDX", {Price(1996, 3, 15, 2.0f)});
  WriteNdxIn(t, "tc/C/C.NDX", {Price(1996, 3, 15, 3.0f)});
  WriteNdxIn(t, "tc/.X.NDX", {Price(1996, 3, 15, 4.0f)});
  Dir("tc/D");
  EXPECT_EQ(Run(),
            "\"A\\B\",1.0000,\"03/15/96\",\"PRC\",123\n"
            "\"Q/R\",2.0000,\"03/15/96\",\"PRC\",123\n"
            "\"C\",3.0000,\"03/15/96\",\"PRC\",123\n" +
                Box("Error in File:C:\\TC\\D\\D\\E.NDX (Line 1)") +
                "\".X\",4.0000,\"03/15/96\",\"PRC\",123\n");
  EXPECT_EQ(summary, "Symbols converted: 4, not converted: 1\n");
  EXPECT_EQ(result, 0);
}

class StatusLineConsole : public RecordingConsole {
 public:
  void ShowStatusLine(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

TEST(TeleChartProgress, OneStatusLinePerSymbolThenCleared) {
  test::TempDir dir;
  StatusLineConsole console;
  FixedClock clock({1996, 3, 15});
  Conversion conv(console, clock);
  conv.paths.MapDrive('C', dir.path());
  conv.params.ServiceDir = "C:\\";
  conv.params.BegDate = "03/14/96";
  conv.params.EndDate = "03/15/96";
  test::WriteFile(dir / "BASENAME", "3\r\nAB\r\nXY\r\nCD\r\n");
  fs::create_directories(dir / "A");
  fs::create_directories(dir / "C");
  test::WriteFile(dir / "A/AB.NDX", NdxFileBytes({Price(1996, 3, 14, 2.0f), Price(1996, 3, 15, 2.0f)}));
  test::WriteFile(dir / "C/CD.NDX", NdxFileBytes({Price(1996, 3, 15, 2.0f)}));
  test::WriteFile(dir / "TICK.TXT", "ab\r\nzz\r\ncd\r\nmm\r\n");
  conv.params.TickData = "C:\\TICK.TXT";
  EXPECT_EQ(ReadDatabaseInRun<ReadTeleChartDatabase>(conv).code(), 0);
  EXPECT_EQ(console.lines,
            (std::vector<std::string>{"Symbol 1 of 3, 0 price lines", "Symbol 3 of 3, 2 price lines", ""}));
  EXPECT_EQ(conv.emitted_count, 3);
  // The tickers no symbol matched are named, the report left as it is.
  EXPECT_EQ(conv.report.notes,
            std::vector<std::string>{
                "the database holds no security for these tickers of \"C:\\TICK.TXT\": MM ZZ"});
}

// Files held in memory below C:\TC.
struct MemoryConversion : test::MemoryConversion {
  MemoryConversion() : test::MemoryConversion("C:\\TC") {}
};

// A directory held in memory: the symbols' files below C:\TC, then the
// changes of a case (a file replaced, or removed when its bytes are empty).
// The frequencies and the date window are the same for any directory.
struct MemoryCase {
  const char* name;
  std::vector<TeleChartFile> changes;
  std::string window;  // the text shown, the summary line included
  std::int16_t code;
};

TEST(TeleChartFromMemory, DirectoriesHeldInMemory) {
  const std::vector<TeleChartSecurity> securities = {
      {"AAA", {Price(1996, 3, 14, 1.0f), Price(1996, 3, 15, 1.5f)}},
      {"BBB", {Price(1996, 3, 1, 2.0f), Price(1996, 3, 8, 2.5f), Price(1996, 3, 15, 3.0f)}},
  };
  const std::string aaa =
      "\"AAA\",1.0000,\"03/14/96\",\"PRC\",123\n\"AAA\",1.5000,\"03/15/96\",\"PRC\",123\n";
  const std::string bbb =
      "\"BBB\",2.0000,\"03/01/96\",\"PRC\",123\n\"BBB\",2.5000,\"03/08/96\",\"PRC\",123\n"
      "\"BBB\",3.0000,\"03/15/96\",\"PRC\",123\n";
  const std::string cut_ndx = NdxFileBytes(securities[1].prices).substr(0, 24 + 24 + 10);
  const MemoryCase cases[] = {
      {"every symbol", {}, aaa + bbb + "Symbols converted: 2, not converted: 0\n", 0},
      {"a missing NDX file",
       {{"B\\BBB.NDX", ""}},
       aaa + Box("Error in File:C:\\TC\\B\\BBB.NDX (Line 1)") + "Symbols converted: 1, not converted: 1\n",
       0},
      {"an NDX file cut in its second record",
       {{"B\\BBB.NDX", cut_ndx}},
       aaa + "\"BBB\",2.0000,\"03/01/96\",\"PRC\",123\n" + Box("Error in File:C:\\TC\\B\\BBB.NDX (Line 2)") +
           "Symbols converted: 1, not converted: 1\n",
       0},
      {"an NDX file shorter than its header",
       {{"A\\AAA.NDX", std::string(10, '\0')}},
       Box("Error in File:C:\\TC\\A\\AAA.NDX (Line 1)") + bbb + "Symbols converted: 1, not converted: 1\n",
       0},
      {"symbols that lead out of their letter",
       {{"BASENAME", "2\r\nA\\..\\..\\AAA\r\nbbb\r\n"}},
       Box("Error in File:C:\\TC\\A\\A\\..\\..\\AAA.NDX (Line 1)") + bbb +
           "Symbols converted: 1, not converted: 1\n",
       0},
      {"a BASENAME without a count",
       {{"BASENAME", "AAA\r\n"}},
       Box("Error in File:C:\\TC\\BASENAME (Line 1)"),
       0},
      {"no BASENAME and no TELEFILE", {{"BASENAME", ""}}, Box("Can't Process File:C:\\TC\\TELEFILE"), 2},
  };
  for (const MemoryCase& c : cases) {
    MemoryConversion m;
    for (const TeleChartFile& f : TeleChartDirectoryFiles(securities))
      m.files.Add("C:\\TC\\" + f.path, f.bytes);
    for (const TeleChartFile& f : c.changes) {
      m.files.Add("C:\\TC\\" + f.path, f.bytes);
      if (f.bytes.empty()) m.files.Remove("C:\\TC\\" + f.path);
    }
    EXPECT_EQ(ReadTeleChartDatabase(m.reading.context()).code(), c.code) << c.name;
    EXPECT_EQ(m.console.text(), c.window) << c.name;
  }
}

TEST(TeleChartFromMemory, TheTeleFileNamesTheDataDirectory) {
  MemoryConversion m;
  MemoryDatabaseFiles& files = m.files;
  files.Add("C:\\TC\\TELEFILE", Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "\\QUOTES", "11"}));
  for (const TeleChartFile& f : TeleChartDirectoryFiles({{"IBM", {Price(1996, 3, 15, 3.0f)}}}))
    files.Add("C:\\QUOTES\\" + f.path, f.bytes);
  std::string data_dir;
  EXPECT_TRUE(FindTeleChartDataDir(m.reading.context(), data_dir).ok());
  // The drive of ServiceDir is put before a directory named without one.
  EXPECT_EQ(data_dir, "C:\\QUOTES");
  EXPECT_TRUE(ReadTeleChartDatabase(m.reading.context()).ok());
  EXPECT_EQ(m.console.text(),
            "\"IBM\",3.0000,\"03/15/96\",\"PRC\",123\nSymbols converted: 1, not converted: 0\n");
}

}  // namespace
}  // namespace qrfx
