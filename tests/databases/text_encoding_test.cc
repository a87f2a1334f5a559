/*
 * Converts a table of Windows-1252 strings and expects exact UTF-8 back, each undefined byte or
 * control character tried becoming one question mark.
 */
#include "databases/text_encoding.h"

#include <gtest/gtest.h>

namespace qrfx {
namespace {

TEST(TextEncoding, Cp1252InUtf8) {
  // A literal below breaks after \x81 because the hex escape would otherwise take the following b
  // as another digit.
  struct Case {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"ABC corp.", "ABC corp."},
      {"Soci\xE9t\xE9 G\xE9n\xE9rale", "Soci\u00e9t\u00e9 G\u00e9n\u00e9rale"},
      {"\x80 \x9F \xA0\xFF", "\u20ac \u0178 \u00a0\u00ff"},
      {"\x93quoted\x94", "\u201cquoted\u201d"},
      // Bytes the code page leaves undefined, and control characters.
      {"a\x81"
       "b\x8D\x8F\x90\x9D",
       "a?b????"},
      {std::string("x\ty\x7F", 4), "x?y?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
}

}  // namespace
}  // namespace qrfx
