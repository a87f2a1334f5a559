// Damaged database directories: files cut at every length, stored numbers of
// no usable value, and folders or pipes where files belong. Each run must end
// as its reader says (a MetaStock file error with its code, a framed message,
// or a normal end) with the lines written so far kept, and never crash, hang
// or change a file of the database.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "databases/mbf.h"
#include "databases/metastock_files.h"
#include "databases/telechart.h"
#include "shell/start_shell.h"
#include "test_support.h"
#include "testing/metastock_writer.h"
#include "testing/telechart_writer.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::TestConversion;
using test::WriteFile;

using RunResult = test::RunOutcome;

// Runs a parameter file as the shell does, with C:\OUT.CSV and a status file.
RunResult Convert(TestConversion& t, const std::string& par_lines) {
  return test::RunParameterText(t, "OutputData=C:\\OUT.CSV\n" + par_lines);
}

std::string Box(const std::string& text) {
  std::string border = "+" + std::string(76, '-') + "+\n";
  return "\n" + border + "|" + text + std::string(76 - text.size(), ' ') + "|\n" + border + "\n";
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first n lines of a text of CR LF lines.
std::string FirstLines(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

// What a run in which an issue or an index raised MetaStock error `code`
// must leave behind: the run goes on to its end, and its status and exit
// status carry the error.
void ExpectMetaStockError(const RunResult& r, int code, const std::string& output, const std::string& what) {
  const std::string text = MetaStockErrorText(code);
  EXPECT_EQ(r.exit_status, code) << what << "\n" << r.window;
  EXPECT_EQ(r.exit_code, 0) << what;
  EXPECT_EQ(r.output, output) << what << "\n" << r.window;
  EXPECT_EQ(r.status, "2 ERROR: " + text + "\r\n") << what;
  EXPECT_NE(r.window.find("\nERROR: " + text + "\n"), std::string::npos) << what << "\n" << r.window;
  EXPECT_NE(r.window.find("|Conversion complete."), std::string::npos) << what;
}

void ExpectNormalEnd(const RunResult& r, const std::string& output, const std::string& what) {
  EXPECT_EQ(r.exit_code, 0) << what << "\n" << r.window;
  EXPECT_EQ(r.exit_status, 0) << what;
  EXPECT_EQ(r.output, output) << what << "\n" << r.window;
  EXPECT_EQ(r.status, "0 No errors.\r\n") << what;
  EXPECT_NE(r.window.find("|Conversion complete."), std::string::npos) << what;
}

// ---------------------------------------------------------------- MetaStock

SamplePrice Price(long date, float close, float volume = 200.0f) {
  return {date, close - 0.5f, close + 1.0f, close - 1.0f, close, volume, 3.0f, 0.0f};
}

const char kMetaStockRun[] = "Service=METASTOCK\nServiceDir=C:\\\nBegDate=03/01/96\nEndDate=03/31/96\n";

// AAA (5 fields, one price), BBB (of `fields` fields, three prices) and CCC
// (7 fields, one price).
std::vector<SampleIssue> TwoIssues(int fields) {
  return {
      {"AAA", "FIRST", 1, 5, 'D', {Price(960312, 1.5f)}},
      {"BBB", "SECOND", 2, fields, 'D', {Price(960313, 11.5f), Price(960314, 12.5f), Price(960315, 13.5f)}},
      {"CCC", "THIRD", 3, 7, 'D', {Price(960318, 21.5f)}}};
}

const char kAaaLine[] = "\"AAA\",\"03/12/96\",1.5000\r\n";
const char kBbbLines[] =
    "\"BBB\",\"03/13/96\",11.5000\r\n"
    "\"BBB\",\"03/14/96\",12.5000\r\n"
    "\"BBB\",\"03/15/96\",13.5000\r\n";
const char kCccLine[] = "\"CCC\",\"03/18/96\",21.5000\r\n";

// The lines of TwoIssues with the first `bbb` of BBB's.
std::string IssuesLines(std::size_t bbb) { return kAaaLine + FirstLines(kBbbLines, bbb) + kCccLine; }

TEST(MetaStockFaults, PriceFileCutAtEveryLength) {
  // Record 0 is the header, of the records' size; the header announces three
  // prices. Whatever the cut, the prices present are written and the issue
  // after it converts; a file shorter than its header says is error 14 (12
  // below the four bytes of the count); bytes past the last record are never read.
  for (int fields : {5, 6, 7}) {
    const std::size_t record = 4u * static_cast<std::size_t>(fields);
    const std::string whole = PriceFileBytes(TwoIssues(fields)[1]);
    ASSERT_EQ(whole.size(), 4 * record);
    for (std::size_t length = 0; length <= whole.size() + record / 2; ++length) {
      TestConversion t;
      WriteMetaStockDirectory(t.dir.path(), TwoIssues(fields));
      std::string cut = whole.substr(0, length);
      if (length > whole.size()) cut += std::string(length - whole.size(), '\x7f');
      WriteFile(t.Path("F2.DAT"), cut);
      const std::string master = ReadFile(t.Path("MASTER"));

      RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Date,Close\n");
      const std::string what = std::to_string(fields) + " fields, " + std::to_string(length) + " bytes";
      const std::size_t present = length / record >= 1 ? std::min<std::size_t>(length / record - 1, 3) : 0;
      if (length < 4) {
        ExpectMetaStockError(r, 12, IssuesLines(0), what);
      } else if (present < 3) {
        ExpectMetaStockError(r, 14, IssuesLines(present), what);
      } else {
        ExpectNormalEnd(r, IssuesLines(3), what);
      }
      EXPECT_EQ(ReadFile(t.Path("F2.DAT")), cut) << what;
      EXPECT_EQ(ReadFile(t.Path("MASTER")), master) << what;
    }
  }
}

TEST(MetaStockFaults, MonthlyIssueCutKeepsItsLastMonth) {
  // The first price of the month in progress is written although the file
  // ends before the month does.
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), {{"AAA", "", 1, 7, 'D', DailySeries(960102, 30, 10.0f)}});
  std::string dat = ReadFile(t.Path("F1.DAT"));
  dat[2] = 41;  // 40 records announced, 30 present
  WriteFile(t.Path("F1.DAT"), dat);
  RunResult r = Convert(t,
                        "Service=METASTOCK\nServiceDir=C:\\\nBegDate=01/01/96\nEndDate=03/15/96\n"
                        "Frequency=M\nOutputFmt=Date\n");
  ExpectMetaStockError(r, 14, "\"01/02/96\"\r\n\"02/01/96\"\r\n", "monthly");
}

