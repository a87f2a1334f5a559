/*
 * Runs whole conversions from parameter text and checks the files they write, the window text, the
 * notes and the state left in the Conversion object. The fixture keeps one Conversion across calls
 * of Run, so a later run meets what an earlier one left behind, and the tests of repeated runs
 * build on that. Window text is cleared before each such run, so a check sees the last run alone.
 * The closing test builds its own Conversion, because it needs a console that records the number
 * of notes at each write.
 */
#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

// Q.CSV is written afresh for each test, in that test's own folder; parameter text reaches it as
// C:\Q.CSV.
class ConversionRunTest : public ::testing::Test {
 protected:
  test::TestConversion t;
  void SetUp() override {
    test::WriteFile(t.Path("Q.CSV"),
                    "\"CPL\",\"03/09/93\",32.375,0,0,32.5,32.25,211400,\"\"\r\n"
                    "\"CCBF\",\"03/09/93\",38.75,0,0,38.75,37.75,58200,\"\"\r\n");
  }
  // The status is dropped on purpose: callers judge a run by its window, its files or conv.report.
  void Run(const std::string& par) {
    t.SetParameterFile(par);
    t.console.ClearText();
    static_cast<void>(RunConversion(t.conv));
  }
  bool Shows(const std::string& text) { return t.console.text().find(text) != std::string::npos; }
};

TEST_F(ConversionRunTest, TwoRunsInOneProcess) {
  const std::string out = t.Path("OUT.CSV");
  Run("Service=PRODIGY\nDnldData=C:\\Q.CSV\nOutputData=C:\\OUT.CSV\n");
  // Volumes come out in hundreds: 211400 is written as 2114 and 58200 as 582.
  EXPECT_EQ(test::ReadFile(out),
            "\"CPL\",32.3750,\"03/09/93\",\"PRC\",2114\r\n\"CCBF\",38.7500,\"03/09/93\",\"PRC\",582\r\n");
  EXPECT_TRUE(Shows("Processing: CPL\nProcessing: CCBF\n"));

  // An early validation error of the second run leaves the first run's output alone.
  Run("Service=PRODIGY\nOutputData=C:\\OUT.CSV\n");
  EXPECT_TRUE(Shows("|Invalid/Undefined Parameter:Dnld Data"));
  EXPECT_TRUE(test::FileExists(out));
  EXPECT_EQ(t.conv.report.StatusCode, 1);

  // The last symbol shown carries over: CCBF is not announced again at first.
  test::WriteFile(t.Path("Q2.CSV"), "\"CCBF\",\"03/10/93\",39,0,0,39,38,100,\"\"\r\n");
  Run("Service=PRODIGY\nDnldData=C:\\Q2.CSV\nOutputData=C:\\OUT2.CSV\n");
  EXPECT_FALSE(Shows("Processing:"));
  EXPECT_EQ(test::ReadFile(t.Path("OUT2.CSV")), "\"CCBF\",39.0000,\"03/10/93\",\"PRC\",1\r\n");
  // Keys left out take their defaults again: the earlier OutputFmt does not leak.
  Run("Service=PRODIGY\nDnldData=C:\\Q2.CSV\nOutputFmt=Close\n");
  EXPECT_TRUE(Shows("Converting file for: PRODIGY\n39.0000\n"));
  Run("Service=PRODIGY\nDnldData=C:\\Q2.CSV\n");
  EXPECT_TRUE(Shows("\"CCBF\",39.0000,\"03/10/93\",\"PRC\",1\n"));
}

TEST_F(ConversionRunTest, DatesDefaultToToday) {
  Run("Service=PRODIGY\nDnldData=C:\\Q.CSV\n");
  // Neither date was given, so both take the day the test's clock shows.
  EXPECT_EQ(t.conv.params.BegDate.view(), "03/15/96");
  EXPECT_EQ(t.conv.params.EndDate.view(), "03/15/96");
  Run("Service=PRODIGY\nDnldData=C:\\Q.CSV\nBegDate=4/1\nEndDate=2/29/1996\n");
  // A date without a year gets one that does not lie ahead: 4/1 becomes 04/01/95, since 04/01/96
  // is later than 03/15/96.
  EXPECT_EQ(t.conv.params.BegDate.view(), "04/01/95");
  EXPECT_EQ(t.conv.params.EndDate.view(), "02/29/96");
}

