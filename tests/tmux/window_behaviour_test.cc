// The terminal window's keys, views and looks, driven in tmux: scrolling
// while a run writes, focus over several windows, the status line, cut
// marks, F1, colours, characters above 127, a small terminal, the dialog's
// folder, and the terminal given back on a second signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tmux/tmux_session.h"

namespace qrfx::test {
namespace {

const char kToday[] = "--today 1996-03-15";

// n prices of symbols P0 to P<n-1>, one output line each.
std::string Prices(int n) {
  std::string text = PriceFeed::Header();
  for (int i = 0; i < n; ++i)
    text += "\"P" + std::to_string(i) + "\",\"03/09/93\",12.5,0,12,13,12,100,\"   \"\n";
  return text;
}

// The symbol of the output line on a screen row ("P17" for a row that starts
// with "P17",...); empty for any other row.
std::string SymbolOnRow(const std::string& row) {
  if (row.size() < 3 || row[0] != '"' || row[1] != 'P') return std::string();
  std::size_t end = row.find('"', 1);
  return end == std::string::npos ? std::string() : row.substr(1, end - 1);
}

// The character in a column of a screen row (UTF-8, one column each); 0 past its end.
std::string CharAt(const std::string& row, std::size_t column) {
  std::size_t at = 0;
  for (std::size_t col = 0; at < row.size(); ++col) {
    std::size_t len = 1;
    while (at + len < row.size() && (static_cast<unsigned char>(row[at + len]) & 0xC0) == 0x80) ++len;
    if (col == column) return row.substr(at, len);
    at += len;
  }
  return std::string();
}

class WindowBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) QRFX_SKIP_OR_FAIL("tmux is not installed (scripts/install-deps.sh installs it)");
  }
  static std::string StatusLine(const Session& s) {
    std::vector<std::string> rows = s.Rows();
    return rows.empty() ? std::string() : rows.back();
  }
  static bool Has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
  }
  static int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  void Exit(const Session& s) {
    s.Keys("M-x");
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  TempDir dir_;
};

TEST_F(WindowBehaviour, PageKeysMoveByAPageHomeAndEndGoToTheEnds) {
  WriteFile(dir_ / "many.csv", Prices(200));
  WriteFile(dir_ / "many.par", "Service=Prodigy\nDnldData=many.csv\n");
  Session s(dir_.path(), std::string(kToday) + " many.par", 100, 24);
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();
  // The text area is rows 2 to 22: 21 rows, so a page is 20 lines.
  auto first_symbol_row = [&](const std::string& symbol) {
    std::vector<std::string> rows = s.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (SymbolOnRow(rows[i]) == symbol) return static_cast<int>(i);
    return -1;
  };
  s.Keys("PageUp");
  ASSERT_TRUE(s.WaitForText("Scrolled back")) << s.Screen();
  std::string marked;
  for (const std::string& row : s.Rows())
    if (marked.empty() && !SymbolOnRow(row).empty()) marked = SymbolOnRow(row);
  ASSERT_FALSE(marked.empty()) << s.Screen();
  int row_before = first_symbol_row(marked);
  s.Keys("PageUp");
  ASSERT_TRUE(s.WaitFor([&](const std::string&) {
    return first_symbol_row(marked) == -1 || first_symbol_row(marked) != row_before;
  }));
  // The line that was at the top is now 20 rows further down.
  EXPECT_EQ(first_symbol_row(marked), row_before + 20) << s.Screen();
  EXPECT_FALSE(Has(s.Screen(), "Conversion complete."));

  s.Keys("Home");
  ASSERT_TRUE(s.WaitForText("Converting file for: PRODIGY")) << s.Screen();
  s.Keys("End");
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << "End goes back to the newest text\n" << s.Screen();
  EXPECT_TRUE(s.WaitFor([&](const std::string&) { return !Has(StatusLine(s), "Scrolled back"); }))
      << s.Screen();
  Exit(s);
}