// Three issues of one price each.
std::vector<SampleIssue> ThreeIssues() {
  return {{"AAA", "FIRST", 1, 5, 'D', {Price(960315, 1.5f)}},
          {"BBB", "SECOND", 2, 6, 'D', {Price(960315, 2.5f)}},
          {"CCC", "THIRD", 3, 7, 'D', {Price(960315, 3.5f)}}};
}

const char kThreeIssuesLines[] = "\"AAA\",1.5000\r\n\"BBB\",2.5000\r\n\"CCC\",3.5000\r\n";

TEST(MetaStockFaults, MasterCutAtEveryLength) {
  // Below the 2 bytes of the count: 6. With the count but not every issue
  // record: the issues present convert, then the first missing record is 3.
  // With a whole EMASTER beside it, EMASTER's issues convert instead, and
  // the MASTER that could not be used is only shown.
  const std::string whole = MasterFileBytes(ThreeIssues());
  ASSERT_EQ(whole.size(), 4 * kMasterRecordSize);
  for (bool with_emaster : {false, true}) {
    for (std::size_t length = 0; length <= whole.size(); ++length) {
      TestConversion t;
      WriteMetaStockDirectory(t.dir.path(), ThreeIssues());
      if (with_emaster) WriteFile(t.Path("EMASTER"), EMasterFileBytes(ThreeIssues()));
      WriteFile(t.Path("MASTER"), whole.substr(0, length));
      RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Close\n");
      const std::string what = std::to_string(length) + " bytes" + (with_emaster ? " with EMASTER" : "");
      const std::size_t present = length / kMasterRecordSize >= 1 ? length / kMasterRecordSize - 1 : 0;
      if (present == 3) {
        ExpectNormalEnd(r, kThreeIssuesLines, what);
        EXPECT_EQ(r.window.find("Error in File"), std::string::npos) << what;
      } else if (with_emaster) {
        ExpectNormalEnd(r, kThreeIssuesLines, what);
        const int line = length < 2 ? 1 : static_cast<int>(present) + 1;
        EXPECT_NE(r.window.find(Box("Error in File:C:\\MASTER (Line " + std::to_string(line) + ")")),
                  std::string::npos)
            << what << "\n"
            << r.window;
      } else if (length < 2) {
        ExpectMetaStockError(r, 6, "", what);
      } else {
        ExpectMetaStockError(r, 3, FirstLines(kThreeIssuesLines, present), what);
      }
      EXPECT_EQ(ReadFile(t.Path("MASTER")), whole.substr(0, length)) << what;
    }
  }
}