// The sample database holds prices from 01/02/96 to 03/28/96 on weekdays, and of 2025 and 2026.
TEST_F(ConversionRunTest, ARunWithoutAPriceSaysSo) {
  std::filesystem::create_directory(t.Path("MS"));
  WriteMetaStockDirectory(t.Path("MS"), ExampleDatabase());
  struct Case {
    std::string dates;
    std::string note;  // empty: prices were written, nothing is noted
  };
  // 03/02/96 and 03/03/96 are a Saturday and a Sunday, so a range inside the covered months can
  // still be without prices. The note keeps the century digits a date was given with: 19960302
  // shows as 03/02/1996, 03/03/96 stays short.
  const Case cases[] = {
      {"", ""},  // today, 03/15/96, has prices
      {"BegDate=01/01/90\nEndDate=12/31/90\n", "no price between BegDate and EndDate: 01/01/90 to 12/31/90"},
      {"BegDate=01/01/1900\nEndDate=12/31/1949\n",
       "no price between BegDate and EndDate: 01/01/1900 to 12/31/1949"},
      {"BegDate=19960302\nEndDate=03/03/96\n",
       "no price between BegDate and EndDate: 03/02/1996 to 03/03/96"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dates);
    Run("Service=METASTOCK\nServiceDir=C:\\MS\nOutputData=C:\\OUT.CSV\n" + c.dates);
    const std::vector<std::string>& notes = t.console.notes();
    if (c.note.empty()) {
      // The streamed text is evaluated on failure alone, so front() is not reached while notes is
      // empty.
      EXPECT_TRUE(notes.empty()) << notes.front();
      EXPECT_NE(test::ReadFile(t.Path("OUT.CSV")), "");
    } else {
      EXPECT_EQ(notes, std::vector<std::string>{c.note});
      EXPECT_EQ(test::ReadFile(t.Path("OUT.CSV")), "");
    }
  }
}

TEST_F(ConversionRunTest, DatabaseServiceIgnoresDownload) {
  Run("Service=telechart\nDnldData=C:\\MISSING.CSV\n");
  EXPECT_FALSE(Shows("MISSING"));
  EXPECT_TRUE(t.conv.params.DnldData.empty());
}

TEST_F(ConversionRunTest, NoRunInsideARun) {
  t.SetParameterFile("Service=PRODIGY\nDnldData=C:\\Q.CSV\n");
  // With the flag already set, the call must return 0 without printing anything, although the
  // parameters are valid.
  t.conv.run_in_progress = true;
  EXPECT_EQ(RunConversion(t.conv).code(), 0);
  EXPECT_EQ(t.console.text(), "");
}

TEST_F(ConversionRunTest, UnreadableParameterFileStopsAtOnce) {
  t.conv.ParameterFileName = t.Path("NONE.PAR");
  EXPECT_EQ(RunConversion(t.conv).code(), 1);
  EXPECT_FALSE(Shows("Tarvelle"));
  EXPECT_FALSE(Shows("Conversion complete."));
}

}  // namespace
}  // namespace qrfx

namespace qrfx {
namespace {

// Notes how many notes of a run the window showed whenever text was written.
class NotesWhileWriting : public RecordingConsole {
 public:
  // The count is taken before the text is passed on, so it tells which notes stood at the moment
  // of writing.
  void PrintText(std::string_view text) override {
    shown.push_back(notes().size());
    RecordingConsole::PrintText(text);
  }
  std::vector<std::size_t> shown;
};

TEST(ConversionRunNotes, TheLastRunsNotesGoWhenTheNextRunStarts) {
  test::TempDir dir;
  test::WriteFile(dir / "q.csv", "\"CPL\",\"03/09/93\",32 3/8,-0.25,32.625,32.625,32.25,211400,\"   \"\n");
  test::WriteFile(dir / "run.par", "Service=PRODIGY\nDnldData=" + (dir / "q.csv") + "\nNoSuchKey=1\n");
  NotesWhileWriting console;
  FixedClock clock(CivilDate{1996, 3, 15});
  Conversion conv(console, clock);
  conv.ParameterFileName = dir / "run.par";
  static_cast<void>(RunConversion(conv));
  ASSERT_EQ(console.notes().size(), 1u) << "the unknown key";
  // Drops the first run's entries, so that front() is the second run's first write.
  console.shown.clear();
  static_cast<void>(RunConversion(conv));
  ASSERT_FALSE(console.shown.empty());
  EXPECT_EQ(console.shown.front(), 0u) << "the banner of the second run came with the first one's notes";
  EXPECT_EQ(console.notes().size(), 1u);
}

}  // namespace
}  // namespace qrfx
