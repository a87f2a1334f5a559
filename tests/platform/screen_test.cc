#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace qrfx {
namespace {

TEST(Screen, CodePage1252BytesAsUtf8) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x80, "\xE2\x82\xAC"},  // euro sign
      {0x81, "?"},             // one of the five bytes without a character
      {0x8A, "\xC5\xA0"},      // S with caron
      {0x8D, "?"},
      {0x96, "\xE2\x80\x93"},  // en dash
      {0x9F, "\xC5\xB8"},      // Y with diaeresis
      {0xA0, "\xC2\xA0"},      // no-break space: Latin-1 from here on
      {0xC9, "\xC3\x89"},      // E with acute
      {0xFF, "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendCp1252AsUtf8(c.byte, out);
    EXPECT_EQ(out, std::string("x") + c.utf8) << static_cast<int>(c.byte);
  }
}

TEST(Screen, ShownLineOneBytePerColumn) {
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
