#include "core/value_parsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qrfx {
namespace {

TEST(ValueParsers, TrimAndUnquote) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"   ", ""},
      {"'ABC'", "ABC"},
      {"\"ABC", "AB"},  // the last character goes, quote or not
      {" \"X,Y\" ", "X,Y"},
      {"\"", ""},       // a lone quote has no pair: nothing is left
      {"\t\x01 abc \r\n", "abc"},
      {"\xA0value\xFF", "value"},  // bytes 128 to 255 count as blanks
      {"a'b'c", "a'b'c"},
      {"''x''", "'x'"},  // only one pair
  };
  for (const Case& c : cases) EXPECT_EQ(TrimAndUnquote(c.in), c.out) << "[" << c.in << "]";
}

TEST(ValueParsers, ParseInteger) {
  struct Case {
    std::string in;
    std::int32_t out;
  } cases[] = {
      {"3648", 3648}, {"21,854", 21},         {"-5", 0}, {"", 0}, {" 5", 0}, {"+5", 0},
      {"12abc", 12},  {"99999999999", 2147483647}, {"2147483647", 2147483647}, {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.in), c.out) << c.in;
}

TEST(ValueParsers, ParseNumber) {
  struct Case {
    std::string in;
    double out;
  } cases[] = {
      {".5", 0.5}, {"12.17", 12.17}, {"abc", 0.0}, {"-1.5", 0.0}, {"+2", 0.0},
      {"1e3x", 1000.0}, {"3.25.7", 3.25}, {".", 0.0}, {"0x10", 0.0}, {"", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isinf(ParseNumber("1e999")));
  EXPECT_EQ(ParseNumber("1e-999"), 0.0);
}

TEST(ValueParsers, ParsePrice) {
  struct Case {
    std::string in;
    float out;
  } cases[] = {
      {"29 7/8", 29.875f}, {"+1/4", 0.25f},  {"-1/2", -0.5f},   {"-3 1/4", -3.25f},
      {"38 1/4", 38.25f},  {"7/8", 0.875f},  {"32 3/8", 32.375f}, {"12 /", 12.0f},
      {"50.500", 50.5f},   {"+0.750", 0.0f}, {"-0.125", 0.0f},  {"0", 0.0f},
      {"", 0.0f},          {"1/0", 0.0f},    {"5 1/0", 5.0f},   {"29  7/8", 29.0f},
      {"/", 0.0f},         {"-", 0.0f},      {"3/", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePrice(c.in), c.out) << c.in;
  // Single precision shows in the fraction digits.
  EXPECT_EQ(ParsePrice("12345.67"), 12345.67f);
  EXPECT_NE(static_cast<double>(ParsePrice("12345.67")), 12345.67);
}

}  // namespace
}  // namespace qrfx
