// The database browser in tmux, over real MetaStock directories: the list of
// equis_a, sorting, the filter, marks, a chart in a UTF-8 and in the C locale
// and without colour, bars grouped on a narrow window, and converting the
// marked securities against the same conversion from the command line.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "testing/telechart_writer.h"
#include "tmux/tmux_session.h"

namespace qrfx::test {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The rows of the list: those below the header that begin with a mark column.
std::vector<std::string> ListRows(const Session& s) {
  // Row 1 is the column header and the last row the status line, so the scan takes what lies
  // between. Column 0 holds the mark and the symbol starts at column 2; the first row that is
  // blank there ends the list.
  std::vector<std::string> rows = s.Rows();
  std::vector<std::string> list;
  for (std::size_t i = 2; i + 1 < rows.size(); ++i) {
    if (rows[i].size() < 3 || rows[i][2] == ' ') break;
    list.push_back(rows[i]);
  }
  return list;
}

std::string Symbol(const std::string& row) {
  // The symbol is read from a field of 12 columns and cut at its first space. The row must have at
  // least two characters, which holds for what ListRows returns.
  std::string symbol = row.substr(2, 12);
  return symbol.substr(0, symbol.find(' '));
}

// Unpacks the archive once for the whole suite, because the tests share its folder, and gives each
// test a fresh work_ folder where its session starts and its output lands. Without the real data
// unpacked_ stays null, and SetUp then skips the test, or fails it in CI.
class DatabaseBrowser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string root = RealDataDir();
    if (!fs::exists(root)) return;
    unpacked_ = std::make_unique<TempDir>();
    const std::string cmd =
        "cd '" + unpacked_->path() + "' && tar xJf '" + root + "/rudimeier_atem/test/msdir_equis_a.tar.xz'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // Resetting here removes the unpacked folder when the suite ends instead of when static objects
  // are destroyed.
  static void TearDownTestSuite() { unpacked_.reset(); }

  void SetUp() override {
    if (!HaveTmux()) QRFX_SKIP_OR_FAIL("tmux is not installed (scripts/install-deps.sh installs it)");
    if (!unpacked_) QRFX_SKIP_OR_FAIL("no real data at " + RealDataDir());
    equis_ = unpacked_->path() + "/msdir_equis_a";
    intraday_ = RealDataDir() + "/okomarov_metastockread/sampleData/Intraday";
  }

  static std::unique_ptr<TempDir> unpacked_;
  std::string equis_;
  std::string intraday_;
  TempDir work_;
};

std::unique_ptr<TempDir> DatabaseBrowser::unpacked_;

TEST_F(DatabaseBrowser, ListsEquisSortsFiltersAndMarks) {
  Session s(work_.path(), "--browse " + Quote(equis_), 120, 30, "LC_ALL=C.UTF-8");
  ASSERT_TRUE(s.WaitForText("2846 securities")) << s.Screen();
  std::vector<std::string> rows = s.Rows();
  EXPECT_TRUE(Has(rows[1], "Symbol") && Has(rows[1], "Records") && Has(rows[1], "State")) << rows[1];
  EXPECT_EQ(Symbol(ListRows(s).front()), ".DJX");
  EXPECT_TRUE(Has(s.Screen(), "CAC 40 INDICE"));
  EXPECT_TRUE(Has(rows.back(), "0 marked"));

  // Symbol, then the same key again: descending.
  s.Type("1");
  // The header shows "^" for ascending and "v" for descending. Waiting for each sign makes sure
  // the first key was handled before the second is sent.
  ASSERT_TRUE(s.WaitForText("Symbol^"));
  s.Type("1");
  ASSERT_TRUE(s.WaitForText("Symbolv"));
  s.Keys("Home");  // the cursor stayed on its row
  // "." sorts before digits and letters, so in descending order .DJX is at the far end and leaves
  // the screen once Home has moved the view to the top.
  ASSERT_TRUE(s.WaitForGone(".DJX"));
  std::vector<std::string> list = ListRows(s);
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0][2], 'Z') << list[0];
  EXPECT_GE(Symbol(list[0]), Symbol(list[1]));
  EXPECT_GE(Symbol(list[1]), Symbol(list[2]));

  // The filter narrows the list as it is typed.
  s.Type("/");
  ASSERT_TRUE(s.WaitForText("Filter:"));
  s.Type("bank");
  // ZURN.VX does not match the filter, so its going shows that the list narrows before Enter is
  // pressed.
  ASSERT_TRUE(s.WaitFor([](const std::string& screen) { return !Has(screen, "ZURN.VX"); })) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("of 2846 shown")) << s.Screen();
  list = ListRows(s);
  ASSERT_GE(list.size(), 3u);
  for (std::string row : list) {
    // The filter ignores case, so the row is compared in capitals. The cast to unsigned char is
    // needed because toupper is undefined for negative values, which UTF-8 bytes can be in a plain
    // char.
    for (char& ch : row) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(Has(row, "BANK")) << row;
  }

  s.Keys("Space");  // the first, and the cursor moves down
  ASSERT_TRUE(s.WaitForText("1 marked"));
  // One row is already marked, yet the count must become the full number of rows: "*" marks the
  // shown rows and does not toggle them. list holds the rows on the screen, so the filtered list
  // has to fit in the window.
  s.Type("*");
  ASSERT_TRUE(s.WaitForText(std::to_string(list.size()) + " marked"));
  EXPECT_EQ(ListRows(s).front().substr(0, 1), "*");
  s.Keys("Insert");  // the cursor's row again: unmarked
  ASSERT_TRUE(s.WaitForText(std::to_string(list.size() - 1) + " marked")) << s.Screen();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("2846 securities"));
  EXPECT_TRUE(s.WaitForText("Tarvelle Conversion Filter"));
}