TEST_F(WindowBehaviour, ScrolledViewStaysPutDuringAndAfterALongRun) {
  PriceFeed feed(dir_ / "feed.csv");
  ASSERT_TRUE(feed.ok());
  WriteFile(dir_ / "feed.par", "Service=Prodigy\nDnldData=feed.csv\n");
  Session s(dir_.path(), std::string(kToday) + " feed.par", 100, 24);
  ASSERT_TRUE(s.WaitForText(",12.5000,\"03/09/93\",\"PRC\",1")) << s.Screen();
  s.Keys("PageUp");
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "Scrolled back"); }))
      << s.Screen();
  EXPECT_TRUE(Has(StatusLine(s), "End")) << "the status line says how to follow again";
  auto text_rows = [&] {
    std::vector<std::string> rows = s.Rows();
    return std::vector<std::string>(rows.begin() + 2, rows.end() - 1);
  };
  // What the view holds, once two looks agree (a frame may be caught half drawn).
  std::vector<std::string> held = text_rows();
  ASSERT_TRUE(s.WaitFor([&](const std::string&) {
    std::vector<std::string> now = text_rows();
    bool same = now == held;
    held = now;
    return same;
  }));
  // More output arrives meanwhile: the status line counts it, the view stays.
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "new lines below"); }))
      << s.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(text_rows(), held);

  feed.Stop();
  // The run ends; the view is still where the user left it, and says so.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(text_rows(), held);
  EXPECT_TRUE(Has(StatusLine(s), "Scrolled back")) << s.Screen();
  s.Keys("End");
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();

  // A second run follows its report from the start, however the view was left.
  s.Keys("PageUp");
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "Scrolled back"); }));
  WriteFile(dir_ / "two.csv", Prices(3));
  WriteFile(dir_ / "two.par", "Service=Prodigy\nDnldData=two.csv\n");
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Parameter File"));
  s.Keys("p");
  ASSERT_TRUE(s.WaitForText("Files of type:"));
  s.Type("two.par");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("\"P2\",12.5000")) << s.Screen();
  EXPECT_TRUE(s.WaitFor([&](const std::string&) { return !Has(StatusLine(s), "Scrolled back"); }))
      << "following again: " << s.Screen();
  Exit(s);
}

TEST_F(WindowBehaviour, TabCyclesEveryWindowAndTheStatusLineShowsItsKeys) {
  WriteFile(dir_ / "few.csv", Prices(2));
  WriteFile(dir_ / "few.par", "Service=Prodigy\nDnldData=few.csv\n");
  Session s(dir_.path(), std::string(kToday) + " few.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  std::string main_keys = StatusLine(s);
  for (const char* key : {"F1 Help", "F10 Menu", "Alt+X Exit", "PgUp/PgDn"})
    EXPECT_TRUE(Has(main_keys, key)) << key << ": " << main_keys;
  EXPECT_FALSE(Has(main_keys, "Esc")) << "Esc does nothing in the main window: " << main_keys;
  EXPECT_FALSE(Has(main_keys, "Left/Right")) << "nothing is cut: " << main_keys;

  for (const char* letter : {"d", "n"}) {
    s.Keys("M-h");
    ASSERT_TRUE(s.WaitForText("About..."));
    s.Keys(letter);
    ASSERT_TRUE(s.WaitForGone("About..."));
  }
  ASSERT_TRUE(s.WaitFor([&](const std::string& sc) { return Count(sc, "Conversion Filter Help") == 2; }));
  // The newest window (Operation) has the keys; the older one lies below it.
  EXPECT_TRUE(Has(StatusLine(s), "Esc Close help")) << StatusLine(s);
  EXPECT_FALSE(Has(s.Screen(), "What is the Conversion Filter?")) << "covered by the newer window";

  s.Keys("Tab");  // on to the main window, which comes to the top
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return !Has(StatusLine(s), "Esc Close help"); }));
  EXPECT_TRUE(Has(StatusLine(s), "Tab Next window"));
  EXPECT_TRUE(s.WaitForGone("Conversion Filter Help")) << "the help windows lie below it\n" << s.Screen();
  s.Keys("Escape");  // nothing to close here
  s.Keys("Tab");     // on to Description, which comes to the top
  ASSERT_TRUE(s.WaitForText("What is the Conversion Filter?")) << s.Screen();
  EXPECT_TRUE(Has(StatusLine(s), "Esc Close help")) << StatusLine(s);
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("What is the Conversion Filter?")) << s.Screen();
  EXPECT_TRUE(Has(s.Screen(), "At program startup")) << "Operation stays open";

  s.Keys("BTab");  // back to the main window
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return !Has(StatusLine(s), "Esc Close help"); }));
  s.Keys("BTab");  // and round to Operation
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return Has(StatusLine(s), "Esc Close help"); }));
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("Conversion Filter Help")) << s.Screen();
  Exit(s);
}

