/*
 * Tests the text helpers of the screen: preparing a line for display and turning a key into a
 * letter.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace qrfx {
namespace {

TEST(Screen, ShownLineOneBytePerColumn) {
  // Tabs stop at every eighth column: after seven characters a tab adds one blank, after eight it
  // adds eight.
  struct Case {
    std::string line;
    std::string shown;
  } cases[] = {
      {"a\tb", "a       b"},
      {"1234567\tx", "1234567 x"},
      {"12345678\tx", "12345678        x"},
      {"line\r", "line"},
      {std::string("a\x01z\x7F"), "a?z?"},
      {"CAF\xC9", "CAF\xC9"},  // kept for the screen to show as a character
  };
  // Shared by all cases, so ShownLine must replace old contents.
  std::string shown;
  for (const Case& c : cases) {
    ShownLine(c.line, shown);
    EXPECT_EQ(shown, c.shown) << c.line;
  }
}

TEST(Screen, KeysAsLetters) {
  struct Case {
    int code;
    char letter;
  } cases[] = {{'A', 'a'}, {'x', 'x'}, {'5', '5'}, {' ', 0}, {kKeyEnter, 0}, {kKeyF1, 0}, {200, 0}};
  for (const Case& c : cases) {
    Key key;
    key.code = c.code;
    EXPECT_EQ(key.Letter(), c.letter) << c.code;
  }
}

}  // namespace
}  // namespace qrfx
