// What a new user meets in the window, each in tmux: the status line shows
// the keys of what has them and keeps the way out on a narrow screen, a view
// moved sideways comes back after a resize, Save Buffer names the whole
// path, going up in the dialog stays on the folder left, and Home says
// when older lines were dropped.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "tmux/tmux_session.h"

namespace qrfx::test {
namespace {

const char kToday[] = "--today 1996-03-15";

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::string Prices(int n) {
  std::string text =
      "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"\n";
  for (int i = 0; i < n; ++i)
    text += "\"P" + std::to_string(i) + "\",\"03/09/93\",12.5,0,12,13,12,100,\"   \"\n";
  return text;
}

class RoughEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) QRFX_SKIP_OR_FAIL("tmux is not installed (scripts/install-deps.sh installs it)");
    WriteFile(dir_ / "prodigy.csv", Prices(2));
    WriteFile(dir_ / "win.par", "Service=Prodigy\nDnldData=prodigy.csv\n");
  }
  static std::string StatusLine(const Session& s) {
    std::vector<std::string> rows = s.Rows();
    return rows.empty() ? std::string() : rows.back();
  }
  TempDir dir_;
};

TEST_F(RoughEdges, TheStatusLineShowsTheKeysOfWhatHasThem) {
  Session s(dir_.path(), std::string(kToday) + " win.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  ASSERT_TRUE(Has(StatusLine(s), "F10 Menu"));
  s.Keys("M-f");  // a menu
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "Enter Choose"); }))
      << s.Screen();
  EXPECT_FALSE(Has(StatusLine(s), "PgUp/PgDn"));
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "F10 Menu"); }));
  s.Keys("M-h");
  ASSERT_TRUE(s.WaitForText("About..."));
  s.Keys("a");  // the About box
  ASSERT_TRUE(s.WaitForText("QRFX.EXE - Tarvelle Conversion Filter"));
  EXPECT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "Enter OK"); })) << StatusLine(s);
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "F10 Menu"); }));
}

TEST_F(RoughEdges, TheDialogsKeysStayShownOnASmallScreen) {
  Session s(dir_.path(), kToday, 40, 12);
  ASSERT_TRUE(s.WaitForText("[ Cancel ]")) << s.Screen();
  EXPECT_TRUE(Has(StatusLine(s), "Up/Down Choose")) << s.Screen();
  EXPECT_TRUE(Has(StatusLine(s), "Enter Open")) << s.Screen();
}

TEST_F(RoughEdges, ANarrowStatusLineDropsHintsButNeverTheWayOut) {
  Session s(dir_.path(), std::string(kToday) + " win.par", 60, 24);
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Keys("M-h");
  ASSERT_TRUE(s.WaitForText("Description"));
  s.Keys("d");  // a help window wider than the screen: its lines are cut
  ASSERT_TRUE(s.WaitForText("Esc Close help")) << s.Screen();
  const std::string status = StatusLine(s);
  EXPECT_TRUE(Has(status, "F10 Menu")) << status;
  EXPECT_TRUE(Has(status, "Alt+X Exit")) << status;
  EXPECT_FALSE(Has(status, ">")) << status;  // nothing cut off at the edge
}

TEST_F(RoughEdges, AViewMovedSidewaysComesBackAfterAResize) {
  Session s(dir_.path(), std::string(kToday) + " win.par", 100, 30);
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Tmux("resize-window -x 40 -y 12");
  ASSERT_TRUE(s.WaitFor([](const std::string& sc) { return std::count(sc.begin(), sc.end(), '\n') == 12; }));
  s.Keys("Right");
  ASSERT_TRUE(s.WaitFor([](const std::string& sc) {
    return sc.find("\n<") != std::string::npos;  // the mark of a view moved sideways
  })) << s.Screen();
  s.Tmux("resize-window -x 100 -y 30");
  ASSERT_TRUE(s.WaitFor([](const std::string& sc) { return std::count(sc.begin(), sc.end(), '\n') == 30; }));
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();
  EXPECT_FALSE(Has(s.Screen(), "\n<")) << s.Screen();
  EXPECT_TRUE(Has(s.Screen(), "\n\"P1\",12.5000")) << s.Screen();
}

TEST_F(RoughEdges, SaveBufferNamesTheWholePath) {
  Session s(dir_.path(), std::string(kToday) + " win.par", 120, 24);
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  s.Keys("s");
  ASSERT_TRUE(s.WaitForText("qrfx.LOG"));
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("The text was saved to " + (dir_ / "qrfx.LOG") + ".")) << s.Screen();
}

TEST_F(RoughEdges, GoingUpInTheDialogStaysOnTheFolderLeft) {
  for (const char* name : {"alpha", "beta", "gamma"}) ::mkdir((dir_ / name).c_str(), 0755);
  WriteFile(dir_ / "gamma/in-gamma.par", "Service=Prodigy\n");
  Session s(dir_.path(), kToday);
  ASSERT_TRUE(s.WaitForText("[gamma]")) << s.Screen();
  s.Type("gamma");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("in-gamma.par")) << s.Screen();
  s.Keys("Up");  // to [..] above the file
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("[beta]")) << s.Screen();
  // Enter opens the entry under the cursor: the folder just left.
  s.Keys("Enter");
  EXPECT_TRUE(s.WaitForText("in-gamma.par")) << s.Screen();
}

TEST_F(RoughEdges, HomeSaysThatOlderLinesWereDropped) {
  WriteFile(dir_ / "long.csv", Prices(1500));
  WriteFile(dir_ / "long.par", "Service=Prodigy\nDnldData=long.csv\n");
  Session s(dir_.path(), std::string(kToday) + " long.par", 100, 24);
  ASSERT_TRUE(s.WaitForText("Conversion complete.", 30));
  s.Keys("Home");
  ASSERT_TRUE(s.WaitForText("older lines were dropped")) << s.Screen();
  // A short run's report keeps its start: no such word.
  Session t(dir_.path(), std::string(kToday) + " win.par", 100, 24);
  ASSERT_TRUE(t.WaitForText("Conversion complete."));
  t.Keys("Home");
  EXPECT_FALSE(t.WaitForText("dropped", 1)) << t.Screen();
}

TEST_F(RoughEdges, TenHelpTopicsCascadeToTenPlaces) {
  Session s(dir_.path(), std::string(kToday) + " win.par", 100, 40);
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  const char* letters[] = {"d", "n", "p", "c", "r", "t", "m", "e", "g", "o"};
  for (std::size_t i = 0; i < std::size(letters); ++i) {
    s.Keys("M-h");
    ASSERT_TRUE(s.WaitForText("About..."));
    s.Keys(letters[i]);
    ASSERT_TRUE(s.WaitForGone("About..."));
  }
  // The newest window lies lowest in the cascade: close them one by one
  // and note where the lowest close box stands each time.
  std::set<std::pair<std::size_t, std::size_t>> places;
  for (std::size_t i = 0; i < std::size(letters); ++i) {
    const std::vector<std::string> rows = s.Rows();
    for (std::size_t y = rows.size(); y-- > 0;) {
      const std::size_t at = rows[y].find("[x]");
      if (at != std::string::npos) {
        places.insert({y, at});
        break;
      }
    }
    const std::string before = s.Screen();
    s.Keys("Escape");
    ASSERT_TRUE(s.WaitFor([&](const std::string& sc) { return sc != before; }));
  }
  EXPECT_EQ(places.size(), std::size(letters)) << s.Screen();
}

}  // namespace
}  // namespace qrfx::test
