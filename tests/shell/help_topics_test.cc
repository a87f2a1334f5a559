/*
 * Checks the help topics in two ways: as lines straight from HelpTopicLines, and as the text of
 * the window that ShowHelpTopic opens on a test console. ShowTopic opens a topic, finds the new
 * window and splits its text, so that line counts, first and last lines and the scroll position
 * can be compared. The tables pin sample lines exactly, spaces included, so a change to a help
 * text must be made here too. The menu test ties each label to its topic id.
 */
#include "shell/help_topics.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace qrfx {
namespace {

// Returns the lines without their line breaks. After the loop, from stands just past the last
// break: for "a\nb" it is 2 while the size is 3, so the check fails and the unfinished "b" is not
// returned. An empty text gives no lines and passes.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(text.substr(from, nl - from));
  EXPECT_EQ(from, text.size()) << "the text must end in a line break";
  return lines;
}

// The help window that a topic opens, and its text split into lines.
struct Shown {
  // Points into the test console, so a Shown must not outlive the TestConversion it came from.
  const WindowSet::Window* window;
  WindowHandle handle;
  std::vector<std::string> lines;
};

// Opens the topic from the current window and returns the newest window. It uses EXPECT because
// the ASSERT macros return without a value and cannot be used in a function that returns one.
Shown ShowTopic(test::TestConversion& t, int id) {
  WindowHandle before = t.console.GetCurrentWindow();
  ShowHelpTopic(t.conv, before, id);
  EXPECT_EQ(t.console.GetCurrentWindow(), before) << "the current window is given back";
  // Handle 1 is the main window, so help windows start at 2. The loop goes up until the next
  // handle does not exist: with windows 2 and 3 open, asking for 4 throws and help stays at 3.
  // This relies on handles being given out without gaps. If no window was opened, the lookup after
  // the loop throws and the test fails.
  WindowHandle help = 2;
  while (true) {
    try {
      t.console.window(help + 1);
      ++help;
    } catch (const std::out_of_range&) {
      break;
    }
  }
  const auto& w = t.console.window(help);
  return {&w, help, SplitLines(t.console.text(help))};
}

TEST(HelpTopics, EveryTopicInItsOwnWindow) {
  struct Case {
    int id;
    const char* first_line;
    // Counts every line, blank ones too; a topic whose last_line is empty ends in a blank line.
    std::size_t line_count;
    const char* last_line;
  } cases[] = {
      {15, "", 18, "alter the order of the data."},
      {16, "Operation", 16, "    Exit - Exit from the program. "},
      {17, "Parameter file format (strings can optionally be quoted):", 48,
       "CompuServe, into QRCOMP.OUT, a comma-delimited price file."},
      {18, "Compuserve Format - Current Prices from WinCim (or NAVCIS):", 89, ""},
      {19, "Prodigy Format (Current Quotes):", 19, ""},
      {20, "GEnie Format (Captured terminal session):", 24,
       "     - 'TP' field indicates type. We only recognize: blank, X, or F/Z."},
      {21, "Delphi Format:", 18, ""},
      {22, "AOL Format:", 16, ""},
      {23, "Telechart 2000 Format:", 26, ""},
      {24, "MetaStock Format:", 18, ""},
      {25, "CSV Format (delimited price files):", 32, ""},
  };
  for (const Case& c : cases) {
    // A new console for each topic, so its window is the only help window and the main window
    // starts empty.
    test::TestConversion t;
    Shown shown = ShowTopic(t, c.id);
    EXPECT_EQ(shown.window->title, "Conversion Filter Help") << c.id;
    EXPECT_EQ(shown.window->columns, 70) << c.id;
    EXPECT_EQ(shown.window->lines, 22) << c.id;
    EXPECT_EQ(shown.window->options, static_cast<unsigned>(kOwnedByMain)) << c.id;
    EXPECT_EQ(t.console.page_ups(shown.handle), 6) << c.id;
    // The pages scrolled back leave the topic shown from its first line.
    std::vector<std::string_view> on_screen = shown.window->view.Shown(shown.window->text, 22);
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(on_screen.empty()) << c.id;
    EXPECT_EQ(on_screen.front(), c.first_line) << c.id;
    ASSERT_EQ(shown.lines.size(), c.line_count) << c.id;
    EXPECT_EQ(shown.lines.front(), c.first_line) << c.id;
    EXPECT_EQ(shown.lines.back(), c.last_line) << c.id;
    EXPECT_EQ(t.console.text(), "") << "nothing reaches the main window";
    // Six pages of 21 lines reach back past the first line of every topic.
    EXPECT_LE(c.line_count, 6u * 21u);
  }
}

