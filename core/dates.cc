#include "core/dates.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "core/value_parsers.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

// Writes value with at least two digits (a leading zero below 10).
char* PutTwoDigits(char* out, long value) {
  if (value >= 0 && value < 100) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
  }
  return std::to_chars(out, out + 24, value).ptr;
}

int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// The month, day and year of the forms most downloads carry: mm/dd/yy,
// yyyymmdd and yymmdd, exactly as written, and mm/dd without its year. The general rules give these
// texts the same groups; other texts return false.
bool ReadCommonDate(std::string_view s, long parts[3]) {
  const char* p = s.data();
  auto digits = [p](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (!IsAsciiDigit(p[i])) return false;
    return true;
  };
  if (s.size() == 8 && p[2] == '/' && p[5] == '/' && digits(0, 2) && digits(3, 5) && digits(6, 8)) {
    parts[0] = TwoDigits(p);
    parts[1] = TwoDigits(p + 3);
    parts[2] = TwoDigits(p + 6);
    return true;
  }
  if (s.size() == 8 && digits(0, 8)) {  // yyyymmdd: the year's last two digits
    parts[0] = TwoDigits(p + 4);
    parts[1] = TwoDigits(p + 6);
    parts[2] = TwoDigits(p + 2);
    return true;
  }
  if (s.size() == 6 && digits(0, 6)) {  // yymmdd
    parts[0] = TwoDigits(p + 2);
    parts[1] = TwoDigits(p + 4);
    parts[2] = TwoDigits(p);
    return true;
  }
  if (s.size() == 5 && p[2] == '/' && digits(0, 2) && digits(3, 5)) {  // mm/dd: the year stays missing
    parts[0] = TwoDigits(p);
    parts[1] = TwoDigits(p + 3);
    return true;
  }
  return false;
}

// ParseInteger of text at pos, or 0 when pos lies beyond it.
int PartAt(std::string_view text, std::size_t pos) {
  return pos < text.size() ? ParseInteger(text.substr(pos)) : 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month rolls into the year).
long DaysFromCivil(long y, long m, long d) {
  y += (m - 1) / 12;
  m = (m - 1) % 12 + 1;
  if (m <= 0) {
    m += 12;
    y -= 1;
  }
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// ConvertCompactDate of a text of any length: the trimmed text itself when
// it holds a "/", the rewritten digits in buf, or empty.
std::string_view ConvertedDate(std::string_view text, char (&buf)[10]) {
  if (text.empty()) return text;
  std::string_view s = TrimAndUnquote(text);
  if (s.find('/') != std::string_view::npos) return s;
  if (s.size() == 8) {  // yyyymmdd as mm/dd/yyyy
    const char out[10] = {s[4], s[5], '/', s[6], s[7], '/', s[0], s[1], s[2], s[3]};
    std::memcpy(buf, out, sizeof out);
    return {buf, 10};
  }
  if (s.size() == 6) {  // yymmdd as mm/dd/yy
    const char out[8] = {s[2], s[3], '/', s[4], s[5], '/', s[0], s[1]};
    std::memcpy(buf, out, sizeof out);
    return {buf, 8};
  }
  return {};
}

}  // namespace

void ConvertCompactDate(DateText& text) {
  char buf[10];
  DateText converted(ConvertedDate(text.view(), buf));
  text = converted;
}

DateReference ResolveDateReference(std::string_view reference, const Clock& clock) {
  DateText ref(reference);
  ConvertCompactDate(ref);
  if (ref.size() >= 8) return {PartAt(ref, 0), PartAt(ref, 3), PartAt(ref, 6), false};
  CivilDate today = clock.Today();
  return {today.month, today.day, today.year % 100, true};
}

void NormalizeDate(DateText& date, std::string_view reference, const Clock& clock) {
  NormalizeDate(date, ResolveDateReference(reference, clock));
}

void NormalizeDate(DateText& date, const DateReference& reference) {
  NormalizeDate(date.view(), date, reference);
}

void NormalizeDate(std::string_view text, DateText& date, const DateReference& reference) {
  long parts[3] = {-1, -1, -1};
  if (!ReadCommonDate(text, parts)) {
    char buf[10];
    std::string_view s = ConvertedDate(text, buf);
    int group = 0;
    for (std::size_t i = 0; i < s.size() && group < 3; ++i) {
      if (IsAsciiDigit(s[i]) && (i == 0 || !IsAsciiDigit(s[i - 1]))) {
        // Only its last two digits count of a year (any year of 100 or more
        // becomes its remainder by 100), so a year group of any length keeps
        // them; month and day groups stop growing once they are far beyond
        // any date.
        const bool is_year = group == 2;
        long value = 0;
        for (std::size_t j = i; j < s.size() && IsAsciiDigit(s[j]); ++j) {
          const long digit = s[j] - '0';
          if (is_year) {
            value = (value * 10 + digit) % 100;
          } else if (value < 100000000) {
            value = value * 10 + digit;
          }
        }
        parts[group++] = value;
      }
    }
  }
  long month = parts[0], day = parts[1], year = parts[2];
  if (month <= 0) month = reference.month;
  if (day <= 0) day = reference.day;
  if (year < 0) year = reference.year;
  if (year >= 100) year %= 100;
  if (year == reference.year && month > reference.month) year = (year == 0) ? 99 : year - 1;

  char out[3 * 24 + 2];
  char* p = PutTwoDigits(out, month);
  *p++ = '/';
  p = PutTwoDigits(p, day);
  *p++ = '/';
  p = PutTwoDigits(p, year);
  date.assign(std::string_view(out, static_cast<std::size_t>(p - out)));
}

int MonthChanged(std::string_view a, std::string_view b) {
  auto at = [](std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; };
  for (std::size_t i : {0u, 1u, 6u, 7u})
    if (at(a, i) != at(b, i)) return 1;
  return 0;
}

int DayOfWeek(long year, long month, long day) {
  long days = DaysFromCivil(year, month, day);
  long dow = (days + 4) % 7;  // 1970-01-01 was a Thursday
  return static_cast<int>(dow < 0 ? dow + 7 : dow);
}

int WeekEnded(std::string_view a, std::string_view b) {
  int year_a = PartAt(a, 6);
  return WeekEnded(a, b, year_a <= 50 ? 2000L + year_a : 1900L + year_a);
}

int WeekEnded(std::string_view a, std::string_view b, long full_year_a) {
  int month_a = PartAt(a, 0), day_a = PartAt(a, 3), year_a = PartAt(a, 6);
  int month_b = PartAt(b, 0), day_b = PartAt(b, 3), year_b = PartAt(b, 6);
  if (month_a != month_b || year_a != year_b) return 1;
  if (static_cast<long>(day_a) - day_b >= 7) return 1;
  return DayOfWeek(full_year_a, month_a, day_a) == 5 ? 1 : 0;
}

}  // namespace qrfx