TEST(MetaStockFaults, AnUnreadableMasterRecordStopsOnlyMaster) {
  // MASTER announces four issues and holds three: its error comes after
  // them, and XMASTER's issues convert after it.
  std::vector<SampleIssue> issues = ThreeIssues();
  issues.push_back({"KO", "KO CORP", 256, 7, 'D', {Price(960315, 4.5f)}, true});
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), issues);
  std::string master = ReadFile(t.Path("MASTER"));
  master[0] = 4;
  WriteFile(t.Path("MASTER"), master);
  // Without EMASTER, which would stand in for such a MASTER.
  fs::remove(t.Path("EMASTER"));
  RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Close\n");
  ExpectMetaStockError(r, 3, std::string(kThreeIssuesLines) + "\"KO\",4.5000\r\n", "count 4 of 3");
  EXPECT_NE(r.window.find("Processing: CCC\nERROR: can't read issue record\nProcessing: KO\n"),
            std::string::npos)
      << r.window;
}

TEST(MetaStockFaults, EMasterCutLeavesMastersError) {
  // An EMASTER that does not hold every record it announces is not used in
  // MASTER's place.
  const std::string emaster = EMasterFileBytes(ThreeIssues());
  for (std::size_t length : {std::size_t{0}, std::size_t{100}, emaster.size() - 1}) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), ThreeIssues());
    fs::remove(t.Path("MASTER"));
    WriteFile(t.Path("EMASTER"), emaster.substr(0, length));
    RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Close\n");
    ExpectMetaStockError(r, 8, "", std::to_string(length) + " bytes of EMASTER");
  }
}

TEST(MetaStockFaults, CountOfTheMasterHeader) {
  struct Case {
    int count;
    int exit_code;
    std::size_t lines;
  } cases[] = {{5, 3, 3}, {4, 3, 3}, {2, 0, 2}, {0, 0, 0}, {0xFFFF, 0, 0}};
  for (const Case& c : cases) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), ThreeIssues());
    std::string master = ReadFile(t.Path("MASTER"));
    master[0] = static_cast<char>(c.count & 0xFF);
    master[1] = static_cast<char>(c.count >> 8);
    WriteFile(t.Path("MASTER"), master);
    RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Close\n");
    const std::string what = "count " + std::to_string(c.count);
    // 65535 is -1 as the signed count of the issue loop: no issue at all.
    if (c.exit_code == 0) {
      ExpectNormalEnd(r, FirstLines(kThreeIssuesLines, c.lines), what);
    } else {
      ExpectMetaStockError(r, c.exit_code, FirstLines(kThreeIssuesLines, c.lines), what);
    }
  }
}

TEST(MetaStockFaults, FileErrorsCostOnlyTheirIssue) {
  struct Case {
    const char* what;
    std::function<void(TestConversion&)> damage;  // after the issues are written
    int code;
    std::string context;  // the line before "ERROR: "
    std::string output;
  };
  const std::string others = std::string(kAaaLine) + kCccLine;
  const Case cases[] = {
      {"file number 0",
       [](TestConversion& t) {
         auto issues = TwoIssues(7);
         issues[1].file_number = 0;
         WriteFile(t.Path("MASTER"), MasterFileBytes(issues));
       },
       7, "File number: 0\n", others},
      {"price file missing", [](TestConversion& t) { fs::remove(t.Path("F2.DAT")); }, 16,
       "File: C:\\F2.DAT\n", others},
      {"price file a folder",
       [](TestConversion& t) {
         fs::remove(t.Path("F2.DAT"));
         fs::create_directory(t.Path("F2.DAT"));
       },
       16, "File: C:\\F2.DAT\n", others},
      {"price file a pipe",
       [](TestConversion& t) {
         fs::remove(t.Path("F2.DAT"));
         ASSERT_EQ(::mkfifo(t.Path("F2.DAT").c_str(), 0600), 0);
       },
       16, "File: C:\\F2.DAT\n", others},
      {"price file of 3 bytes",
       [](TestConversion& t) { WriteFile(t.Path("F2.DAT"), std::string("\0\0\x04", 3)); }, 12, "", others},
      {"two damaged files: the first error is the status",
       [](TestConversion& t) {
         fs::remove(t.Path("F1.DAT"));
         WriteFile(t.Path("F2.DAT"), std::string("\0\0\x04", 3));
       },
       16, "File: C:\\F1.DAT\n", kCccLine},
      {"MASTER of one byte", [](TestConversion& t) { WriteFile(t.Path("MASTER"), "\x02"); }, 6, "", ""},
      // Without MASTER in C:\ the data directory is C:\DATA.
      {"no MASTER", [](TestConversion& t) { fs::remove(t.Path("MASTER")); }, 8, "", ""},
      {"MASTER a pipe",
       [](TestConversion& t) {
         fs::remove(t.Path("MASTER"));
         fs::create_directory(t.Path("DATA"));
         ASSERT_EQ(::mkfifo(t.Path("DATA/MASTER").c_str(), 0600), 0);
       },
       8, "", ""},
  };
  for (const Case& c : cases) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), TwoIssues(7));
    c.damage(t);
    RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Date,Close\n");
    ExpectMetaStockError(r, c.code, c.output, c.what);
    EXPECT_NE(r.window.find(c.context + "ERROR: " + MetaStockErrorText(c.code) + "\n"), std::string::npos)
        << c.what << r.window;
    EXPECT_TRUE(EndsWith(r.window, "|Output data is in C:\\OUT.CSV." + std::string(47, ' ') + "|\n+" +
                                       std::string(76, '-') + "+\n\n"))
        << c.what << r.window;
  }
}