TEST_F(DatabaseBrowser, ChartsInUtf8InTheCLocaleAndWithoutColour) {
  struct Case {
    // The environment for the session, and whether block characters and colours are expected under
    // it.
    const char* env;
    bool unicode;
    bool colour;
  };
  const Case cases[] = {
      {"LC_ALL=C.UTF-8", true, true}, {"LC_ALL=C", false, true}, {"LC_ALL=C.UTF-8 NO_COLOR=1", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    // TERM is the same in all three cases, so the differences come from the locale and NO_COLOR
    // alone.
    Session s(work_.path(), "--browse " + Quote(intraday_), 140, 36,
              std::string("TERM=xterm-256color ") + c.env);
    ASSERT_TRUE(s.WaitForText("1 security")) << s.Screen();
    s.Keys("Enter");
    ASSERT_TRUE(s.WaitForText("candlesticks")) << s.Screen();
    const std::string screen = s.Screen();
    EXPECT_EQ(Has(screen, "█") || Has(screen, "▀") || Has(screen, "▄"), c.unicode) << screen;
    // The two signs count only together, since one of them alone may appear in other text on a
    // Unicode screen.
    EXPECT_EQ(Has(screen, "+") && Has(screen, "|"), !c.unicode) << screen;
    // The date axis and the bar under the cursor in the status line.
    EXPECT_TRUE(Has(screen, "2003-01")) << screen;
    EXPECT_TRUE(Has(s.Rows().back(), "2003-07-04  O ")) << s.Rows().back();
    // Green and red (SGR 32 and 31, or 38;5;2 and 38;5;1) only in colour.
    const std::string looks = s.ScreenWithAttributes();
    // tmux may write a colour in the short or the 256-colour form, so either is accepted.
    const bool green = Has(looks, "\033[32m") || Has(looks, "38;5;2m");
    const bool red = Has(looks, "\033[31m") || Has(looks, "38;5;1m") || Has(looks, ";31m");
    EXPECT_EQ(green && red, c.colour);

    s.Type("o");
    ASSERT_TRUE(s.WaitForText("OHLC bars"));
    if (c.unicode) {
      EXPECT_TRUE(Has(s.Screen(), "┤") || Has(s.Screen(), "├") || Has(s.Screen(), "┼"));
    }
    s.Keys("Home");
    ASSERT_TRUE(s.WaitForText(" 2003-01-02  O ")) << s.Screen();
    s.Keys("Right");
    ASSERT_TRUE(s.WaitForGone(" 2003-01-02  O ")) << s.Rows().back();
    EXPECT_TRUE(Has(s.Rows().back(), " 2003-01-")) << s.Rows().back();
    s.Keys("End");
    ASSERT_TRUE(s.WaitForText("2003-07-04  O "));
  }
}

TEST_F(DatabaseBrowser, ANarrowWindowGroupsTheBarsAndZoomUngroupsThem) {
  Session s(work_.path(), "--browse " + Quote(intraday_), 36, 24, "LC_ALL=C.UTF-8");
  ASSERT_TRUE(s.WaitForText("1 security"));
  s.Keys("Enter");
  // 26 columns of bars: the 27 weeks of half a year are shown in months.
  ASSERT_TRUE(s.WaitForText("(months")) << s.Screen();
  // A group shows its first and last day; the last month is short because the data ends on 4 July.
  EXPECT_TRUE(Has(s.Rows().back(), "2003-07-01..2003-07-04")) << s.Rows().back();
  s.Type("+");
  ASSERT_TRUE(s.WaitForText("(weeks")) << s.Screen();
  s.Type("+");
  ASSERT_TRUE(s.WaitForText("(days")) << s.Screen();
  // The space before the date rules out a range that ends on this day, where dots would stand
  // before it.
  EXPECT_TRUE(Has(s.Rows().back(), " 2003-07-04  O ")) << s.Rows().back();
  s.Type("f");  // the whole window: the list gives way
  ASSERT_TRUE(s.WaitForGone("Fields"));
  // The first Escape leaves the full-window chart and brings the list back; it does not close the
  // browser.
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForText("Fields"));
}

