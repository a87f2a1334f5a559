#include "core/bounded_text.h"

#include <gtest/gtest.h>

namespace qrfx {
namespace {

// An empty view without a pointer (as substr past a text's end gives) must
// clear the text, not hand a null pointer to memmove (the sanitizer build checks).
TEST(BoundedText, EmptyViewWithoutPointer) {
  BoundedText<5> text("abcdefg");
  EXPECT_EQ(text, "abcde");
  text.append(std::string_view());
  EXPECT_EQ(text, "abcde");
  text = std::string_view();
  EXPECT_TRUE(text.empty());
  EXPECT_STREQ(text.c_str(), "");
}

}  // namespace
}  // namespace qrfx
