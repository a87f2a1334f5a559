#include "core/bounded_text.h"

#include <gtest/gtest.h>

#include "core/conversion.h"
#include "test_support.h"

namespace qrfx {
namespace {

TEST(BoundedText, EmptyViewsWithoutAPointer) {
  // A default string_view has no data pointer; copying none of it is fine.
  BoundedText<5> text("abc");
  text = std::string_view{};
  EXPECT_TRUE(text.empty());
  text.append(std::string_view{});
  EXPECT_EQ(text.view(), "");
  text = "abcdefg";
  EXPECT_EQ(text.view(), "abcde");
}

TEST(BoundedText, SingleColumnList) {
  // The column list of one name ends in an empty field.
  test::TestConversion t;
  ParseColumnList(t.conv, "Symbol");
  EXPECT_EQ(t.conv.params.OutputFmt[0], kSymbolColumn);
  EXPECT_EQ(t.conv.params.OutputFmt[1], kColumnEnd);
}

}  // namespace
}  // namespace qrfx