// The bytes of an MBF value.
std::string Mbf(float value) {
  std::uint8_t b[4];
  EncodeMbf(value, b);
  return std::string(reinterpret_cast<const char*>(b), 4);
}

std::string Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  return {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3)};
}

// (2 - 2^-23) * 2^125 and * 2^126: the largest MBF value, and the largest
// that the conversion keeping the stored exponent's bits gives.
const char kMbfMax[] = "85070586659632214952926045871129231360.0000";
const char kShiftedMax[] = "170141173319264429905852091742258462720.0000";

TEST(MetaStockFaults, StoredValuesOfNoUsableNumber) {
  // One 7-field price; one of its values replaced. Exponent bytes 0 and 255
  // read 0.0 whatever the other bytes, 1 a value too small to show; a close
  // that is not above 0 writes nothing, and so does a date outside the window
  // or a volume outside the 64-bit range.
  enum Slot { kDate, kOpen, kHigh, kLow, kClose, kVolume, kOpenInterest };
  struct Case {
    Slot slot;
    std::string bytes;
    std::string expected;  // the line without its CR LF; empty: none
  };
  const std::string junk0 = Bytes(0x55, 0xAA, 0x7F, 0x00);
  const std::string junk1 = Bytes(0x55, 0xAA, 0x7F, 0x01);
  const std::string junk255 = Bytes(0x55, 0xAA, 0x7F, 0xFF);
  const std::string two_125 = Bytes(0, 0, 0, 0xFE);
  const std::string largest = Bytes(0xFF, 0xFF, 0x7F, 0xFE);
  const Case cases[] = {
      {kDate, junk0, ""},
      {kDate, junk1, ""},
      {kDate, junk255, ""},
      {kDate, two_125, ""},
      {kDate, Mbf(99991240.0f), ""},
      {kDate, Mbf(-960315.0f), ""},
      {kOpen, junk0, "\"03/15/96\",0.0000,2.0000,1.0000,1.7500,1000"},
      {kOpen, junk255, "\"03/15/96\",0.0000,2.0000,1.0000,1.7500,1000"},
      {kHigh, junk1, "\"03/15/96\",1.5000,0.0000,1.0000,1.7500,1000"},
      {kHigh, two_125, "\"03/15/96\",1.5000,42535295865117307932921825928971026432.0000,1.0000,1.7500,1000"},
      {kLow, largest, std::string("\"03/15/96\",1.5000,2.0000,") + kMbfMax + ",1.7500,1000"},
      {kLow, Bytes(0xFF, 0xFF, 0xFF, 0xFE),
       std::string("\"03/15/96\",1.5000,2.0000,-") + kMbfMax + ",1.7500,1000"},
      {kClose, junk0, ""},
      {kClose, junk255, ""},
      {kClose, Mbf(-1.75f), ""},
      {kClose, largest, std::string("\"03/15/96\",1.5000,2.0000,1.0000,") + kMbfMax + ",1000"},
      {kVolume, junk0, "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,0"},
      {kVolume, junk1, "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,0"},
      {kVolume, junk255, "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,0"},
      {kVolume, two_125, ""},
      {kVolume, Bytes(0, 0, 0x80, 0xFE), ""},
      {kVolume, Mbf(2147483598.0f), "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,2147483648"},
      {kVolume, Mbf(9.2e18f), "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,9200000267938955264"},
      {kVolume, Mbf(9.3e18f), ""},
      {kOpenInterest, junk255, "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,1000"},
      {kOpenInterest, two_125, "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,1000"},
  };
  for (const Case& c : cases) {
    TestConversion t;
    SampleIssue issue{"VAL", "", 1, 7, 'D', {{960315, 1.5f, 2.0f, 1.0f, 1.75f, 1000.0f, 7.0f, 0.0f}}};
    WriteMetaStockDirectory(t.dir.path(), {issue});
    std::string dat = ReadFile(t.Path("F1.DAT"));
    dat.replace(28 + 4 * static_cast<std::size_t>(c.slot), 4, c.bytes);
    WriteFile(t.Path("F1.DAT"), dat);
    RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Date,Open,High,Low,Close,Volume\n");
    const std::string what =
        "value " + std::to_string(c.slot) + " exponent " + std::to_string(std::uint8_t(c.bytes[3]));
    ExpectNormalEnd(r, c.expected.empty() ? "" : c.expected + "\r\n", what);
  }
}

