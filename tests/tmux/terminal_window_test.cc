// Drives the real qrfx in its terminal window inside tmux: keys go in with
// send-keys, the screen comes back with capture-pane. Each test has a tmux
// server of its own and waits for what it expects instead of sleeping.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "test_support.h"
#include "tmux/tmux_session.h"

namespace qrfx::test {
namespace {

// A fixed date keeps the reports the same whatever day the tests run.
const char kToday[] = "--today 1996-03-15";
const char kHeader[] =
    "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"\n";
// The second line gives its last price as a fraction, 32 3/8, and the others in decimals, so both
// notations go through a run.
const char kPrices[] =
    "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \"\n"
    "\"CPL\",\"03/09/93\",32 3/8,-0.25,32.625,32.625,32.25,211400,\"   \"\n";

// Gives each test a folder of its own with win.par and the two prices it reads. Sessions start in
// that folder, which is why the parameter files can name their data without a path.
class TerminalWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) QRFX_SKIP_OR_FAIL("tmux is not installed (scripts/install-deps.sh installs it)");
    WriteFile(dir_ / "prodigy.csv", std::string(kHeader) + kPrices);
    WriteFile(dir_ / "win.par", "Service=Prodigy\nDnldData=prodigy.csv\n");
  }
  // Counts by moving one character past each hit, so overlapping matches would count too. Tests
  // use it to tell one report or help window from two.
  static std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  TempDir dir_;
};

