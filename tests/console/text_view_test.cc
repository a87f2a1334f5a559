/*
 * Checks which lines of a text buffer a view shows, given the height in rows at each call. A view
 * either follows the end of the text or, once scrolled back, holds still on a copy of the lines
 * while new text arrives. Moving down past that copy takes it on into the current text, and
 * reaching the last page makes it follow again. The buffer is passed in with each call, so the
 * tests append to it between calls.
 */
#include "console/text_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrfx {
namespace {

// Lines "L<from>" to "L<to - 1>", each with its line break.
std::string Numbered(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += "L" + std::to_string(i) + "\n";
  return text;
}

std::vector<std::string> Shown(const TextView& view, const TextBuffer& text, int height) {
  std::vector<std::string> out;
  // The lines are copied into strings so that they can still be compared after later appends have
  // changed the buffer.
  for (std::string_view line : view.Shown(text, height)) out.emplace_back(line);
  return out;
}

std::string Top(const TextView& view, const TextBuffer& text, int height) {
  std::vector<std::string> shown = Shown(view, text, height);
  return shown.empty() ? "(none)" : shown.front();
}

TEST(TextView, FollowsTheNewestText) {
  TextBuffer text;
  TextView view;
  text.Append(Numbered(0, 30));
  // The last row shows the line being written, empty after a line break.
  EXPECT_EQ(Shown(view, text, 4), (std::vector<std::string>{"L27", "L28", "L29", ""}));
  // This fills the empty last line instead of adding one, so L29 moves up only because the height
  // is now 2.
  text.Append("L30 and more");
  EXPECT_EQ(Shown(view, text, 2), (std::vector<std::string>{"L29", "L30 and more"}));
  EXPECT_TRUE(view.following());
}

TEST(TextView, ScrollKeysMoveByLinesAndPages) {
  // 31 lines (the last one empty) in 10 rows: the last page starts at L21.
  struct Case {
    const char* what;
    std::vector<long> moves;
    const char* top;
    bool following;
  } cases[] = {
      {"a page back is the height less one line", {-9}, "L12", false},
      {"two pages", {-9, -9}, "L3", false},
      {"back past the start stops at the first line", {-9, -9, -9}, "L0", false},
      {"one line", {-1}, "L20", false},
      {"back and forth", {-9, 4}, "L16", false},
      {"forward to the end follows again", {-9, 9}, "L21", true},
      {"forward past the end follows again", {-3, 9}, "L21", true},
      {"forward while following stays", {5}, "L21", true},
  };
  for (const Case& c : cases) {
    TextBuffer text;
    text.Append(Numbered(0, 30));
    TextView view;
    // Negative moves go back. From the last page's top, 21, the moves -9 and 4 give 12 and then
    // 16; -3 and 9 would give 27, which is past 21 and so ends at 21, following.
    for (long move : c.moves) view.Scroll(text, move, 10);
    EXPECT_EQ(Top(view, text, 10), c.top) << c.what;
    EXPECT_EQ(view.following(), c.following) << c.what;
  }
}

TEST(TextView, HomeAndEnd) {
  TextBuffer text;
  text.Append(Numbered(0, 30));
  TextView view;
  view.ScrollToTop(text, 10);
  EXPECT_EQ(Top(view, text, 10), "L0");
  EXPECT_FALSE(view.following());
  view.Follow();
  EXPECT_TRUE(view.following());
  EXPECT_EQ(Top(view, text, 10), "L21");
}

TEST(TextView, TextThatFitsDoesNotScroll) {
  TextBuffer text;
  text.Append(Numbered(0, 5));
  TextView view;
  view.Scroll(text, -9, 10);
  EXPECT_TRUE(view.following());
  view.ScrollToTop(text, 10);
  EXPECT_TRUE(view.following());
  // The text now has 41 lines with the empty one, so the last page of 10 starts at L31.
  text.Append(Numbered(5, 40));
  EXPECT_EQ(Top(view, text, 10), "L31") << "text arriving later is followed";
}

TEST(TextView, ScrolledViewStaysWhileTextArrives) {
  // A small buffer: text arriving pushes the lines in view out of it.
  TextBuffer text(100);
  text.Append(Numbered(0, 20));  // 20 lines of 3 to 4 bytes
  TextView view;
  // The last page of these 21 lines starts at L16, so the view now shows L12 to L16.
  view.Scroll(text, -4, 5);
  std::vector<std::string> before = Shown(view, text, 5);
  ASSERT_EQ(before.front(), Top(view, text, 5));
  // L17 to L19 lie under the view but do not count: LinesBelow() counts the lines that arrived
  // since the view was scrolled back.
  EXPECT_EQ(view.LinesBelow(text), 0u);

  text.Append(Numbered(20, 200));
  EXPECT_EQ(Shown(view, text, 5), before) << "the view stays where it was";
  EXPECT_FALSE(view.following());
  EXPECT_EQ(view.LinesBelow(text), 180u);

  view.Follow();
  EXPECT_EQ(Top(view, text, 5), "L196");
  EXPECT_EQ(view.LinesBelow(text), 0u);
}

TEST(TextView, MovingDownPastTheCopyGoesOnInTheNewText) {
  TextBuffer text;
  text.Append(Numbered(0, 30));
  TextView view;
  view.Scroll(text, -9, 10);  // L12 to L21
  text.Append(Numbered(30, 60));
  view.Scroll(text, 9, 10);  // the copy ends at L30: on in the text as it is now
  EXPECT_EQ(Top(view, text, 10), "L21");
  EXPECT_FALSE(view.following());
  EXPECT_EQ(view.LinesBelow(text), 0u);
  // From L21 this is an ordinary move in the current text, whose last page starts at L51, so the
  // view does not follow yet.
  view.Scroll(text, 9, 10);
  EXPECT_EQ(Top(view, text, 10), "L30");
  view.Scroll(text, 100, 10);
  EXPECT_TRUE(view.following());
}

TEST(TextView, MovingDownWhereTheLinesWereDroppedGoesToTheOldestKept) {
  TextBuffer text(100);
  text.Append(Numbered(0, 20));
  TextView view;
  view.Scroll(text, -2, 5);
  text.Append(Numbered(20, 60));
  // The view was at L14 and would move to L18, with its 5 rows running past the copy. The buffer
  // now holds 25 lines of 4 bytes, L35 to L59, so the view lands on L35.
  view.Scroll(text, 4, 5);
  EXPECT_FALSE(view.following());
  EXPECT_EQ(Top(view, text, 5), std::string(text.Lines().front()));
}

TEST(TextView, SidewaysWithinTheWidestLine) {
  TextView view;
  view.ScrollSideways(8, 20);
  EXPECT_EQ(view.left(), 8);
  // The second argument is the furthest that left() may go: 8 + 16 = 24 is held to 20, and 20 - 30
  // to 0.
  view.ScrollSideways(16, 20);
  EXPECT_EQ(view.left(), 20);
  view.ScrollSideways(-30, 20);
  EXPECT_EQ(view.left(), 0);
  view.ScrollSideways(8, 0);
  EXPECT_EQ(view.left(), 0) << "nothing is cut";
}

}  // namespace
}  // namespace qrfx