TEST(MetaStockFaults, XMasterCutAtEveryLength) {
  // A header of fewer than 150 bytes is reported as line 1; a missing record
  // as its number. Only shown: MASTER's issues and the XMASTER issues before
  // the cut are written and the run ends normally.
  auto database = [] {
    std::vector<SampleIssue> issues = {{"AAA", "FIRST", 1, 5, 'D', {Price(960315, 1.5f)}},
                                       {"KO", "KO CORP", 256, 6, 'D', {Price(960315, 2.5f)}},
                                       {"PEP", "PEP CORP", 300, 7, 'D', {Price(960315, 3.5f)}}};
    issues[1].extended = issues[2].extended = true;
    return issues;
  }();
  const char lines[] = "\"AAA\",1.5000\r\n\"KO\",2.5000\r\n\"PEP\",3.5000\r\n";
  const std::string whole = XMasterFileBytes({database[1], database[2]});
  ASSERT_EQ(whole.size(), 3 * kXMasterRecordSize);
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), database);
    WriteFile(t.Path("XMASTER"), whole.substr(0, length));
    RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Close\n");
    const std::string what = std::to_string(length) + " bytes";
    const std::size_t present = length / kXMasterRecordSize >= 1 ? length / kXMasterRecordSize - 1 : 0;
    ExpectNormalEnd(r, FirstLines(lines, 1 + present), what);
    const std::string report = Box("Error in File:C:\\XMASTER (Line " + std::to_string(present + 1) + ")");
    if (present < 2) {
      EXPECT_NE(r.window.find(report), std::string::npos) << what << "\n" << r.window;
    }
    EXPECT_EQ(r.window.find("Error in File") == std::string::npos, present == 2) << what << "\n" << r.window;
    EXPECT_EQ(ReadFile(t.Path("XMASTER")), whole.substr(0, length)) << what;
  }
}

// ---------------------------------------------------------------- TeleChart

NdxPrice Ndx(int day, float close) {
  // No value of 0.5: stored as 00 00 00 80, it reads as IEEE zero.
  return {NdxDate(1996, 3, day), close + 1.0f, close * 0.75f, close, 12345.0f, close * 0.875f};
}

// C:\TC holds BASENAME and one price for AAA and BBB.
void WriteTeleChart(TestConversion& t, const std::string& basename = "2\r\nAAA\r\nBBB\r\n") {
  fs::create_directories(t.Path("TC"));
  ASSERT_TRUE(WriteTeleChartDirectory(t.Path("TC"), {{"AAA", {Ndx(15, 1.5f)}}, {"BBB", {Ndx(15, 2.5f)}}}));
  WriteFile(t.Path("TC/BASENAME"), basename);
}

const char kTeleChartRun[] = "Service=TELECHART\nBegDate=03/01/96\nEndDate=03/31/96\n";
const char kBothSymbols[] = "\"AAA\",1.5000\r\n\"BBB\",2.5000\r\n";

