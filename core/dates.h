#pragma once
// Date texts mm/dd/yy: completing partial dates from a reference, and the
// month and week tests of the period selection.

#include <string_view>

#include "core/bounded_text.h"
#include "platform/clock.h"

namespace qrfx {

/// A date as the text mm/dd/yy; fields holding one keep at most 11 characters.
using DateText = BoundedText<11>;

/// Rewrites a digit-only date (yyyymmdd or yymmdd) with "/" separators;
/// texts without "/" of any other length become empty.
void ConvertCompactDate(DateText& text);

/// Turns any date text into mm/dd/yy, taking what is missing from the
/// reference (a date text) or, when the reference is shorter than 8
/// characters after conversion, from today.
void NormalizeDate(DateText& date, std::string_view reference, const Clock& clock);

/// The month, day and year that NormalizeDate takes from its reference text.
struct DateReference {
  long month = 0;
  long day = 0;
  long year = 0;
  bool today = false;  ///< Taken from the clock: the reference text was too short.
};
DateReference ResolveDateReference(std::string_view reference, const Clock& clock);

/// NormalizeDate with the reference already resolved, for many dates against one reference.
void NormalizeDate(DateText& date, const DateReference& reference);
/// The same for a text longer than a date field (a split field holds up to
/// 20 characters): the whole text is read, and date receives the result.
void NormalizeDate(std::string_view text, DateText& date, const DateReference& reference);

/// 1 when the two dates differ in month or year, else 0.
int MonthChanged(std::string_view a, std::string_view b);

/// 1 when the price dated a closes the week begun after the held price dated b.
int WeekEnded(std::string_view a, std::string_view b);
/// The same with the full year of a, where the weekday depends on the century.
int WeekEnded(std::string_view a, std::string_view b, long full_year_a);

/// Day of the week of a calendar date, 0 Sunday to 6 Saturday; months and days
/// outside their range roll over instead of failing.
int DayOfWeek(long year, long month, long day);

}  // namespace qrfx
