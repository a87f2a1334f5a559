#include "core/dates.h"

#include <gtest/gtest.h>

namespace qrfx {
namespace {

std::string Normalize(const std::string& date, const std::string& reference,
                      CivilDate today = {1996, 3, 15}) {
  FixedClock clock(today);
  DateText d(date);
  NormalizeDate(d, reference, clock);
  return std::string(d.view());
}

TEST(Dates, NormalizeAgainstReference) {
  struct Case {
    const char* date;
    const char* reference;
    const char* out;
  } cases[] = {
      {"3/26/96", "03/15/96", "03/26/96"},  {"4/1/96", "03/15/96", "04/01/95"},
      {"12/29", "03/15/96", "12/29/95"},    {"3/10", "03/15/96", "03/10/96"},
      {"3/29", "03/15/96", "03/29/96"},     {"960105", "03/15/96", "01/05/96"},
      {"19960105", "03/15/96", "01/05/96"}, {"\"930413\"", "03/15/96", "04/13/93"},
      {"3:53", "03/15/96", "03/15/96"},     {"", "03/15/96", "03/15/96"},
      {"N/A", "03/15/96", "03/15/96"},      {"00/00/00", "03/15/96", "03/15/00"},
      {"2/30/96", "03/15/96", "02/30/96"},  {"04/13/93", "01/01/93", "04/13/92"},
      {"6/25", "07/01/96", "06/25/96"},     {"3 / 5 / 96", "03/15/96", "03/05/96"},
      {"1-2-1996", "03/15/96", "19/96/01"}, {"12/29/00", "01/05/00", "12/29/99"},
      {"13/45/96", "03/15/96", "13/45/95"}, {"03/26", "03/15/96", "03/26/96"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Normalize(c.date, c.reference), c.out) << c.date << " vs " << c.reference;
}

TEST(Dates, CommonFormsReadAsTheGeneralRulesReadThem) {
  // mm/dd/yy, yyyymmdd and yymmdd are read directly; a leading blank sends
  // the same text through the general rules, which must agree.
  auto two = [](int v) {
    char b[3] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10), 0};
    return std::string(b);
  };
  const char* references[] = {"03/15/96", "12/31/99", "01/01/00", "00/00/00", "", "960315", "07/04/26"};
  for (const char* reference : references) {
    for (int month = 0; month < 100; month += (month < 14 ? 1 : 17)) {
      for (int day : {0, 1, 15, 31, 45, 99}) {
        for (int year : {0, 1, 26, 95, 96, 99}) {
          std::string forms[] = {two(month) + "/" + two(day) + "/" + two(year),
                                 "19" + two(year) + two(month) + two(day),
                                 "20" + two(year) + two(month) + two(day), two(year) + two(month) + two(day)};
          for (const std::string& form : forms) {
            ASSERT_EQ(Normalize(form, reference), Normalize(" " + form, reference))
                << form << " vs " << reference;
          }
        }
      }
    }
  }
}

TEST(Dates, NormalizeAgainstToday) {
  EXPECT_EQ(Normalize("", "", {1996, 3, 15}), "03/15/96");
  EXPECT_EQ(Normalize("12/29", "", {2000, 1, 5}), "12/29/99");
  EXPECT_EQ(Normalize("1/3", "", {2000, 1, 5}), "01/03/00");
  EXPECT_EQ(Normalize("7/4/26", "", {2026, 12, 22}), "07/04/26");
  // A reference shorter than 8 characters means today.
  EXPECT_EQ(Normalize("5/1", "3/1/96", {1996, 6, 1}), "05/01/96");
}

TEST(Dates, LongDigitGroups) {
  // A year keeps the last two digits of its group however long the group is;
  // month and day groups never overflow.
  struct Case {
    const char* date;
    const char* out;
  } cases[] = {
      {"1/1/123456789", "01/01/89"},        {"1/1/1234567890", "01/01/90"}, {"5/5/1000000001", "05/05/01"},
      {"5/5/999999999", "05/05/99"},        {"5/5/2147483647", "05/05/47"}, {"5/5/9999999999", "05/05/99"},
      {"5/5/000000001996", "05/05/95"},     {"2/2/0000000000", "02/02/00"}, {"7/7/1234567803", "07/07/03"},
      {"0001/0002/1996", "01/02/96"},       {"3/1/1234567896", "03/01/96"}, {"4/1/1000000096", "04/01/95"},
      {"123456789012/3/96", "123456789/0"},
  };
  FixedClock clock({1996, 3, 15});
  const DateReference reference = ResolveDateReference("03/15/96", clock);
  for (const Case& c : cases) {
    // The whole field text is read, as the field splitter hands it over.
    DateText out;
    NormalizeDate(c.date, out, reference);
    EXPECT_EQ(out.view(), c.out) << c.date;
  }
}

TEST(Dates, NormalizeBoundsItsText) {
  // Huge groups are cut to the 11 characters of a date field.
  std::string out = Normalize("123456789/987654321/1", "03/15/96");
  EXPECT_LE(out.size(), 11u);
}

TEST(Dates, ConvertCompactDate) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"19930319", "03/19/1993"}, {"930413", "04/13/93"},     {"3:53", ""},           {"", ""},
      {" 03/26 ", "03/26"},       {"1993-3-1", "-3/-1/1993"}, {"ABCDEF", "CD/EF/AB"}, {"12345", ""},
  };
  for (const Case& c : cases) {
    DateText t(c.in);
    ConvertCompactDate(t);
    EXPECT_EQ(t.view(), c.out) << c.in;
  }
}

TEST(Dates, MonthChanged) {
  EXPECT_EQ(MonthChanged("03/26/96", "03/01/96"), 0);
  EXPECT_EQ(MonthChanged("03/26/96", "03/26/95"), 1);
  EXPECT_EQ(MonthChanged("03/26/96", "00/00/00"), 1);
  EXPECT_EQ(MonthChanged("04/01/96", "03/01/96"), 1);
  EXPECT_EQ(MonthChanged("", ""), 0);
}

TEST(Dates, WeekEnded) {
  EXPECT_EQ(WeekEnded("03/15/96", "03/14/96"), 1);  // a Friday
  EXPECT_EQ(WeekEnded("03/13/96", "03/11/96"), 0);  // a Wednesday
  EXPECT_EQ(WeekEnded("03/18/96", "03/11/96"), 1);  // 7 days
  EXPECT_EQ(WeekEnded("04/01/96", "03/29/96"), 1);  // new month
  EXPECT_EQ(WeekEnded("12/18/26", "12/14/26"), 1);  // 2026: 20yy
  EXPECT_EQ(WeekEnded("12/17/26", "12/14/26"), 0);
  EXPECT_EQ(WeekEnded("03/13/96", "00/00/00"), 1);
  // A year past the 32-bit range reads as the largest 32-bit value, and
  // 1900 plus it still finds the weekday (found by the fuzzer).
  EXPECT_EQ(WeekEnded("03/14/99999999999", "03/13/2147483647"), 1);  // a Friday, 2347 in the cycle
  EXPECT_EQ(WeekEnded("03/15/2147483647", "03/14/2147483647"), 0);
}

TEST(Dates, DayOfWeekRollsOver) {
  EXPECT_EQ(DayOfWeek(1996, 3, 15), 5);
  EXPECT_EQ(DayOfWeek(2026, 12, 22), 2);
  EXPECT_EQ(DayOfWeek(1996, 13, 1), DayOfWeek(1997, 1, 1));
  EXPECT_GE(DayOfWeek(1996, 99, 999), 0);
}

}  // namespace
}  // namespace qrfx