TEST(TeleChartFaults, DamagedDirectories) {
  struct Case {
    const char* what;
    std::function<void(TestConversion&)> damage;  // after C:\TC is written
    std::string par;                              // more parameter lines
    std::string output;                           // "(none)": deleted
    std::vector<std::string> boxes;               // the framed messages, in order
    std::string status;
  };
  auto telefile = [](const std::string& text) {
    return [text](TestConversion& t) {
      fs::create_directories(t.Path("PROG"));
      WriteFile(t.Path("PROG/TELEFILE"), text);
    };
  };
  auto basename = [](const std::string& text) {
    return [text](TestConversion& t) { WriteFile(t.Path("TC/BASENAME"), text); };
  };
  const std::string no_errors = "0 No errors.\r\n";
  const Case cases[] = {
      // A TELEFILE of fewer than 10 lines: shown, and ServiceDir is taken
      // as the data directory, which holds no BASENAME.
      {"TELEFILE of one line",
       telefile("\\TC\r\n"),
       "ServiceDir=C:\\PROG\n",
       "(none)",
       {"Error in File:C:\\PROG\\TELEFILE (Line 10)", "Can't Process File:C:\\PROG\\BASENAME"},
       "2 Can't Process File:C:\\PROG\\BASENAME\r\n"},
      {"TELEFILE of one line without its end",
       telefile("\\TC"),
       "ServiceDir=C:\\PROG\n",
       "(none)",
       {"Error in File:C:\\PROG\\TELEFILE (Line 10)", "Can't Process File:C:\\PROG\\BASENAME"},
       "2 Can't Process File:C:\\PROG\\BASENAME\r\n"},
      {"TELEFILE empty",
       telefile(""),
       "ServiceDir=C:\\PROG\n",
       "(none)",
       {"Error in File:C:\\PROG\\TELEFILE (Line 10)", "Can't Process File:C:\\PROG\\BASENAME"},
       "2 Can't Process File:C:\\PROG\\BASENAME\r\n"},
      {"TELEFILE a folder",
       [](TestConversion& t) { fs::create_directories(t.Path("PROG/TELEFILE")); },
       "ServiceDir=C:\\PROG\n",
       "(none)",
       {"Can't Process File:C:\\PROG\\TELEFILE"},
       "2 Can't Process File:C:\\PROG\\TELEFILE\r\n"},
      {"TELEFILE a pipe",
       [](TestConversion& t) {
         fs::create_directories(t.Path("PROG"));
         ASSERT_EQ(::mkfifo(t.Path("PROG/TELEFILE").c_str(), 0600), 0);
       },
       "ServiceDir=C:\\PROG\n",
       "(none)",
       {"Can't Process File:C:\\PROG\\TELEFILE"},
       "2 Can't Process File:C:\\PROG\\TELEFILE\r\n"},
      {"BASENAME a pipe, named by TELEFILE",
       [](TestConversion& t) {
         fs::create_directories(t.Path("PROG"));
         WriteFile(t.Path("PROG/TELEFILE"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n\\TC\r\n");
         fs::remove(t.Path("TC/BASENAME"));
         ASSERT_EQ(::mkfifo(t.Path("TC/BASENAME").c_str(), 0600), 0);
       },
       "ServiceDir=C:\\PROG\n",
       "(none)",
       {"Can't Process File:C:\\TC\\BASENAME"},
       "2 Can't Process File:C:\\TC\\BASENAME\r\n"},
      // A BASENAME that is a folder is not the data directory's.
      {"BASENAME a folder",
       [](TestConversion& t) {
         fs::remove(t.Path("TC/BASENAME"));
         fs::create_directories(t.Path("TC/BASENAME"));
       },
       "",
       "(none)",
       {"Can't Process File:C:\\TC\\TELEFILE"},
       "2 Can't Process File:C:\\TC\\TELEFILE\r\n"},
      {"BASENAME empty", basename(""), "", "", {"Error in File:C:\\TC\\BASENAME (Line 1)"}, no_errors},
      {"BASENAME count 0",
       basename("0\r\nAAA\r\nBBB\r\n"),
       "",
       "",
       {"Error in File:C:\\TC\\BASENAME (Line 1)"},
       no_errors},
      {"BASENAME count not a number",
       basename("-2\r\nAAA\r\nBBB\r\n"),
       "",
       "",
       {"Error in File:C:\\TC\\BASENAME (Line 1)"},
       no_errors},
      {"BASENAME ending early",
       basename("3\r\nAAA\r\nBBB\r\n"),
       "",
       kBothSymbols,
       {"Error in File:C:\\TC\\BASENAME (Line 3)"},
       no_errors},
      {"BASENAME ending early without a line end",
       basename("5\r\nAAA\r\nBBB"),
       "",
       kBothSymbols,
       {"Error in File:C:\\TC\\BASENAME (Line 3)"},
       no_errors},
      {"BASENAME count beyond 16 bits",
       basename("2147483647\r\nAAA\r\nBBB\r\n"),
       "",
       kBothSymbols,
       {"Error in File:C:\\TC\\BASENAME (Line 3)"},
       no_errors},
      // TickData naming a folder is no list: every symbol is taken.
      {"TickData a folder",
       [](TestConversion& t) { fs::create_directories(t.Path("TICKS")); },
       "ServiceDir=C:\\TC\nTickData=C:\\TICKS\n",
       kBothSymbols,
       {},
       no_errors},
      {"NDX file a folder",
       [](TestConversion& t) {
         fs::remove(t.Path("TC/A/AAA.NDX"));
         fs::create_directories(t.Path("TC/A/AAA.NDX"));
       },
       "",
       "\"BBB\",2.5000\r\n",
       {"Error in File:C:\\TC\\A\\AAA.NDX (Line 1)"},
       no_errors},
      {"NDX file missing",
       [](TestConversion& t) { fs::remove(t.Path("TC/A/AAA.NDX")); },
       "",
       "\"BBB\",2.5000\r\n",
       {"Error in File:C:\\TC\\A\\AAA.NDX (Line 1)"},
       no_errors},
      {"NDX file of its header only",
       [](TestConversion& t) { WriteFile(t.Path("TC/A/AAA.NDX"), NdxFileBytes({})); },
       "",
       "\"BBB\",2.5000\r\n",
       {},
       no_errors},
  };
  for (const Case& c : cases) {
    TestConversion t;
    WriteTeleChart(t);
    c.damage(t);
    RunResult r = Convert(
        t, kTeleChartRun + ("OutputFmt=Symbol,Close\n" + (c.par.empty() ? "ServiceDir=C:\\TC\n" : c.par)));
    EXPECT_EQ(r.output, c.output) << c.what << "\n" << r.window;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.exit_code, 0) << c.what;
    std::size_t at = 0;
    for (const std::string& box : c.boxes) {
      at = r.window.find(Box(box), at);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << box << "\n" << r.window;
      if (at == std::string::npos) break;
    }
    std::size_t boxes = 0;
    for (std::size_t i = 0; (i = r.window.find("\n|Error in File:", i)) != std::string::npos; ++i) ++boxes;
    for (std::size_t i = 0; (i = r.window.find("\n|Can't Process File:", i)) != std::string::npos; ++i)
      ++boxes;
    EXPECT_EQ(boxes, c.boxes.size()) << c.what << "\n" << r.window;
    EXPECT_NE(r.window.find("|Conversion complete."), std::string::npos) << c.what;
  }
}

TEST(TeleChartFaults, NdxFileCutAtEveryLength) {
  // Records follow a 24-byte header. A file shorter than that gives no price
  // and is shown as line 1; a part of a record at the end is shown with the
  // number of that record, after the records before it. The next symbol converts.
  const std::string whole = NdxFileBytes({Ndx(13, 1.5f), Ndx(14, 2.5f), Ndx(15, 3.5f)});
  const char lines[] = "\"AAA\",1.5000\r\n\"AAA\",2.5000\r\n\"AAA\",3.5000\r\n\"BBB\",2.5000\r\n";
  ASSERT_EQ(whole.size(), 4u * 24u);
  for (std::size_t length = 0; length <= whole.size() + 23; ++length) {
    TestConversion t;
    WriteTeleChart(t);
    std::string cut = whole.substr(0, length);
    if (length > whole.size()) cut += NdxFileBytes({Ndx(18, 9.5f)}).substr(24, length - whole.size());
    WriteFile(t.Path("TC/A/AAA.NDX"), cut);
    RunResult r = Convert(t, std::string(kTeleChartRun) + "ServiceDir=C:\\TC\nOutputFmt=Symbol,Close\n");
    const std::size_t present = length >= 24 ? std::min<std::size_t>((length - 24) / 24, 3) : 0;
    const std::string what = std::to_string(length) + " bytes";
    const std::string all = lines;
    ExpectNormalEnd(r, FirstLines(all, present) + "\"BBB\",2.5000\r\n", what);
    const bool damaged = length < 24 || (length - 24) % 24 != 0;
    const std::string report =
        Box("Error in File:C:\\TC\\A\\AAA.NDX (Line " + std::to_string(length < 24 ? 1 : present + 1) + ")");
    EXPECT_EQ(r.window.find(report) != std::string::npos, damaged) << what << "\n" << r.window;
    EXPECT_EQ(r.window.find("Error in File") != std::string::npos, damaged) << what;
    EXPECT_EQ(ReadFile(t.Path("TC/A/AAA.NDX")), cut) << what;
  }
}

TEST(TeleChartFaults, StoredValuesOfNoUsableNumber) {
  // One record; one value replaced. Exponent bytes 0 and 1 (whatever the
  // other bytes) report zero and pass the record over; 255 is the largest
  // exponent, too large for a date or a volume. The conversion keeps sign
  // and fraction and lowers the exponent by 2.
  enum Slot { kDate, kHigh, kLow, kClose, kVolume, kOpen };
  struct Case {
    Slot slot;
    std::string bytes;
    std::string expected;  // the line without its CR LF; empty: none
  };
  const std::string two_126 = "85070591730234615865843651857942052864.0000";
  std::vector<Case> cases;
  for (Slot slot : {kDate, kHigh, kLow, kClose, kVolume, kOpen}) {
    for (std::uint8_t exponent : {std::uint8_t{0}, std::uint8_t{1}})
      cases.push_back({slot, Bytes(0x55, 0xAA, 0xFF, exponent), ""});
    cases.push_back({slot, Bytes(0, 0, 0x80, 0), ""});
  }
  const Case more[] = {
      {kDate, Bytes(0, 0, 0, 0xFF), ""},
      {kDate, Mbf(99991240.0f), ""},
      {kDate, Mbf(-960315.0f), ""},
      {kHigh, Bytes(0, 0, 0, 0xFF), "\"03/15/96\",1.5000," + two_126 + ",1.0000,1.7500,1000"},
      {kLow, Bytes(0xFF, 0xFF, 0xFF, 0xFF),
       std::string("\"03/15/96\",1.5000,2.0000,-") + kShiftedMax + ",1.7500,1000"},
      {kClose, Bytes(0, 0, 0, 0xFF), "\"03/15/96\",1.5000,2.0000,1.0000," + two_126 + ",1000"},
      {kClose, Mbf(-1.75f), ""},
      // Exponent 2 with no fraction: IEEE zero, which is not the zero report.
      {kOpen, Bytes(0, 0, 0, 2), "\"03/15/96\",0.0000,2.0000,1.0000,1.7500,1000"},
      {kVolume, Bytes(0, 0, 0, 0xFF), ""},
      {kVolume, Bytes(0, 0, 0x80, 0xFF), ""},
      // Shares in hundreds, rounded half up: 2147483648 / 100 = 21474836.48.
      {kVolume, Mbf(2147483598.0f), "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,21474836"},
      {kVolume, Mbf(-2147483648.0f), "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,-21474836"},
      {kVolume, Mbf(150.0f), "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,2"},
      {kVolume, Mbf(149.0f), "\"03/15/96\",1.5000,2.0000,1.0000,1.7500,1"},
  };
  cases.insert(cases.end(), std::begin(more), std::end(more));
  for (const Case& c : cases) {
    TestConversion t;
    std::string ndx = NdxFileBytes({{NdxDate(1996, 3, 15), 2.0f, 1.0f, 1.75f, 100000.0f, 1.5f}});
    ndx.replace(24 + 4 * static_cast<std::size_t>(c.slot), 4, c.bytes);
    fs::create_directories(t.Path("TC"));
    ASSERT_TRUE(WriteTeleChartDirectory(t.Path("TC"), {{"VAL", {}}}));
    WriteFile(t.Path("TC/V/VAL.NDX"), ndx);
    RunResult r = Convert(
        t, std::string(kTeleChartRun) + "ServiceDir=C:\\TC\nOutputFmt=Date,Open,High,Low,Close,Volume\n");
    const std::string what = "value " + std::to_string(c.slot) + " bytes " +
                             std::to_string(std::uint8_t(c.bytes[2])) + " " +
                             std::to_string(std::uint8_t(c.bytes[3]));
    ExpectNormalEnd(r, c.expected.empty() ? "" : c.expected + "\r\n", what);
    EXPECT_EQ(r.window.find("Error in File"), std::string::npos) << what;
  }
}

TEST(MetaStockFaults, TickerListThatIsAFolderTakesEveryIssue) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), TwoIssues(7));
  fs::create_directories(t.Path("TICKS"));
  RunResult r = Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Date,Close\nTickData=C:\\TICKS\n");
  ExpectNormalEnd(r, IssuesLines(3), "TickData a folder");
}