TEST_F(WindowBehaviour, F1OpensTheHelpThatFitsTheWindow) {
  WriteFile(dir_ / "few.csv", Prices(2));
  WriteFile(dir_ / "few.par", "Service=Prodigy\nDnldData=few.csv\n");
  Session s(dir_.path(), std::string(kToday) + " few.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Keys("F1");
  ASSERT_TRUE(s.WaitForText("What is the Conversion Filter?")) << s.Screen();
  s.Keys("F1");
  ASSERT_TRUE(s.WaitForText("At program startup")) << "from a help window: how the program is worked";
  Exit(s);
}

TEST_F(WindowBehaviour, CutLinesAreMarkedAndLeftRightShowTheRest) {
  WriteFile(dir_ / "few.csv", Prices(2));
  WriteFile(dir_ / "few.par", "Service=Prodigy\nDnldData=few.csv\n");
  // The banner is 78 columns wide: at 60 columns its lines are cut.
  Session s(dir_.path(), std::string(kToday) + " few.par", 60, 24);
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  auto banner_row = [&] {
    for (const std::string& row : s.Rows())
      if (row.size() >= 60 && row[0] == '+') return row;
    return std::string();
  };
  std::string row = banner_row();
  ASSERT_EQ(row.size(), 60u) << s.Screen();
  EXPECT_EQ(row.back(), '>') << "a mark where the line goes on\n" << s.Screen();
  EXPECT_TRUE(Has(StatusLine(s), "Left/Right")) << StatusLine(s);
  // A short line is not marked.
  for (const std::string& r : s.Rows()) {
    if (!SymbolOnRow(r).empty()) {
      EXPECT_NE(r.back(), '>') << r;
    }
  }

  s.Keys("Right");
  ASSERT_TRUE(s.WaitFor([&](const std::string&) {
    for (const std::string& r : s.Rows())
      if (!r.empty() && r[0] == '<') return true;
    return false;
  })) << "a mark where the left part is scrolled away\n"
      << s.Screen();
  s.Keys("Left");
  ASSERT_TRUE(s.WaitFor([&](const std::string&) { return banner_row().size() == 60; })) << s.Screen();
  Exit(s);
}

TEST_F(WindowBehaviour, HelpLinesWiderThanTheirWindowAreMarked) {
  WriteFile(dir_ / "few.csv", Prices(2));
  WriteFile(dir_ / "few.par", "Service=Prodigy\nDnldData=few.csv\n");
  Session s(dir_.path(), std::string(kToday) + " few.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Keys("M-h");
  ASSERT_TRUE(s.WaitForText("About..."));
  s.Keys("p");
  // 74 characters in a text area of 70 columns.
  const std::string wide = "(REQ)    Service={COMPUSERVE|PRODIGY|TELECHART|METASTOCK|AOL|GENIE|DELPHI}";
  ASSERT_TRUE(s.WaitForText(wide.substr(0, 69) + ">")) << s.Screen();
  EXPECT_TRUE(Has(StatusLine(s), "Left/Right")) << StatusLine(s);
  s.Keys("Right");
  // Right goes no further than the end of the widest line: four columns here.
  ASSERT_TRUE(s.WaitForText("<    Service={COMPUSERVE|PRODIGY|TELECHART|METASTOCK|AOL|GENIE|DELPHI}"))
      << "the start marked, the end shown whole\n"
      << s.Screen();
  Exit(s);
}

TEST_F(WindowBehaviour, ColoursUnlessNoColorOrAMonochromeTerminal) {
  WriteFile(dir_ / "few.csv", Prices(2));
  WriteFile(dir_ / "few.par", "Service=Prodigy\nDnldData=few.csv\n");
  struct Case {
    const char* env;
    bool colour;
  } cases[] = {
      {"", true},
      {"NO_COLOR=1", false},
      {"TERM=vt100", false},
  };
  for (const Case& c : cases) {
    Session s(dir_.path(), std::string(kToday) + " few.par", 100, 24, c.env);
    ASSERT_TRUE(s.WaitForText("Conversion complete.")) << c.env;
    std::string screen = s.ScreenWithAttributes();
    // The title row in white on blue, the status line in black on cyan.
    EXPECT_EQ(Has(screen, "\033[44m"), c.colour) << c.env << "\n" << screen;
    EXPECT_EQ(Has(screen, "\033[46m"), c.colour) << c.env;
    // Without colour the title and status line are shown in reverse, as always.
    if (!c.colour) {
      EXPECT_TRUE(Has(screen, "\033[7m")) << c.env << "\n" << screen;
    }
    Exit(s);
  }
}

TEST_F(WindowBehaviour, CodePage1252NamesShowAsTheirCharactersInAUtf8Locale) {
  // "CAFÉ" and "€URO" in code page 1252.
  WriteFile(dir_ / "names.csv", PriceFeed::Header() +
                                    "\"CAF\xC9\",\"03/09/93\",12.5,0,12,13,12,100,\"   \"\n"
                                    "\"\x80URO\",\"03/09/93\",12.5,0,12,13,12,100,\"   \"\n");
  WriteFile(dir_ / "names.par", "Service=Prodigy\nDnldData=names.csv\n");
  {
    Session s(dir_.path(), std::string(kToday) + " names.par", 100, 24, "LC_ALL=C.UTF-8");
    ASSERT_TRUE(s.WaitForText("Conversion complete."));
    EXPECT_TRUE(Has(s.Screen(), "\"CAF\xC3\x89\",12.5000")) << s.Screen();
    EXPECT_TRUE(Has(s.Screen(), "\"\xE2\x82\xACURO\",12.5000")) << s.Screen();
    // Save Buffer keeps the bytes as they were.
    s.Keys("M-f");
    ASSERT_TRUE(s.WaitForText("Save Buffer..."));
    s.Keys("s");
    ASSERT_TRUE(s.WaitForText("qrfx.LOG"));
    s.Keys("Enter");
    ASSERT_TRUE(s.WaitForText("saved to " + (dir_ / "qrfx.LOG"))) << s.Screen();
    std::string saved = ReadFile(dir_ / "qrfx.LOG");
    EXPECT_TRUE(Has(saved, "\"CAF\xC9\",12.5000")) << saved;
    EXPECT_TRUE(Has(saved, "\"\x80URO\",12.5000")) << saved;
    Exit(s);
  }
  {
    Session s(dir_.path(), std::string(kToday) + " --code-page 437 names.par", 100, 24, "LC_ALL=C.UTF-8");
    ASSERT_TRUE(s.WaitForText("Conversion complete."));
    EXPECT_TRUE(Has(s.Screen(), "\"CAF\xE2\x95\x94\",12.5000")) << "the DOS page on request\n" << s.Screen();
    Exit(s);
  }
  {
    Session s(dir_.path(), std::string(kToday) + " names.par", 100, 24, "LC_ALL=C");
    ASSERT_TRUE(s.WaitForText("Conversion complete."));
    EXPECT_TRUE(Has(s.Screen(), "\"CAF?\",12.5000")) << "no UTF-8: as before\n" << s.Screen();
    Exit(s);
  }
}

TEST_F(WindowBehaviour, MenusAndTheDialogFitASmallTerminal) {
  for (int i = 0; i < 12; ++i)
    WriteFile(dir_ / ("file" + std::to_string(10 + i) + ".par"), "Service=Prodigy\n");
  Session s(dir_.path(), kToday, 40, 12);
  ASSERT_TRUE(s.WaitForText("(*) Parameter Files")) << s.Screen();
  std::vector<std::string> rows = s.Rows();
  ASSERT_EQ(rows.size(), 12u);
  std::string screen = s.Screen();
  EXPECT_TRUE(Has(screen, "(*) Parameter Files")) << screen;
  EXPECT_TRUE(Has(screen, "( ) All Filess")) << screen;
  EXPECT_TRUE(Has(screen, "[ OK ]")) << screen;
  EXPECT_TRUE(Has(screen, "[ Cancel ]")) << screen;
  // The list goes on below: a mark at its right edge, and at the top once scrolled.
  auto marked = [&](char mark) {
    for (const std::string& row : s.Rows()) {
      if (Has(row, "file") && CharAt(row, 37) == std::string(1, mark)) return true;
    }
    return false;
  };
  EXPECT_TRUE(marked('v')) << s.Screen();
  EXPECT_FALSE(marked('^'));
  s.Keys("PageDown");
  s.Keys("PageDown");
  EXPECT_TRUE(s.WaitFor([&](const std::string&) { return marked('^'); })) << s.Screen();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("(*) Parameter Files"));

  // The Help menu has twelve items: it scrolls above the status line.
  s.Keys("M-h");
  ASSERT_TRUE(s.WaitForText("About...")) << s.Screen();
  rows = s.Rows();
  EXPECT_TRUE(Has(rows.back(), "Enter Choose")) << "the status line stays, with the menu's keys\n"
                                                << s.Screen();
  EXPECT_FALSE(Has(s.Screen(), "CSV"));
  s.Keys("Up");  // round to the last item
  ASSERT_TRUE(s.WaitForText("CSV")) << s.Screen();
  EXPECT_FALSE(Has(s.Screen(), "About..."));
  EXPECT_TRUE(Has(s.Rows().back(), "Enter Choose")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("CSV Format (delimited price files):")) << s.Screen();
  Exit(s);
}

TEST_F(WindowBehaviour, TheDialogsFolderServesTheParameterFilesRelativeNames) {
  ::mkdir((dir_ / "start").c_str(), 0755);
  ::mkdir((dir_ / "other").c_str(), 0755);
  WriteFile(dir_ / "other/prodigy.csv", Prices(2));
  WriteFile(dir_ / "other/run.par", "Service=Prodigy\nDnldData=prodigy.csv\n");
  Session s(dir_ / "start", kToday);
  ASSERT_TRUE(s.WaitForText("Files of type:")) << s.Screen();
  s.Type("nosuch/run.par");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Folder not found: nosuch/")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForGone("Folder not found"));
  s.Keys("C-u");
  s.Type("../other/run.par");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();
  EXPECT_TRUE(Has(s.Screen(), "\"P1\",12.5000")) << s.Screen();
  EXPECT_FALSE(Has(s.Screen(), "Can't Process File")) << s.Screen();
  Exit(s);
}

TEST_F(WindowBehaviour, ASecondSignalGivesTheTerminalBackAtOnce) {
  PriceFeed feed(dir_ / "feed.csv");
  ASSERT_TRUE(feed.ok());
  WriteFile(dir_ / "feed.par", "Service=Prodigy\nDnldData=feed.csv\n");
  Session s(dir_.path(), std::string(kToday) + " feed.par", 100, 24);
  ASSERT_TRUE(s.WaitForText(",12.5000,\"03/09/93\",\"PRC\",1")) << s.Screen();
  int pid = s.QrfxPid();
  ASSERT_GT(pid, 0);
  // Both signals wait while the program is stopped and arrive together: the
  // second one finds the first not yet served and ends the program itself,
  // with its own number (an interrupt served by the window ends with 130).
  std::string p = std::to_string(pid);
  ASSERT_EQ(
      std::system(
          ("kill -STOP " + p + " && kill -HUP " + p + " && kill -TERM " + p + " && kill -CONT " + p).c_str()),
      0);
  int status = s.WaitForExit();
  EXPECT_TRUE(status == 128 + SIGHUP || status == 128 + SIGTERM) << status;
  EXPECT_TRUE(s.TerminalRestored());
}

}  // namespace
}  // namespace qrfx::test
