// The value parsers and the date operations on texts of the fuzzer's bytes.
// The first three bytes give today's date; the rest is split at the first
// byte 0xFF into a text and a reference text.

#include <cmath>

#include "core/dates.h"
#include "core/value_parsers.h"
#include "fuzz_support.h"

namespace {

using namespace qrfx;

bool Within(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

bool OnlyDigitsAndSlashes(std::string_view text) {
  for (char c : text)
    if (!(c == '/' || (c >= '0' && c <= '9'))) return false;
  return true;
}

void CheckParsers(std::string_view text) {
  std::string_view trimmed = TrimAndUnquote(text);
  FUZZ_CHECK(Within(trimmed, text));
  FUZZ_CHECK(TrimAndUnquote(std::string_view(text.data(), 0)).empty());

  FUZZ_CHECK(ParseInteger(text) >= 0);
  double number = ParseNumber(text);
  FUZZ_CHECK(!std::isnan(number) && number >= 0.0);
  float price = ParsePrice(text);
  FUZZ_CHECK(!std::isnan(price));
  if (text.find('/') == std::string_view::npos) FUZZ_CHECK(price == static_cast<float>(number));
}

void CheckDates(std::string_view text, std::string_view reference, const Clock& clock) {
  DateText compact(text);
  ConvertCompactDate(compact);
  FUZZ_CHECK(compact.size() <= 11);

  DateText date(text);
  NormalizeDate(date, reference, clock);
  FUZZ_CHECK(!date.empty() && date[0] >= '0' && date[0] <= '9');
  FUZZ_CHECK(OnlyDigitsAndSlashes(date.view()));
  // A normalised date is normalised already, whatever the reference.
  if (date.size() == 8) {
    FUZZ_CHECK(date[2] == '/' && date[5] == '/');
    DateText again(date.view());
    NormalizeDate(again, date.view(), clock);
    FUZZ_CHECK(again == date.view());
  }

  int changed = MonthChanged(text, reference);
  FUZZ_CHECK(changed == 0 || changed == 1);
  FUZZ_CHECK(MonthChanged(text, text) == 0);
  int ended = WeekEnded(text, reference);
  FUZZ_CHECK(ended == 0 || ended == 1);
  ended = WeekEnded(date.view(), date.view());
  FUZZ_CHECK(ended == 0 || ended == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qrfx::fuzz;
  ByteReader in(data, size);
  CivilDate today;
  today.year = 1990 + in.Take() % 41;
  today.month = 1 + in.Take() % 12;
  today.day = 1 + in.Take() % 31;
  FixedClock clock(today);

  std::string_view rest = in.Rest();
  std::size_t cut = rest.find('\xff');
  std::string_view text = rest.substr(0, cut);
  std::string_view reference = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);

  CheckParsers(text);
  CheckParsers(reference);
  CheckDates(text, reference, clock);

  // The weekday repeats every seven days, also for values outside the calendar.
  if (text.size() >= 12) {
    ByteReader numbers(reinterpret_cast<const std::uint8_t*>(text.data()), 12);
    int year = static_cast<std::int16_t>(numbers.TakeInt16());
    int month = static_cast<std::int16_t>(numbers.TakeInt16());
    int day = static_cast<std::int16_t>(numbers.TakeInt16());
    int weekday = DayOfWeek(year, month, day);
    FUZZ_CHECK(weekday >= 0 && weekday <= 6);
    FUZZ_CHECK(DayOfWeek(year, month, day + 7) == weekday);
  }
  return 0;
}