TEST(MetaStockFaults, TickerListFoundByItsWrittenSpelling) {
  // The list as written is a file; a folder has its upper-cased name.
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), TwoIssues(7));
  WriteFile(t.Path("ticks.txt"), "CCC\r\n");
  fs::create_directories(t.Path("TICKS.TXT"));
  RunResult r =
      Convert(t, std::string(kMetaStockRun) + "OutputFmt=Symbol,Date,Close\nTickData=C:\\ticks.txt\n");
  ExpectNormalEnd(r, kCccLine, "TickData as written");
}

TEST(DatabaseFaults, TickerListThatCannotBeReadEndsTheConversion) {
  // A ticker list that is there but cannot be opened: no security is
  // converted, the output file goes and the status names the list.
  struct Case {
    const char* what;
    std::function<void(TestConversion&)> write;
    const char* par;
  } cases[] = {
      {"MetaStock", [](TestConversion& t) { WriteMetaStockDirectory(t.dir.path(), TwoIssues(7)); },
       kMetaStockRun},
      {"TeleChart", [](TestConversion& t) { WriteTeleChart(t); }, "Service=TELECHART\nServiceDir=C:\\TC\n"},
  };
  for (const Case& c : cases) {
    TestConversion t;
    c.write(t);
    WriteFile(t.Path("TICKS.TXT"), "AAA\r\n");
    ASSERT_EQ(::chmod(t.Path("TICKS.TXT").c_str(), 0), 0);
    if (std::FILE* f = std::fopen(t.Path("TICKS.TXT").c_str(), "r")) {
      std::fclose(f);
      GTEST_SKIP() << "a file of mode 000 can be read here (running as root)";
    }
    RunResult r = Convert(t, std::string(c.par) + "TickData=C:\\TICKS.TXT\n");
    EXPECT_EQ(r.output, "(none)") << c.what;
    EXPECT_EQ(r.status, "2 Can't Process File:C:\\TICKS.TXT\r\n") << c.what;
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_NE(r.window.find(Box("Can't Process File:C:\\TICKS.TXT")), std::string::npos) << c.what << "\n"
                                                                                         << r.window;
    EXPECT_EQ(r.window.find("Processing:"), std::string::npos) << c.what;
    EXPECT_EQ(r.window.find("Output data is in"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace qrfx
