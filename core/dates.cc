#include "core/dates.h"

#include <charconv>
#include <limits>

#include "core/value_parsers.h"

namespace qrfx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends value with at least two digits (leading zero below 10).
void AppendTwoDigits(DateText& out, long value) {
  char buf[24];
  char* p = buf;
  if (value >= 0 && value < 10) *p++ = '0';
  p = std::to_chars(p, buf + sizeof buf, value).ptr;
  out.append(std::string_view(buf, static_cast<std::size_t>(p - buf)));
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

}  // namespace

void ConvertCompactDate(DateText& text) {
  if (text.empty()) return;
  std::string_view trimmed = TrimAndUnquote(text.view());
  DateText work(trimmed);
  if (work.view().find('/') != std::string_view::npos) {
    text = work;
    return;
  }
  std::string_view s = work.view();
  DateText out;
  if (s.size() == 8) {
    out.append(s.substr(4, 2));
    out.push_back('/');
    out.append(s.substr(6, 2));
    out.push_back('/');
    out.append(s.substr(0, 4));
  } else if (s.size() == 6) {
    out.append(s.substr(2, 2));
    out.push_back('/');
    out.append(s.substr(4, 2));
    out.push_back('/');
    out.append(s.substr(0, 2));
  }
  text = out;
}

void NormalizeDate(DateText& date, std::string_view reference, const Clock& clock) {
  ConvertCompactDate(date);
  DateText ref(reference);
  ConvertCompactDate(ref);

  long ref_month, ref_day, ref_year;
  if (ref.size() >= 8) {
    ref_month = PartAt(ref, 0);
    ref_day = PartAt(ref, 3);
    ref_year = PartAt(ref, 6);
  } else {
    CivilDate today = clock.Today();
    ref_month = today.month;
    ref_day = today.day;
    ref_year = today.year % 100;
  }

  long parts[3] = {-1, -1, -1};
  std::string_view s = date.view();
  int group = 0;
  for (std::size_t i = 0; i < s.size() && group < 3; ++i) {
    if (IsDigit(s[i]) && (i == 0 || !IsDigit(s[i - 1]))) {
      long value = 0;
      for (std::size_t j = i; j < s.size() && IsDigit(s[j]); ++j) {
        if (value < 100000000) value = value * 10 + (s[j] - '0');
      }
      parts[group++] = value;
    }
  }
  long month = parts[0], day = parts[1], year = parts[2];
  if (month <= 0) month = ref_month;
  if (day <= 0) day = ref_day;
  if (year < 0) year = ref_year;
  if (year >= 100) year %= 100;
  if (year == ref_year && month > ref_month) year = (year == 0) ? 99 : year - 1;

  date.clear();
  AppendTwoDigits(date, month);
  date.push_back('/');
  AppendTwoDigits(date, day);
  date.push_back('/');
  AppendTwoDigits(date, year);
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
  int month_a = PartAt(a, 0), day_a = PartAt(a, 3), year_a = PartAt(a, 6);
  int month_b = PartAt(b, 0), day_b = PartAt(b, 3), year_b = PartAt(b, 6);
  if (month_a != month_b || year_a != year_b) return 1;
  if (static_cast<long>(day_a) - day_b >= 7) return 1;
  long full_year = year_a <= 50 ? 2000L + year_a : 1900L + year_a;
  return DayOfWeek(full_year, month_a, day_a) == 5 ? 1 : 0;
}

}  // namespace qrfx
