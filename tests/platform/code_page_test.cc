#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace qrfx {
namespace {

TEST(CodePage, BytesAboveAsciiAsUtf8) {
  struct Case {
    CodePage page;
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {CodePage::k1252, 0x80, "\xE2\x82\xAC"},  // euro sign
      {CodePage::k1252, 0x81, "?"},             // one of the five bytes without a character
      {CodePage::k1252, 0x8A, "\xC5\xA0"},      // S with caron
      {CodePage::k1252, 0x8D, "?"},
      {CodePage::k1252, 0x96, "\xE2\x80\x93"},  // en dash
      {CodePage::k1252, 0x9F, "\xC5\xB8"},      // Y with diaeresis
      {CodePage::k1252, 0xA0, "\xC2\xA0"},      // no-break space: Latin-1 from here on
      {CodePage::k1252, 0xC9, "\xC3\x89"},      // E with acute
      {CodePage::k1252, 0xFF, "\xC3\xBF"},
      {CodePage::k437, 0x80, "\xC3\x87"},      // C with cedilla
      {CodePage::k437, 0x9B, "\xC2\xA2"},      // cent sign
      {CodePage::k437, 0xB3, "\xE2\x94\x82"},  // a line-drawing character
      {CodePage::k437, 0xE1, "\xC3\x9F"},      // sharp s
      {CodePage::k437, 0xFF, "\xC2\xA0"},
      {CodePage::k850, 0x9B, "\xC3\xB8"},  // o with stroke where 437 has the cent
      {CodePage::k850, 0xD5, "\xC4\xB1"},  // dotless i
      {CodePage::k850, 0x41, "A"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendAsUtf8(c.page, c.byte, out);
    EXPECT_EQ(out, std::string("x") + c.utf8) << static_cast<int>(c.page) << " " << static_cast<int>(c.byte);
  }
}

TEST(CodePage, FoundByNumber) {
  EXPECT_EQ(FindCodePage("1252"), CodePage::k1252);
  EXPECT_EQ(FindCodePage("437"), CodePage::k437);
  EXPECT_EQ(FindCodePage("850"), CodePage::k850);
  for (const char* other : {"", "1251", "cp1252", "437 ", "utf-8"})
    EXPECT_FALSE(FindCodePage(other)) << other;
}

}  // namespace
}  // namespace qrfx
