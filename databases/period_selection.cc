#include "databases/period_selection.h"

#include <charconv>

#include "core/reader_context.h"
#include "core/value_parsers.h"

namespace qrfx {

PeriodSelection::PeriodSelection(ReaderOutput& output, const RunParameters& params)
    : output_(output), frequency_(ToUpperAscii(params.Frequency)), one_a_day_(params.form.one_price_a_day) {
  held_.Date = "00/00/00";
}

Status PeriodSelection::Offer(PriceRecord& current) {
  if (!one_a_day_) return OfferDay(current);
  Status result;
  if (day_open_ && (day_.Date.view() != current.Date.view() || day_.Year != current.Year))
    result = OfferDay(day_);
  day_ = current;
  day_open_ = true;
  return result;
}

Status PeriodSelection::OfferDay(PriceRecord& current) {
  // The last bar of a day stands for the day.
  if (one_a_day_ && current.Period == 'I') current.Period = 'D';
  if (frequency_ != 'M' && frequency_ != 'W') {
    // Daily: every price is written, and nothing need be held for later.
    output_flag_ = true;
    return output_.Emit(current);
  }
  last_offered_ = current;
  offered_ = true;
  output_flag_ = false;
  bool write_held = false;
  bool write_current = false;
  if (frequency_ == 'M') {
    write_held = MonthChanged(current.Date.view(), held_.Date.view()) != 0;
  } else if (frequency_ == 'W') {
    // The weekday of a date depends on its century, which the record knows.
    write_current = WeekEnded(current.Date.view(), held_.Date.view(), FullYear(current)) != 0;
  } else {
    write_current = true;
  }
  if (!write_held && !write_current) return {};
  output_flag_ = true;
  Status result = output_.Emit(write_held ? held_ : current);
  held_ = current;
  return result;
}

Status PeriodSelection::Finish() {
  if (day_open_) {
    day_open_ = false;
    if (Status result = OfferDay(day_); !result.ok()) return result;
  }
  // In monthly mode the held price is never yet written: it is the first price
  // of the last month seen, also when that month began with the last record.
  if (frequency_ == 'M') return output_.Emit(held_);
  if (frequency_ == 'W' && offered_ && !output_flag_) return output_.Emit(last_offered_);
  return {};
}

long FourDigitYear(std::string_view written) {
  std::string_view s = TrimAndUnquote(written);
  auto all_digits = [](std::string_view t) {
    for (char c : t)
      if (!IsAsciiDigit(c)) return false;
    return true;
  };
  if (s.find('/') == std::string_view::npos) {
    // yyyymmdd; other texts without "/" carry no year of their own.
    return s.size() == 8 && all_digits(s) ? ParseInteger(s.substr(0, 4)) : -1;
  }
  int group = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsAsciiDigit(s[i]) || (i > 0 && IsAsciiDigit(s[i - 1]))) continue;
    std::size_t end = i;
    while (end < s.size() && IsAsciiDigit(s[end])) ++end;
    if (++group == 3) return end - i == 4 ? ParseInteger(s.substr(i, 4)) : -1;
  }
  return -1;
}

long DatabaseDateBound(std::string_view date_text, std::string_view written) {
  auto part = [&](std::size_t pos) -> long {
    return pos < date_text.size() ? ParseInteger(date_text.substr(pos)) : 0;
  };
  long month = part(0), day = part(3), year = part(6);
  long full_year = year <= 50 ? 2000 + year : (year < 100 ? 1900 + year : year);
  if (long written_year = FourDigitYear(written); written_year >= 0 && year < 100) {
    // The written century, with the year the normalization settled on (it
    // may have moved back a year, across the turn of a century).
    full_year = written_year - written_year % 100 + year;
    if (year > written_year % 100) full_year -= 100;
  }
  return (full_year - 1900) * 10000 + month * 100 + day;
}

void FormatDatabaseDate(float date, DateText& out) {
  // Each step truncates toward zero, with single-precision factors.
  long yy = static_cast<long>(date * 0.0001f);
  long mm = static_cast<long>((date - static_cast<float>(yy * 10000)) * 0.01f);
  long dd = static_cast<long>(date - static_cast<float>(yy * 10000) - static_cast<float>(mm * 100));
  long year = yy % 100;
  if (mm >= 0 && mm < 100 && dd >= 0 && dd < 100 && year >= 0) {
    // The usual case, written without a conversion call.
    const char text[8] = {static_cast<char>('0' + mm / 10),   static_cast<char>('0' + mm % 10),  '/',
                          static_cast<char>('0' + dd / 10),   static_cast<char>('0' + dd % 10),  '/',
                          static_cast<char>('0' + year / 10), static_cast<char>('0' + year % 10)};
    out.assign(std::string_view(text, sizeof text));
    return;
  }
  out.clear();
  for (long v : {mm, dd, year}) {
    if (!out.empty()) out.push_back('/');
    char buf[24];
    char* p = buf;
    if (v >= 0 && v < 10) *p++ = '0';
    p = std::to_chars(p, buf + sizeof buf, v).ptr;
    out.append(std::string_view(buf, static_cast<std::size_t>(p - buf)));
  }
}

void SetDatabaseDate(float date, PriceRecord& price) {
  FormatDatabaseDate(date, price.Date);
  // The year as FormatDatabaseDate reads it, with its century.
  const long year = 1900 + static_cast<long>(date * 0.0001f);
  price.Year = static_cast<std::int16_t>(year >= 1000 && year <= 9999 ? year : 0);
}

}  // namespace qrfx
