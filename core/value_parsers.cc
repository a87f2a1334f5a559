#include "core/value_parsers.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/ascii.h"

namespace qrfx {
namespace {

// The leading digits of text as a clamped 32-bit value; *end is set past them.
std::int32_t LeadingDigits(std::string_view text, std::size_t* end) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  std::size_t i = 0;
  unsigned d;
  for (; i < text.size() && (d = static_cast<unsigned>(text[i] - '0')) < 10; ++i) {
    if (value <= kMax) value = value * 10 + d;
  }
  if (end) *end = i;
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal: at most 15 digits with an optional "." among them and no
// exponent. Its value is digits / 10^decimals.
struct PlainDecimal {
  std::uint64_t digits = 0;
  std::size_t decimals = 0;
  std::size_t used = 0;  ///< Characters of the text that make the number.
};

// False for texts that do not begin with a plain decimal.
inline bool ReadPlainDecimal(std::string_view text, PlainDecimal* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::uint64_t digits_value = 0;
  unsigned d;
  while (p < end && (d = static_cast<unsigned>(*p - '0')) < 10) {
    digits_value = digits_value * 10 + d;
    ++p;
  }
  std::size_t digits = static_cast<std::size_t>(p - text.data());
  std::size_t decimals = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    while (p < end && (d = static_cast<unsigned>(*p - '0')) < 10) {
      digits_value = digits_value * 10 + d;
      ++p;
    }
    decimals = static_cast<std::size_t>(p - fraction);
    digits += decimals;
  }
  if (digits == 0 || digits > 15 || (p < end && (*p == 'e' || *p == 'E'))) return false;
  *out = {digits_value, decimals, static_cast<std::size_t>(p - text.data())};
  return true;
}

// The correctly rounded double of a plain decimal: the digits make an integer
// below 2^53 and the divisor a power of ten up to 10^15, both exact doubles,
// so the one correctly rounded division gives the correctly rounded value of
// the decimal, as the general conversion does.
inline double PlainDecimalValue(const PlainDecimal& n) {
  return static_cast<double>(n.digits) / kPowersOfTen[n.decimals];
}

// The single of that double, by a multiplication where it is provably the
// same. For x = digits / 10^k below 2^18 with k <= 6: any single-precision
// rounding midpoint m near x (an odd multiple of 2^(E-24) for x in
// [2^E, 2^(E+1))) differs from x by at least 2^(E-24) / 10^k, unless x is m
// itself, which would need a binary fraction of 24 - E > 6 digits, that is
// x >= 2^18. That distance is more than 2^-45 x, while digits * 10^-k in
// double precision errs by at most 2^-52 x, as does the double of x. So the
// product, the double of x and x itself lie on the same side of every
// midpoint and round to the same single.
inline float PlainDecimalSingle(const PlainDecimal& n) {
  static constexpr double kInverse[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6};
  static constexpr std::uint64_t kLimit[] = {
      1ull << 18,           (1ull << 18) * 10,     (1ull << 18) * 100,    (1ull << 18) * 1000,
      (1ull << 18) * 10000, (1ull << 18) * 100000, (1ull << 18) * 1000000};
  if (n.decimals <= 6 && n.digits < kLimit[n.decimals])
    return static_cast<float>(static_cast<double>(n.digits) * kInverse[n.decimals]);
  return static_cast<float>(PlainDecimalValue(n));
}

}  // namespace

std::string_view TrimAndUnquote(std::string_view text) {
  if (text.empty()) return text;
  if (!IsTrimmed(text.front()) && !IsTrimmed(text.back()) && text.front() != '"' && text.front() != '\'')
    return text;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
  if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
    // The first and the last character go, whatever the last one is.
    text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view{};
  }
  return text;
}

std::int32_t ParseInteger(std::string_view text) {
  if (text.empty() || !IsAsciiDigit(text[0])) return 0;
  return LeadingDigits(text, nullptr);
}

namespace {

// The general decimal conversion, for a text that begins with a digit or ".".
double ParseGeneralNumber(std::string_view text) {
  double value = 0.0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // As strtod: overflow gives infinity, underflow zero.
    bool tiny = false;
    for (const char* p = text.data(); p < result.ptr; ++p) {
      if (*p == 'e' || *p == 'E') {
        tiny = p + 1 < result.ptr && p[1] == '-';
        break;
      }
    }
    return tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  if (result.ec != std::errc()) return 0.0;
  return value;
}

}  // namespace

double ParseNumber(std::string_view text) {
  if (text.empty() || !(IsAsciiDigit(text[0]) || text[0] == '.')) return 0.0;
  PlainDecimal plain;
  if (ReadPlainDecimal(text, &plain)) return PlainDecimalValue(plain);
  return ParseGeneralNumber(text);
}