TEST_F(DatabaseBrowser, TheFileMenuOpensTheFolderOfTheChosenIndexFile) {
  Session s(work_.path(), "", 120, 30, "LC_ALL=C.UTF-8");
  ASSERT_TRUE(s.WaitForText("[ Cancel ]")) << s.Screen();
  s.Keys("Escape");  // no parameter file: an empty window
  ASSERT_TRUE(s.WaitForGone("[ Cancel ]"));
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Browse Database...")) << s.Screen();
  s.Keys("b");
  ASSERT_TRUE(s.WaitForText("Database Folders")) << s.Screen();
  s.Type(equis_ + "/EMASTER");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("2846 securities in the MetaStock folder")) << s.Screen();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForText("Tarvelle Conversion Filter"));
  s.Keys("M-x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(DatabaseBrowser, TeleChartFoldersBrowseTheSameWay) {
  std::vector<NdxPrice> prices;
  // 26 days in a row, from the 2nd to the 27th. For the last, 27 % 5 is 2, so the close is 12, the
  // high 13, the low 11, the open 11.5 and the volume 27000, which the status line below shows as
  // 27K.
  for (int day = 2; day <= 27; ++day) {
    const float c = 10.0f + static_cast<float>(day % 5);
    prices.push_back({NdxDate(1998, 3, day), c + 1, c - 1, c, 1000.0f * static_cast<float>(day), c - 0.5f});
  }
  ASSERT_TRUE(WriteTeleChartDirectory(work_.path(), {{"IBM", prices}, {"MSFT", prices}}));
  Session s(work_.path(), "--browse .", 100, 30, "LC_ALL=C.UTF-8");
  ASSERT_TRUE(s.WaitForText("2 securities in the TeleChart folder")) << s.Screen();
  EXPECT_TRUE(Has(s.Screen(), "1998-03-02 1998-03-27 26")) << s.Screen();
  s.Keys("Down");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("MSFT  (days, candlesticks)")) << s.Screen();
  EXPECT_TRUE(Has(s.Rows().back(), "1998-03-27  O 11.5  H 13  L 11  C 12  V 27K")) << s.Rows().back();
}

TEST_F(DatabaseBrowser, ConvertMarkedGivesWhatTheCommandLineGives) {
  Session s(work_.path(), "--browse " + Quote(equis_), 120, 30, "LC_ALL=C.UTF-8");
  ASSERT_TRUE(s.WaitForText("2846 securities"));
  s.Type("/");
  s.Type("ALCOA");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("1 of 2846 shown")) << s.Screen();
  s.Keys("Space");
  s.Type("/");
  // The field still holds the last filter; without clearing it the new word would be added to
  // ALCOA and match nothing.
  s.Keys("C-u");
  s.Type("AGILENT");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("1 of 2846 shown")) << s.Screen();
  s.Keys("Space");
  // The count of two shows that the first mark outlives a filter that hides its row.
  ASSERT_TRUE(s.WaitForText("2 marked"));
  s.Keys("F5");
  ASSERT_TRUE(s.WaitForText("Output style")) << s.Screen();
  s.Type("CSV");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("2 securities to the file")) << s.Screen();
  s.Keys("C-u");
  s.Type("marked.csv");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Save as parameter file")) << s.Screen();
  s.Keys("Enter");  // marked.par
  ASSERT_TRUE(s.WaitForText("MARKED.CSV")) << s.Screen();
  ASSERT_TRUE(FileExists(work_ / "marked.par"));
  // The symbols come out as A, then AA, although the ALCOA row was marked first.
  EXPECT_EQ(ReadFile(work_ / "marked.tkr"), "A\r\nAA\r\n");

  const std::string par = ReadFile(work_ / "marked.par");
  // Returns the text between "key=" and the next "\r"; the key must be in the file. With a key of
  // 7 letters found at 10 and the "\r" at 26, the value starts at 18 and has 26 - 10 - 7 - 1 = 8
  // characters.
  auto value = [&](const std::string& key) {
    std::size_t at = par.find(key + "=");
    return par.substr(at + key.size() + 1, par.find('\r', at) - at - key.size() - 1);
  };
  // The command line takes its dates and ticker file from what the browser saved, so both runs
  // cover the same securities and the same days.
  ProcessResult r = RunQrfx({"--set", "Service=METASTOCK", "--set", "ServiceDir=" + equis_, "--set",
                             "TickData=marked.tkr", "--set", "OutputData=cli.csv", "--set", "OutputStyle=CSV",
                             "--set", "BegDate=" + value("BegDate"), "--set", "EndDate=" + value("EndDate")},
                            work_.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string converted = ReadFile(work_ / "marked.csv");
  // Checked before the comparison, because two files lacking these prices could also be equal.
  EXPECT_TRUE(Has(converted, "\nAA,") && Has(converted, "\nA,")) << converted.substr(0, 200);
  EXPECT_EQ(converted, ReadFile(work_ / "cli.csv"));
}

}  // namespace
}  // namespace qrfx::test
