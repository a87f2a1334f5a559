#include "core/bounded_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qrfx {
namespace {

TEST(BoundedText, EmptyViewWithoutStorage) {
  // A default string_view has no pointer; the fields a short line never
  // reached are handed over as such views.
  BoundedText<5> text("abc");
  text = std::string_view{};
  EXPECT_TRUE(text.empty());
  EXPECT_STREQ(text.c_str(), "");
  text.append(std::string_view{});
  text.append("xy");
  text.append(std::string_view{});
  EXPECT_EQ(text.view(), "xy");
}

TEST(BoundedText, CutsWhatDoesNotFit) {
  BoundedText<5> text("abcdefg");
  EXPECT_EQ(text.view(), "abcde");
  text = "ab";
  text.append("cdefg");
  EXPECT_EQ(text.view(), "abcde");
  text.push_back('z');
  EXPECT_EQ(text.view(), "abcde");
}

}  // namespace
}  // namespace qrfx