namespace {

// ParsePrice of a text that is not just a plain decimal; plain is the plain
// decimal it begins with, if any.
[[gnu::noinline]] float ParseOtherPrice(std::string_view text, const PlainDecimal* plain) {
  if (text.find('/') == std::string_view::npos) {
    if (plain) return PlainDecimalSingle(*plain);
    bool number = !text.empty() && (IsAsciiDigit(text[0]) || text[0] == '.');
    return number ? static_cast<float>(ParseGeneralNumber(text)) : 0.0f;
  }

  bool negative = false;
  std::size_t pos = 0;
  if (!text.empty() && text[0] == '+') {
    pos = 1;
  } else if (!text.empty() && text[0] == '-') {
    pos = 1;
    negative = true;
  }
  std::size_t first_mark = text.find_first_of(" /");
  std::int64_t whole = 0;
  std::size_t numerator_at = pos;
  if (first_mark != std::string_view::npos && text[first_mark] == ' ' && pos < text.size() &&
      IsAsciiDigit(text[pos])) {
    std::size_t digits = 0;
    whole = LeadingDigits(text.substr(pos), &digits);
    if (negative) whole = -whole;
    numerator_at = pos + digits + 1;
  }
  std::string_view numerator = numerator_at < text.size() ? text.substr(numerator_at) : "";
  if (numerator.empty() || !IsAsciiDigit(numerator[0])) return static_cast<float>(whole);
  std::size_t digits = 0;
  std::int32_t n = LeadingDigits(numerator, &digits);
  std::string_view denominator =
      digits + 1 < numerator.size() ? numerator.substr(digits + 1) : std::string_view{};
  std::int32_t d =
      (!denominator.empty() && IsAsciiDigit(denominator[0])) ? LeadingDigits(denominator, nullptr) : 0;
  if (d <= 0) return static_cast<float>(whole);
  double fraction = static_cast<double>(n) / static_cast<double>(d);
  return static_cast<float>(negative ? static_cast<double>(whole) - fraction
                                     : static_cast<double>(whole) + fraction);
}

}  // namespace

namespace {

// Eight bytes of text at once, as a little-endian word: the text's first
// byte is the word's lowest byte.
std::uint64_t LoadEight(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// How many of the first bytes of w are digits (0 to 8). A byte is a digit
// when its high nibble is 3 both as it is and with 6 added. A carry out of
// a byte of 0xFA or more (not a digit) only changes the bytes after it.
int DigitRun(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
  std::uint64_t nibbles = (w & kHigh) | (((w + 0x0606060606060606ull) & kHigh) >> 4);
  std::uint64_t other = nibbles ^ 0x3333333333333333ull;  // 0 in each digit byte
  return other ? std::countr_zero(other) / 8 : 8;
}

// The value of the first count (1 to 8) bytes of w, all digits. Subtracting
// "0" from every byte borrows only upwards, from the bytes after them, which
// the shift drops; it leaves the digits at the top, after leading zeros.
// Then neighbouring digits are joined into pairs, pairs into fours and fours
// into the whole.
std::uint64_t DigitsValue(std::uint64_t w, int count) {
  std::uint64_t d = (w - 0x3030303030303030ull) << (8 * (8 - count));
  d = d * 10 + (d >> 8);  // byte 2i: the pair of digits 2i and 2i + 1
  constexpr std::uint64_t kPairs = 0x000000FF000000FFull;
  return ((d & kPairs) * (100 + (1000000ull << 32)) + ((d >> 16) & kPairs) * (1 + (10000ull << 32))) >> 32;
}

constexpr std::uint64_t kPowersOfTenInt[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

bool IsExponentMark(char c) { return c == 'e' || c == 'E'; }

}  // namespace

const char* ScanPlainPrice(const char* p, const char* end, float* price) {
  if (p == end || !(IsAsciiDigit(*p) || *p == '.')) return nullptr;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time while the line goes on far enough: up to seven
    // digits before the "." and seven after it, as most prices are.
    if (end - p >= 8) {
      std::uint64_t w = LoadEight(p);
      int whole = DigitRun(w);
      const char* q = p + whole;
      if (whole < 8 && *q != '.') {
        if (whole == 0 || IsExponentMark(*q)) return nullptr;
        *price = PlainDecimalSingle({DigitsValue(w, whole), 0, static_cast<std::size_t>(whole)});
        return q;
      }
      if (whole < 8 && end - (q + 1) >= 8) {
        std::uint64_t f = LoadEight(q + 1);
        int decimals = DigitRun(f);
        const char* stop = q + 1 + decimals;
        if (decimals < 8) {
          if (whole + decimals == 0 || IsExponentMark(*stop)) return nullptr;
          std::uint64_t digits = (whole ? DigitsValue(w, whole) : 0) * kPowersOfTenInt[decimals] +
                                 (decimals ? DigitsValue(f, decimals) : 0);
          *price = PlainDecimalSingle(
              {digits, static_cast<std::size_t>(decimals), static_cast<std::size_t>(stop - p)});
          return stop;
        }
      }
    }
  }
  PlainDecimal plain;
  if (!ReadPlainDecimal(std::string_view(p, static_cast<std::size_t>(end - p)), &plain)) return nullptr;
  *price = PlainDecimalSingle(plain);
  return p + plain.used;
}

const char* ScanDigits(const char* p, const char* end, std::int32_t* value) {
  if (p == end || !IsAsciiDigit(*p)) return nullptr;
  if constexpr (std::endian::native == std::endian::little) {
    if (end - p >= 8) {
      std::uint64_t w = LoadEight(p);
      int count = DigitRun(w);
      if (count < 8) {  // at most seven digits: no clamping
        *value = static_cast<std::int32_t>(DigitsValue(w, count));
        return p + count;
      }
    }
  }
  std::size_t used = 0;
  *value = LeadingDigits(std::string_view(p, static_cast<std::size_t>(end - p)), &used);
  return p + used;
}

float ParsePrice(std::string_view text) {
  // A plain decimal that is the whole text holds no "/".
  PlainDecimal plain;
  bool is_plain =
      !text.empty() && (IsAsciiDigit(text[0]) || text[0] == '.') && ReadPlainDecimal(text, &plain);
  if (is_plain && plain.used == text.size()) return PlainDecimalSingle(plain);
  return ParseOtherPrice(text, is_plain ? &plain : nullptr);
}

}  // namespace qrfx
