#include "core/value_parsers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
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
      {"\"", ""},  // a lone quote has no pair: nothing is left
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
      {"3648", 3648},
      {"21,854", 21},
      {"-5", 0},
      {"", 0},
      {" 5", 0},
      {"+5", 0},
      {"12abc", 12},
      {"99999999999", 2147483647},
      {"2147483647", 2147483647},
      {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.in), c.out) << c.in;
}

TEST(ValueParsers, ParseNumber) {
  struct Case {
    std::string in;
    double out;
  } cases[] = {
      {".5", 0.5},      {"12.17", 12.17}, {"abc", 0.0}, {"-1.5", 0.0}, {"+2", 0.0},
      {"1e3x", 1000.0}, {"3.25.7", 3.25}, {".", 0.0},   {"0x10", 0.0}, {"", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isinf(ParseNumber("1e999")));
  EXPECT_EQ(ParseNumber("1e-999"), 0.0);
}

// strtod's decimal reading of the number at the start of text (no hexadecimal
// forms are generated below), or 0.0 when ParseNumber reads no number.
double StrtodDecimal(const std::string& text) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return 0.0;
  return std::strtod(text.c_str(), nullptr);
}

TEST(ValueParsers, ParseNumberEqualsStrtod) {
  std::vector<std::string> texts = {
      "0",
      "0.0",
      "00000000000000000001",
      "1.",
      ".0",
      "38.750",
      "32.375",
      "12.110",
      "0.1",
      "0.3",
      "999999999999999",
      "999999999999999.9",
      "9999999999999999",
      "123456789012345",
      "1234567890123456",
      "0.000000000000001",
      "0.0000000000000001",
      ".123456789012345",
      "9007199254740993",
      "9007199254740992.5",
      "4503599627370496.5",
      "2.2250738585072014e-308",
      "1.7976931348623157e308",
      "4.9e-324",
      "1e22",
      "1e23",
      "8.589973e9",
      "0.1e1",
      "1E2",
      "5e-1",
      "1e",
      "1e+",
      "1.5e-x",
      "7.",
      "12.5 1/4x",
      "3.14159265358979323846",
      "123.456abc",
      "1,5",
      "0.30000000000000004",
      "2.675",
      "1.0000000000000002",
      "99.99999999999999",
  };
  std::mt19937_64 random(4242);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  for (int i = 0; i < 200000; ++i) {
    // Plain decimals of 1 to 20 digits with the point anywhere, then now and
    // then an exponent or a following text.
    int whole = static_cast<int>(random() % 12);
    int fraction = static_cast<int>(random() % 12);
    std::string s = digits(whole);
    if (fraction > 0 || random() % 4 == 0) s += "." + digits(fraction);
    if (s.empty() || s == ".") s = "0" + s;
    switch (random() % 8) {
      case 0:
        s += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
        break;
      case 1:
        s += " 1/4";
        break;
      case 2:
        s += ",12";
        break;
      default:
        break;
    }
    texts.push_back(s);
  }
  for (const std::string& t : texts) {
    double expected = StrtodDecimal(t);
    double got = ParseNumber(t);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
        << t << ": " << got << " != " << expected;
    if (t.find('/') == std::string::npos) {
      ASSERT_EQ(ParsePrice(t), static_cast<float>(expected)) << t;
    }
  }
}

TEST(ValueParsers, PlainPricesEqualStrtodInSinglePrecision) {
  // Prices as downloads print them, where the short path for singles applies:
  // up to six whole digits and six decimals, and around its 2^18 limit.
  std::vector<std::string> texts = {"262143.999999", "262144",   "262144.000001",
                                    "262143.5",      "0.000001", "131071.999999",
                                    "999999.999999", "16777217", "16777216.5"};
  std::mt19937_64 random(7);
  for (int i = 0; i < 1000000; ++i) {
    std::string s = std::to_string(random() % 1000000 >> (random() % 20));
    int decimals = static_cast<int>(random() % 7);
    if (decimals > 0) {
      std::string fraction =
          std::to_string(random() % 1000000 + 1000000).substr(1, static_cast<std::size_t>(decimals));
      s += "." + fraction;
    }
    texts.push_back(s);
  }
  for (const std::string& t : texts)
    ASSERT_EQ(ParsePrice(t), static_cast<float>(std::strtod(t.c_str(), nullptr))) << t;
}

TEST(ValueParsers, ParsePrice) {
  struct Case {
    std::string in;
    float out;
  } cases[] = {
      {"29 7/8", 29.875f}, {"+1/4", 0.25f},     {"-1/2", -0.5f}, {"-3 1/4", -3.25f}, {"38 1/4", 38.25f},
      {"7/8", 0.875f},     {"32 3/8", 32.375f}, {"12 /", 12.0f}, {"50.500", 50.5f},  {"+0.750", 0.0f},
      {"-0.125", 0.0f},    {"0", 0.0f},         {"", 0.0f},      {"1/0", 0.0f},      {"5 1/0", 5.0f},
      {"29  7/8", 29.0f},  {"/", 0.0f},         {"-", 0.0f},     {"3/", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePrice(c.in), c.out) << c.in;
  // Single precision shows in the fraction digits.
  EXPECT_EQ(ParsePrice("12345.67"), 12345.67f);
  EXPECT_NE(static_cast<double>(ParsePrice("12345.67")), 12345.67);
}

}  // namespace
}  // namespace qrfx

namespace qrfx {
namespace {

// The plain decimal at the start of s by the character rules: its length,
// or 0 when s does not begin with one.
std::size_t PlainDecimalLength(const std::string& s) {
  std::size_t i = 0, digits = 0;
  auto digit = [&](std::size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
  for (; digit(i); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; digit(i); ++i) ++digits;
  if (digits == 0 || digits > 15 || (i < s.size() && (s[i] == 'e' || s[i] == 'E'))) return 0;
  return i;
}

// The scanners read eight bytes at a time where the text goes on far
// enough, and one at a time near its end: both must read what ParsePrice
// and ParseInteger read.
TEST(ValueParsers, ScannersReadWhatTheParsersRead) {
  std::mt19937 random(11);
  const char alphabet[] = "0123456789012345678901234567890123456789..e,x \xff";
  for (int round = 0; round < 400000; ++round) {
    std::string s;
    std::size_t length = random() % 26;
    for (std::size_t i = 0; i < length; ++i) s += alphabet[random() % (sizeof alphabet - 1)];
    const char* begin = s.data();
    const char* end = begin + s.size();

    float price = -1.0f;
    const char* stop = ScanPlainPrice(begin, end, &price);
    std::size_t plain = PlainDecimalLength(s);
    if (plain == 0) {
      ASSERT_EQ(stop, nullptr) << s;
    } else {
      ASSERT_EQ(stop, begin + plain) << s;
      float expected = ParsePrice(s.substr(0, plain));
      ASSERT_EQ(std::bit_cast<std::uint32_t>(price), std::bit_cast<std::uint32_t>(expected)) << s;
    }

    std::int32_t value = -1;
    stop = ScanDigits(begin, end, &value);
    std::size_t digits = s.find_first_not_of("0123456789");
    if (digits == std::string::npos) digits = s.size();
    if (digits == 0) {
      ASSERT_EQ(stop, nullptr) << s;
    } else {
      ASSERT_EQ(stop, begin + digits) << s;
      ASSERT_EQ(value, ParseInteger(s)) << s;
    }
  }
}

}  // namespace
}  // namespace qrfx