TEST_F(TerminalWindow, NotesOnTheRunAreCountedAndListedByF2) {
  // The misspelt key must not stop the run: the conversion still completes and the key turns up as
  // a note.
  WriteFile(dir_ / "typo.par", "Service=Prodigy\nDnldData=prodigy.csv\nOutptData=out.csv\n");
  Session s(dir_.path(), std::string(kToday) + " typo.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();
  ASSERT_TRUE(s.WaitForText("1 note on the run: F2 lists them")) << s.Screen();
  s.Keys("F2");
  ASSERT_TRUE(s.WaitForText("Notes on the last run")) << s.Screen();
  EXPECT_TRUE(s.WaitForText("unknown key \"OutptData\"")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForGone("Notes on the last run")) << s.Screen();
  // F10 moves to the menu bar, where x picks Exit; M-x in the other tests does the same in one
  // key.
  s.Keys("F10");
  s.Keys("x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(TerminalWindow, TitleMenusAndTheRunsReport) {
  Session s(dir_.path(), std::string(kToday) + " win.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();
  std::vector<std::string> rows = s.Rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_NE(rows[0].find("Tarvelle Conversion Filter"), std::string::npos);
  // Row 0 is the title and row 1 the menu bar; the run's report starts below them.
  EXPECT_EQ(rows[1].substr(0, 20), "  File   Help   Exit");
  EXPECT_EQ(s.Screen().find('&'), std::string::npos) << "no \"&\" is shown";
  // The report shows prices with four decimals and the volume in hundreds: 58200 becomes 582.
  EXPECT_NE(s.Screen().find("\"CCBF\",38.7500,\"03/09/93\",\"PRC\",582"), std::string::npos);

  s.Keys("F10");
  s.Keys("Down");
  ASSERT_TRUE(s.WaitForText("Parameter File")) << s.Screen();
  std::string file_menu = s.Screen();
  EXPECT_LT(file_menu.find("Parameter File"), file_menu.find("Save Buffer..."));
  s.Keys("Right");
  ASSERT_TRUE(s.WaitForText("About...")) << s.Screen();
  std::string help = s.Screen();
  // Each search starts at the previous hit, so the items must appear in this order. An item that
  // is not found leaves the position alone, and the rest are still checked.
  std::size_t last = 0;
  for (const char* item : {"About...", "Description", "Operation", "Parameters", "CompuServe", "Prodigy",
                           "Telechart", "Metastock", "Delphi", "GEnie", "AOL"}) {
    std::size_t at = help.find(item, last);
    EXPECT_NE(at, std::string::npos) << item << "\n" << help;
    if (at != std::string::npos) last = at;
  }
  // Two keys because the open menu and the menu bar are left one after the other.
  s.Keys("Escape");
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("About...")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

TEST_F(TerminalWindow, EveryHelpTopicFromItsFirstLine) {
  Session s(dir_.path(), std::string(kToday) + " win.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  struct Case {
    // The key that picks the topic is not always its first letter: d is Description, so Delphi has
    // e; p is Parameters, so Prodigy has r; o is AOL, so Operation has n.
    const char* letter;
    const char* first_line;
  } cases[] = {
      {"d", "What is the Conversion Filter?"},
      {"n", "Operation"},
      {"p", "Parameter file format (strings can optionally be quoted):"},
      {"c", "Compuserve Format - Current Prices from WinCim (or NAVCIS):"},
      {"r", "Prodigy Format (Current Quotes):"},
      {"t", "Telechart 2000 Format:"},
      {"m", "MetaStock Format:"},
      {"e", "Delphi Format:"},
      {"g", "GEnie Format (Captured terminal session):"},
      {"o", "AOL Format:"},
  };
  for (const Case& c : cases) {
    s.Keys("M-h");
    ASSERT_TRUE(s.WaitForText("About...")) << s.Screen();
    s.Keys(c.letter);
    ASSERT_TRUE(s.WaitForText("Conversion Filter Help")) << c.letter << "\n" << s.Screen();
    std::vector<std::string> rows = s.Rows();
    // The window's first text line sits below its top border.
    std::size_t top = 0;
    while (top < rows.size() && rows[top].find("Conversion Filter Help") == std::string::npos) ++top;
    // Also fails when no caption was found, since top is then the number of rows. Two rows below
    // it must exist because the Description topic is read there.
    ASSERT_LT(top + 2, rows.size());
    // The close box stands at the window's left edge, in the column where the text lines begin, so
    // its position tells where to cut the row.
    std::size_t left = rows[top].find("[x]");
    ASSERT_NE(left, std::string::npos);
    // The Description topic starts with an empty line, which puts its first words one row lower
    // than in the other topics.
    std::size_t first_row = std::string(c.first_line) == "What is the Conversion Filter?" ? top + 2 : top + 1;
    EXPECT_EQ(rows[first_row].substr(left, std::string(c.first_line).size()), c.first_line) << s.Screen();
    s.Keys("Escape");
    ASSERT_TRUE(s.WaitForGone("Conversion Filter Help")) << s.Screen();
  }
  // The same topic twice: two windows; closing one leaves the other.
  for (int i = 0; i < 2; ++i) {
    s.Keys("M-h");
    ASSERT_TRUE(s.WaitForText("About..."));
    s.Keys("n");
    // Counting captions works because the second window opens beside the first one's caption and
    // does not cover it.
    ASSERT_TRUE(s.WaitFor([&](const std::string& sc) {
      return Count(sc, "Conversion Filter Help") == std::size_t(i + 1);
    })) << s.Screen();
  }
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitFor([&](const std::string& sc) { return Count(sc, "Conversion Filter Help") == 1; }));
  EXPECT_NE(s.Screen().find("Operation"), std::string::npos);
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  s.Keys("x");  // File > Exit closes the help window too
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(TerminalWindow, LongestTopicFromItsFirstLineInASmallTerminal) {
  // The terminal shows only 11 of the help window's 22 lines.
  Session s(dir_.path(), std::string(kToday) + " win.par", 100, 16);
  // The run has to finish before the menu is opened, so that the help window comes up over a
  // report that no longer changes.
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Keys("M-h");
  ASSERT_TRUE(s.WaitForText("About..."));
  s.Keys("c");
  ASSERT_TRUE(s.WaitForText("Conversion Filter Help")) << s.Screen();
  std::vector<std::string> rows = s.Rows();
  std::size_t top = 0;
  while (top < rows.size() && rows[top].find("Conversion Filter Help") == std::string::npos) ++top;
  ASSERT_LT(top + 1, rows.size());
  // The first line must stand right below the caption: a window taller than the screen still has
  // to open at its start and not further down.
  EXPECT_NE(rows[top + 1].find("Compuserve Format - Current Prices from WinCim (or NAVCIS):"),
            std::string::npos)
      << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(TerminalWindow, AboutBox) {
  Session s(dir_.path(), std::string(kToday) + " win.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Keys("M-h");
  ASSERT_TRUE(s.WaitForText("About..."));
  s.Keys("a");
  ASSERT_TRUE(s.WaitForText("QRFX.EXE - Tarvelle Conversion Filter")) << s.Screen();
  // The lower-case name between spaces cannot be matched by QRFX.EXE in the box's text.
  EXPECT_NE(s.Screen().find(" qrfx "), std::string::npos) << "captioned with the module name";
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForGone("QRFX.EXE"));
  s.Keys("M-x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(TerminalWindow, DialogFiltersThenARunAndASecondRunFromTheMenu) {
  // This file may appear only under the second file type. Other.PAR, with its capitals, checks
  // that the parameter file type ignores case.
  WriteFile(dir_ / "notes.txt", "not a parameter file\n");
  WriteFile(dir_ / "Other.PAR", "Service=Prodigy\nDnldData=prodigy.csv\n");
  ::mkdir((dir_ / "sub").c_str(), 0755);
  Session s(dir_.path(), kToday);
  ASSERT_TRUE(s.WaitForText("Files of type:")) << s.Screen();
  std::string screen = s.Screen();
  EXPECT_NE(screen.find("(*) Parameter Files"), std::string::npos) << screen;
  EXPECT_NE(screen.find("( ) All Filess"), std::string::npos) << screen;
  EXPECT_NE(screen.find("win.par"), std::string::npos);
  EXPECT_NE(screen.find("Other.PAR"), std::string::npos);
  EXPECT_NE(screen.find("[sub]"), std::string::npos);
  EXPECT_EQ(screen.find("notes.txt"), std::string::npos);
  // Tab switches between the two file types, so a second Tab brings the first list back.
  s.Keys("Tab");
  ASSERT_TRUE(s.WaitForText("notes.txt")) << s.Screen();
  EXPECT_NE(s.Screen().find("(*) All Filess"), std::string::npos);
  s.Keys("Tab");
  ASSERT_TRUE(s.WaitForGone("notes.txt"));

  s.Type("missing.par");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("File not found.")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForGone("File not found."));
  // The dialog is still open behind the message and keeps the name that was typed, so the field is
  // cleared before the next name.
  s.Keys("C-u");
  s.Type("win.par");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();
  EXPECT_EQ(Count(s.Screen(), "Conversion complete."), 1u);

  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Parameter File"));
  s.Keys("p");
  ASSERT_TRUE(s.WaitForText("Files of type:"));
  s.Type("Other.PAR");
  s.Keys("Enter");
  // A second run adds its report below the first in the same window, so the closing line is now
  // there twice.
  ASSERT_TRUE(s.WaitFor([](const std::string& sc) { return Count(sc, "Conversion complete.") == 2; }))
      << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(TerminalWindow, CancelledDialogLeavesAnEmptyWindow) {
  Session s(dir_.path(), kToday);
  ASSERT_TRUE(s.WaitForText("Files of type:"));
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("Files of type:"));
  std::vector<std::string> rows = s.Rows();
  EXPECT_EQ(rows[1].substr(0, 20), "  File   Help   Exit");
  // The rows between the menu bar and the status line must be blank, as no run has written
  // anything.
  for (std::size_t i = 2; i + 1 < rows.size(); ++i) EXPECT_EQ(rows[i], "") << i;
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  s.Keys("x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// A run fed through a pipe goes on for as long as the test writes to it.
TEST_F(TerminalWindow, HelpDuringALongRunAndNoSecondRunInside) {
  // The feed is set up before the session starts, so that the run finds its input when it opens
  // the file.
  PriceFeed feed(dir_ / "feed.csv");
  ASSERT_TRUE(feed.ok());
  WriteFile(dir_ / "feed.par", "Service=Prodigy\nDnldData=feed.csv\n");
  Session s(dir_.path(), std::string(kToday) + " feed.par");
  // One price line on the screen proves the run is under way; it cannot finish until feed.Stop()
  // is called.
  ASSERT_TRUE(s.WaitForText(",12.5000,\"03/09/93\",\"PRC\",1")) << s.Screen();
  s.Keys("M-h");
  ASSERT_TRUE(s.WaitForText("About..."));
  s.Keys("d");
  ASSERT_TRUE(s.WaitForText("What is the Conversion Filter?")) << s.Screen();
  EXPECT_EQ(s.Screen().find("Conversion complete."), std::string::npos) << "the run is still going";
  // The report goes on in the main window below the help window.
  std::string before = s.Screen();
  ASSERT_TRUE(s.WaitFor([&](const std::string& sc) { return sc != before; })) << "the run goes on";

  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  // While a run is going, Parameter File must answer with a message and not open the dialog, or a
  // second run could start inside the first.
  s.Keys("p");
  ASSERT_TRUE(s.WaitForText("still running")) << s.Screen();
  EXPECT_EQ(s.Screen().find("Files of type:"), std::string::npos);
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForGone("still running"));
  // The help window opened earlier is still there after the message and has to be closed on its
  // own.
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("Conversion Filter Help"));

  // Ending the feed ends the input, which lets the run complete.
  feed.Stop();
  ASSERT_TRUE(s.WaitForText("Conversion complete.")) << s.Screen();
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  s.Keys("p");
  ASSERT_TRUE(s.WaitForText("Files of type:")) << "after the run the command works again";
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForGone("Files of type:"));
  s.Keys("M-x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// Alt+X and File > Exit during a run ask; No lets the run go on, Yes ends it
// as interrupted: the previous output kept, no temporary file, exit 130.
TEST_F(TerminalWindow, ExitDuringALongRunAsksFirst) {
  // The two ways out: one key, or the File menu and then its Exit item.
  const std::vector<std::string> kExits[] = {{"M-x"}, {"M-f", "x"}};
  for (const std::vector<std::string>& exit_keys : kExits) {
    SCOPED_TRACE(exit_keys[0]);
    // A new folder for each way, and not dir_, because the listing at the end must match exactly
    // and dir_ already holds win.par and prodigy.csv.
    TempDir dir;
    PriceFeed feed(dir / "feed.csv");
    ASSERT_TRUE(feed.ok());
    WriteFile(dir / "feed.par", "Service=Prodigy\nDnldData=feed.csv\nOutputData=out.csv\n");
    // Old content in the output file shows later that an interrupted run leaves it as it was.
    WriteFile(dir / "out.csv", "previous\r\n");
    Session s(dir.path(), std::string(kToday) + " feed.par");
    // Sends the keys and waits for the question. The menu must be open before x is sent. A failed
    // ASSERT in here returns from the lambda only, not from the test.
    auto choose_exit = [&] {
      for (const std::string& key : exit_keys) {
        s.Keys(key);
        if (key == "M-f") {
          ASSERT_TRUE(s.WaitForText("Save Buffer...")) << s.Screen();
        }
      }
      ASSERT_TRUE(s.WaitForText("still running")) << s.Screen();
    };
    // Waits until some prices have been handled, so that the exit comes in the middle of the run.
    ASSERT_TRUE(s.WaitForText("Processing: S3")) << s.Screen();
    choose_exit();
    EXPECT_NE(s.Screen().find("[ Yes ]"), std::string::npos) << s.Screen();
    s.Keys("n");
    ASSERT_TRUE(s.WaitForGone("still running")) << s.Screen();
    std::string before = s.Screen();
    ASSERT_TRUE(s.WaitFor([&](const std::string& sc) { return sc != before; })) << "the run goes on";
    EXPECT_EQ(s.Screen().find("Conversion complete."), std::string::npos);

    choose_exit();
    s.Keys("y");
    // 130 is 128 + 2, the shell's number for a program ended by SIGINT.
    EXPECT_EQ(s.WaitForExit(), 130);
    EXPECT_TRUE(s.TerminalRestored());
    EXPECT_EQ(ReadFile(dir / "out.csv"), "previous\r\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with the full list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"exit.txt", "feed.csv", "feed.par", "out.csv", "stty.after",
                                              "stty.before"}))
        << "no temporary file is left";
  }
}

TEST_F(TerminalWindow, SaveBufferWritesTitleAndText) {
  // A batch run of the same file on the same date gives the text that the window's buffer should
  // hold.
  ProcessResult batch = RunQrfx({"--batch", "--today", "1996-03-15", "win.par"}, dir_.path());
  ASSERT_EQ(batch.exit_code, 0);
  std::string expected = "Tarvelle Conversion Filter\r\n";
  // The saved file has the title first and ends its lines with "\r\n", so "a\nb\n" from the batch
  // run is expected as "a\r\nb\r\n".
  for (char c : batch.out) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);

  Session s(dir_.path(), std::string(kToday) + " win.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  s.Keys("s");
  ASSERT_TRUE(s.WaitForText("qrfx.LOG")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("saved to " + (dir_ / "qrfx.LOG"))) << s.Screen();
  EXPECT_EQ(ReadFile(dir_ / "qrfx.LOG"), expected);

  // Saving again asks before replacing.
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  s.Keys("s");
  ASSERT_TRUE(s.WaitForText("qrfx.LOG"));
  // The field already proposes qrfx.LOG; it is cleared so that the new name replaces it. copy.log
  // does not exist yet, so no question comes.
  s.Keys("C-u");
  s.Type("copy.log");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("saved to " + (dir_ / "copy.log"))) << s.Screen();
  // The same text again: the notice about the first save has not become part of the buffer.
  EXPECT_EQ(ReadFile(dir_ / "copy.log"), expected);
  s.Keys("M-f");
  ASSERT_TRUE(s.WaitForText("Save Buffer..."));
  s.Keys("s");
  ASSERT_TRUE(s.WaitForText("qrfx.LOG"));
  // Takes the proposed name, which the first save has already created, so the program has to ask.
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Replace it?")) << s.Screen();
  s.Keys("n");
  ASSERT_TRUE(s.WaitForGone("Replace it?"));
  // The notice of the last save gave way to the key hints at the next key.
  EXPECT_TRUE(s.WaitForText("F10 Menu")) << s.Screen();
  EXPECT_EQ(s.Screen().find("saved to"), std::string::npos);
  s.Keys("M-x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(TerminalWindow, StatusFileStartClosesByItself) {
  // With a status file as the second argument the window closes when the run is over; no key is
  // sent here.
  Session s(dir_.path(), std::string(kToday) + " win.par status.txt");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(dir_ / "status.txt"), "0 No errors.\r\n");
  EXPECT_TRUE(s.TerminalRestored());
}

TEST_F(TerminalWindow, SurvivesResizeAndCtrlCRestoresTheTerminal) {
  Session s(dir_.path(), std::string(kToday) + " win.par");
  ASSERT_TRUE(s.WaitForText("Conversion complete."));
  s.Tmux("resize-window -x 82 -y 24");
  // tmux has the new size before the program has redrawn, so the wait is for both: 24 rows and the
  // key hints.
  ASSERT_TRUE(s.WaitFor([](const std::string& sc) {
    std::size_t rows = static_cast<std::size_t>(std::count(sc.begin(), sc.end(), '\n'));
    return rows == 24 && sc.find("F10 Menu") != std::string::npos;
  })) << s.Screen();
  std::vector<std::string> rows = s.Rows();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_NE(rows[23].find("F10 Menu"), std::string::npos) << "the status line moves to the new last row";
  EXPECT_NE(s.Screen().find("Conversion complete."), std::string::npos);
  // The run is over by now, so Ctrl+C ends the program without a question, and the terminal must
  // still be put back.
  s.Keys("C-c");
  EXPECT_EQ(s.WaitForExit(), 130);
  EXPECT_TRUE(s.TerminalRestored());
}

}  // namespace
}  // namespace qrfx::test
