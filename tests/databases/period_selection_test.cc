#include "databases/period_selection.h"

#include <gtest/gtest.h>

#include "databases/database_context.h"
#include "test_support.h"

namespace qrfx {
namespace {

TEST(DatabaseDates, FormatMatchesIntegerArithmeticForCalendarDates) {
  for (int year = 1900; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        long stored = (year - 1900) * 10000L + month * 100 + day;
        DateText text;
        FormatDatabaseDate(static_cast<float>(stored), text);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%02d/%02d/%02d", month, day, year % 100);
        ASSERT_EQ(text.view(), expected) << stored;
      }
    }
  }
}

TEST(DatabaseDates, WindowBounds) {
  EXPECT_EQ(DatabaseDateBound("03/15/96"), 960315);
  EXPECT_EQ(DatabaseDateBound("12/21/26"), 1261221);
  EXPECT_EQ(DatabaseDateBound("01/01/50"), 1500101);
  EXPECT_EQ(DatabaseDateBound("01/01/51"), 510101);
  EXPECT_EQ(DatabaseDateBound("01/01/00"), 1000101);
}

TEST(DatabaseDates, FourDigitYearsKeepTheirCentury) {
  struct Case {
    const char* normalized;  // as the run leaves BegDate or EndDate
    const char* written;     // as the parameter file gave it
    long bound;
  } cases[] = {
      {"01/01/00", "01/01/1900", 101},
      {"01/01/00", "1/1/1900", 101},
      {"12/31/99", "12/31/2099", 1991231},
      {"12/31/99", "20991231", 1991231},
      {"06/30/50", "6/30/1950", 500630},
      {"01/01/51", "01/01/2051", 1510101},
      // The normalization moved a date of the months ahead back a year, across the century.
      {"12/31/99", "12/31/2000", 991231},
      // Two-digit years and texts without a year of four digits keep the 20yy rule.
      {"01/01/26", "01/01/26", 1260101},
      {"01/01/26", "260101", 1260101},
      {"01/01/26", "01/01/026", 1260101},
      {"01/01/26", "", 1260101},
      {"01/01/26", "'01/01/2026'", 1260101},
      {"01/01/26", "01/01/1926", 260101},
  };
  for (const Case& c : cases) EXPECT_EQ(DatabaseDateBound(c.normalized, c.written), c.bound) << c.written;
  EXPECT_EQ(FourDigitYear("5/5/1000000001"), -1);
  EXPECT_EQ(FourDigitYear("19961231"), 1996);
  EXPECT_EQ(FourDigitYear("12/1996"), -1);
}

// Offers one security's dates and returns the dates written.
std::string Select(char frequency, std::initializer_list<const char*> dates) {
  test::TestConversion t;
  t.conv.params.OutputFmt = {kDateColumn};
  t.conv.params.Frequency = frequency;
  ConversionDatabaseContext reading(t.conv);
  PeriodSelection selection(reading.context().output, t.conv.params);
  for (const char* d : dates) {
    PriceRecord price;
    price.Symbol = "X";
    price.Date = d;
    price.Close = 1.0;
    EXPECT_TRUE(selection.Offer(price).ok());
  }
  EXPECT_TRUE(selection.Finish().ok());
  return t.console.text();
}

TEST(PeriodSelection, Frequencies) {
  // Monthly: the first price of each month, the last month's at the end.
  EXPECT_EQ(Select('M', {"01/02/96", "01/03/96", "02/01/96", "02/02/96", "03/01/96", "03/29/96"}),
            "\"01/02/96\"\n\"02/01/96\"\n\"03/01/96\"\n");
  EXPECT_EQ(Select('m', {"01/02/96"}), "\"01/02/96\"\n");
  // A month whose first price is the last record is not lost.
  EXPECT_EQ(Select('M', {"01/30/96", "01/31/96", "02/01/96"}), "\"01/30/96\"\n\"02/01/96\"\n");
  // Weekly: Fridays, 7 days on, or a new month; 03/13 (Wednesday) is the last price read.
  EXPECT_EQ(Select('W', {"03/04/96", "03/05/96", "03/08/96", "03/11/96", "03/13/96"}),
            "\"03/04/96\"\n\"03/08/96\"\n\"03/13/96\"\n");
  // Weekly ending on a written price writes it once.
  EXPECT_EQ(Select('W', {"03/07/96", "03/08/96"}), "\"03/07/96\"\n\"03/08/96\"\n");
  // Daily: everything, in order.
  EXPECT_EQ(Select('D', {"03/13/96", "03/12/96"}), "\"03/13/96\"\n\"03/12/96\"\n");
  EXPECT_EQ(Select('\0', {"03/13/96"}), "\"03/13/96\"\n");
  EXPECT_EQ(Select('M', {}), "");
  EXPECT_EQ(Select('W', {}), "");
}

struct Bar {
  const char* date;
  double close;
};

// Offers one security's intraday bars to a form that keeps one price a
// day; the dates, closes and periods written.
std::string SelectDays(char frequency, std::initializer_list<Bar> bars) {
  test::TestConversion t;
  t.conv.params.form.one_price_a_day = true;
  t.conv.params.Frequency = frequency;
  t.conv.params.OutputFmt = {kDateColumn, kCloseColumn, kPeriodColumn};
  ConversionDatabaseContext reading(t.conv);
  PeriodSelection selection(reading.context().output, t.conv.params);
  std::int32_t time = 90000;
  for (const Bar& bar : bars) {
    PriceRecord price;
    price.Symbol = "X";
    price.Date = bar.date;
    price.Close = bar.close;
    price.Time = time++;
    price.Period = 'I';
    EXPECT_TRUE(selection.Offer(price).ok());
  }
  EXPECT_TRUE(selection.Finish().ok());
  return t.console.text();
}

TEST(PeriodSelection, OnePriceADayIsTheDaysLastBar) {
  struct Case {
    char frequency;
    std::initializer_list<Bar> bars;
    const char* written;
  } cases[] = {
      {'D',
       {{"03/04/96", 1}, {"03/04/96", 2}, {"03/05/96", 3}, {"03/05/96", 4}, {"03/05/96", 5}},
       "\"03/04/96\",2.0000,\"D\"\n\"03/05/96\",5.0000,\"D\"\n"},
      {'D', {{"03/04/96", 1}}, "\"03/04/96\",1.0000,\"D\"\n"},
      {'D', {}, ""},
      // The frequency then selects among the days: the first day of each month.
      {'M',
       {{"02/28/96", 1}, {"02/28/96", 2}, {"03/01/96", 3}, {"03/01/96", 4}, {"03/04/96", 5}},
       "\"02/28/96\",2.0000,\"M\"\n\"03/01/96\",4.0000,\"M\"\n"},
      // Friday's last bar ends the week; the week in progress ends with its last day.
      {'W',
       {{"03/08/96", 1}, {"03/08/96", 2}, {"03/11/96", 3}, {"03/11/96", 4}},
       "\"03/08/96\",2.0000,\"W\"\n\"03/11/96\",4.0000,\"W\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectDays(c.frequency, c.bars), c.written) << c.frequency;
}

}  // namespace
}  // namespace qrfx