// Titles are given by index from 0. Topic 15 starts with a blank line, so its title is at index 1,
// while topic 18 has five titles, one for each format it describes.
TEST(HelpTopics, TitlesAreUnderlinedToTheirLength) {
  // id, index of each title line
  struct Case {
    int id;
    std::vector<std::size_t> titles;
  } cases[] = {
      {15, {1}}, {16, {0}}, {17, {0}}, {18, {0, 16, 44, 56, 74}}, {19, {0, 7}}, {20, {0}}, {21, {0}},
      {22, {0}}, {23, {0}}, {24, {0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = HelpTopicLines(c.id);
    std::size_t underlines = 0;
    // Counts the lines made up only of dashes, starting at 1 because an underline needs a title
    // above it. Comparing this count with the table catches an underline that the table does not
    // list.
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (!lines[i].empty() && lines[i].find_first_not_of('-') == std::string::npos) ++underlines;
    EXPECT_EQ(underlines, c.titles.size()) << c.id;
    for (std::size_t title : c.titles) {
      // Guards the access to title + 1 below, which would otherwise read past the end of a topic
      // that has become shorter.
      ASSERT_LT(title + 1, lines.size());
      EXPECT_FALSE(lines[title].empty()) << c.id << " line " << title;
      // The underline must be as long as its title: the nine letters of Operation need nine
      // dashes. Rewording a title means changing its underline as well.
      EXPECT_EQ(lines[title + 1], std::string(lines[title].size(), '-')) << c.id << " line " << title;
    }
  }
}

// Pins lines whose columns or punctuation matter, such as the quote samples, by topic and index
// from 0. Trailing spaces count, as in the ABT line of topic 22. Adding a line to a topic moves
// every later index.
TEST(HelpTopics, SampleLinesCharacterForCharacter) {
  struct Case {
    int id;
    std::size_t index;
    const char* line;
  } cases[] = {
      {17, 2, "(REQ)    Service={COMPUSERVE|PRODIGY|TELECHART|METASTOCK|AOL|GENIE|DELPHI}"},
      {17, 43, "    Service=Compuserve"},
      {17, 44, "    DnldData=QRCOMP.LST"},
      {17, 45, "    OutputData=QRCOMP.OUT"},
      {18, 3, " Ticker   Volume    High       Low      Last    Change   Update"},
      {18, 24, "BB&T FINL CORP COM           288     34.000    33.625   33.750   0.000   6/25*"},
      {18, 47, "\"CPL\",2284,32.500,32.250,32.250,.125,19930319"},
      {18, 48, "\"HRB\",4092,38.25,37.875,38,0,-.25,19930319"},
      {18, 49, "\"FIIIX\",0,12.110,12.110,12.110,0,19930315"},
      {18, 59, "2,\"HRB\",09367110 ,930413,930414,\"D\""},
      {18, 60, "930413,3648,35.125,34.375,34.375"},
      {18, 77, "2,930315"},
      {18, 78, "\"FIIIX\",0,12.110,12.110,12.110"},
      {18, 79, "\"CCBF\",353,37.750,37.250,37.750"},
      {19, 3, "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\""},
      {19, 4, "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \""},
      {19, 5, "\"CPL\",\"03/09/93\",32.375,-0.25,32.625,32.625,32.25,211400,\"   \""},
      {19, 10, "\"SYMBOL\",\"CLOSE PRICE\",\"CLOSE DATE\",\"NOTES\""},
      {19, 11, "\"CCBF\",36.25,\"06/10/93\",\"   \""},
      {19, 12, "\"INTC\",54.625,\"06/10/93\",\"   \""},
      {22, 3, "                Curr.           Purch.  Gain/"},
      {22, 6, "ABT     ---     41      +1/4                    "},
      {22, 9, "FIIIX   ---     12.17   -0.19"},
      {20, 8, "                                     03/25   32.750   32.375   32.625   5155"},
      {21, 6, "CCBF     38 1/4    38        38 1/4                              800"},
      {23, 3, "\\TELEFILE_DIR\\DATA"},
      {23, 10, "Each subdir (A\\, B\\, etc) contains ticker symbol data files."},
      {24, 3, "\\METASTOCK_DIR\\DATA"},
      {24, 9, "    - If ServiceDir not specified in Parameter file, \\MSTOCK used."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = HelpTopicLines(c.id);
    ASSERT_LT(c.index, lines.size()) << c.id;
    EXPECT_EQ(lines[c.index], c.line) << c.id << " line " << c.index;
  }
}

// Compares the text as it stands in the window, line breaks included. The space after the last
// full stop is part of the text.
TEST(HelpTopics, OperationTopicWhole) {
  test::TestConversion t;
  Shown shown = ShowTopic(t, kHelpOperation);
  EXPECT_EQ(t.console.text(shown.handle),
            "Operation\n"
            "---------\n"
            "\n"
            "At program startup, the Conversion Filter asks for a Parameter\n"
            "File to process. The Parameter File format is discussed in another\n"
            "help topic. After you select the Parameter File, the Conversion\n"
            "Filter executes the conversion operation according to the values\n"
            "in the Parameter File.\n"
            "\n"
            "You can also choose from these menu items:\n"
            "    File\n"
            "        Parameter File - Select a Parameter File to process.\n"
            "        Save Buffer    - Save the displayed text to a file.\n"
            "        Exit           - Exit from the program.\n"
            "    Help - Get help of various program topics.\n"
            "    Exit - Exit from the program. \n");
}

// A second request opens window 3 and does not reuse window 2. The text printed afterwards must
// land in the main window, which shows that opening help did not leave a help window current.
TEST(HelpTopics, SameTopicTwiceOpensTwoWindows) {
  test::TestConversion t;
  ShowHelpTopic(t.conv, 1, FindService("PRODIGY")->help_topic);
  ShowHelpTopic(t.conv, 1, FindService("PRODIGY")->help_topic);
  EXPECT_EQ(t.console.text(2), t.console.text(3));
  EXPECT_FALSE(t.console.text(2).empty());
  t.conv.PrintText("after\n");
  EXPECT_EQ(t.console.text(), "after\n");
}

// The menu has its own order, not that of the ids: Telechart, 23, comes before Delphi, 21. The
// ampersand marks the letter that chooses the item from the keyboard, and the eleven letters all
// differ, so a new label needs one not yet taken.
TEST(HelpTopics, MenuItemsInOrder) {
  std::vector<std::pair<std::string, int>> items;
  for (const HelpItem& item : HelpMenuItems()) items.emplace_back(item.label, item.id);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"&Description", 15},
                                                             {"Operatio&n", 16},
                                                             {"&Parameters", 17},
                                                             {"&CompuServe", 18},
                                                             {"P&rodigy", 19},
                                                             {"&Telechart", 23},
                                                             {"&Metastock", 24},
                                                             {"D&elphi", 21},
                                                             {"&GEnie", 20},
                                                             {"A&OL", 22},
                                                             {"C&SV", 25}}));
  for (const HelpItem& item : HelpMenuItems()) EXPECT_FALSE(HelpTopicLines(item.id).empty()) << item.id;
  // An id past the last topic, 25, gives an empty list.
  EXPECT_TRUE(HelpTopicLines(26).empty());
}

}  // namespace
}  // namespace qrfx
