#include "console/price_chart.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qrfx {
namespace {

ChartPrice Price(std::int32_t date, float open, float high, float low, float close, float volume = 100) {
  return {date, open, high, low, close, volume};
}

// Trading days from 2003-01-02 on, Monday to Friday, a rising close.
std::vector<ChartPrice> TradingDays(int count) {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<ChartPrice> prices;
  int year = 2003, month = 1, day = 2, weekday = 4;  // a Thursday
  while (static_cast<int>(prices.size()) < count) {
    if (weekday < 6) {
      const float c = 10.0f + static_cast<float>(prices.size());
      prices.push_back(Price(year * 10000 + month * 100 + day, c - 0.5f, c + 1, c - 1, c));
    }
    weekday = weekday % 7 + 1;
    if (++day > kMonthDays[month - 1]) {
      day = 1;
      if (++month > 12) month = 1, ++year;
    }
  }
  return prices;
}

// The columns of a grid in which some cell has the glyph.
std::set<int> ColumnsWith(const ChartGrid& grid, const std::string& glyph) {
  std::set<int> columns;
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c)
      if (glyph == grid.At(r, c).glyph) columns.insert(c);
  return columns;
}

TEST(GroupPrices, WeeksBeginOnMondayAndMonthsOnTheFirst) {
  const std::vector<ChartPrice> prices = {
      Price(20021231, 5, 6, 4, 5.5f, 10),  // Tuesday
      Price(20030102, 5.5f, 8, 5, 7, 20),  // Thursday of the same week, a new year
      Price(20030106, 7, 7.5f, 2, 3, 30),  // Monday
      Price(20030110, 3, 4, 3, 4, 40),     // Friday
      Price(20030203, 4, 9, 4, 9, 50),     // Monday, a new month
  };
  struct Case {
    ChartGroup group;
    std::vector<ChartBar> bars;
  };
  const Case cases[] = {
      {ChartGroup::kWeek,
       {{20021231, 20030102, 5, 8, 4, 7, 30},
        {20030106, 20030110, 7, 7.5f, 2, 4, 70},
        {20030203, 20030203, 4, 9, 4, 9, 50}}},
      {ChartGroup::kMonth,
       {{20021231, 20021231, 5, 6, 4, 5.5f, 10},
        {20030102, 20030110, 5.5f, 8, 2, 4, 90},
        {20030203, 20030203, 4, 9, 4, 9, 50}}},
  };
  for (const Case& c : cases) {
    std::vector<ChartBar> bars = GroupPrices(prices, c.group);
    ASSERT_EQ(bars.size(), c.bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.group)) + " bar " + std::to_string(i));
      EXPECT_EQ(bars[i].first_date, c.bars[i].first_date);
      EXPECT_EQ(bars[i].last_date, c.bars[i].last_date);
      EXPECT_EQ(bars[i].open, c.bars[i].open);
      EXPECT_EQ(bars[i].high, c.bars[i].high);
      EXPECT_EQ(bars[i].low, c.bars[i].low);
      EXPECT_EQ(bars[i].close, c.bars[i].close);
      EXPECT_EQ(bars[i].volume, c.bars[i].volume);
    }
  }
  // Before 1970 too (the week key of negative day counts).
  EXPECT_EQ(GroupPrices({Price(19691229, 1, 1, 1, 1), Price(19700102, 1, 1, 1, 1)}, ChartGroup::kWeek).size(),
            1u);
  EXPECT_EQ(GroupPrices({Price(19691228, 1, 1, 1, 1), Price(19691229, 1, 1, 1, 1)}, ChartGroup::kWeek).size(),
            2u);
}

TEST(PriceChart, TradingDaysStandSideBySideWithoutGapsForWeekends) {
  // Friday and the Monday after: neighbouring columns.
  PriceChart chart({Price(20030103, 1, 2, 0.5f, 1.5f), Price(20030106, 1.5f, 3, 1, 2.5f)}, false);
  ChartGrid grid = chart.LayOut(30, 14, true);
  EXPECT_EQ(chart.group(), ChartGroup::kDay);
  std::set<int> drawn;
  for (int r = 0; r < grid.rows - 1; ++r)
    for (int c = 0; c < 20; ++c)
      if (grid.At(r, c).ink == ChartInk::kRise) drawn.insert(c);
  EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

TEST(PriceChart, GroupsIntoWeeksOrMonthsWhenTheHistoryIsWiderThanTheBox) {
  struct Case {
    int days;
    int columns;
    ChartGroup group;
  };
  // Ten columns go to the price axis.
  const Case cases[] = {
      {40, 60, ChartGroup::kDay},    {40, 50, ChartGroup::kDay},    {40, 49, ChartGroup::kWeek},
      {400, 100, ChartGroup::kWeek}, {400, 40, ChartGroup::kMonth}, {4000, 40, ChartGroup::kMonth},
  };
  for (const Case& c : cases) {
    PriceChart chart(TradingDays(c.days), false);
    chart.LayOut(c.columns, 20, true);
    EXPECT_EQ(chart.group(), c.group) << c.days << " days in " << c.columns << " columns";
    if (c.days == 4000) {
      // Months do not fit either: the newest are shown, the cursor on the last.
      EXPECT_EQ(chart.cursor(), static_cast<int>(chart.bars().size()) - 1);
      EXPECT_EQ(chart.first_shown(), static_cast<int>(chart.bars().size()) - 30);
    }
  }
}

TEST(PriceChart, CursorScrollsTheBarsShownAndZoomKeepsItsDate) {
  PriceChart chart(TradingDays(200), false);
  chart.LayOut(60, 20, true);  // 50 columns of bars: 41 weeks
  ASSERT_EQ(chart.group(), ChartGroup::kWeek);
  chart.ZoomIn();  // days: the cursor stays on the newest price
  ChartGrid grid = chart.LayOut(60, 20, true);
  EXPECT_EQ(chart.group(), ChartGroup::kDay);
  EXPECT_EQ(chart.cursor(), 199);
  EXPECT_EQ(chart.first_shown(), 150);
  chart.ToFirst();
  chart.LayOut(60, 20, true);
  EXPECT_EQ(chart.first_shown(), 0);
  chart.Move(-5);
  EXPECT_EQ(chart.cursor(), 0);
  chart.Move(60);
  chart.LayOut(60, 20, true);
  EXPECT_EQ(chart.first_shown(), 11);  // the cursor at the right edge
  const std::int32_t date = chart.bars()[60].first_date;
  chart.ZoomOut();  // weeks: the cursor on the week that holds its day
  const ChartBar& week = chart.bars()[static_cast<std::size_t>(chart.cursor())];
  EXPECT_LE(week.first_date, date);
  EXPECT_GE(week.last_date, date);
  chart.ZoomIn();
  chart.ZoomIn();  // days two columns wide: 25 bars
  chart.ToLast();
  chart.LayOut(60, 20, true);
  EXPECT_EQ(chart.first_shown(), 175);
  chart.ZoomIn();  // no finer level
  EXPECT_EQ(chart.group(), ChartGroup::kDay);
  (void)grid;
}

TEST(PriceChart, CandlesOhlcBarsAndClosesUseTheirGlyphs) {
  // A rising day, then a falling one.
  const std::vector<ChartPrice> prices = {Price(20030106, 2, 7, 1, 6), Price(20030107, 6, 9.5f, 1.5f, 3)};
  struct Case {
    bool unicode;
    bool ohlc;
    std::set<std::string> glyphs;  // what the two bars are drawn with
  };
  const Case cases[] = {
      {true, false, {"█", "▀", "▄", "│", "╵", "╷"}},
      {false, false, {"|", "+", "-"}},
      {true, true, {"│", "┤", "├", "┼"}},
      {false, true, {"|", "+"}},
  };
  for (const Case& c : cases) {
    PriceChart chart(prices, false);
    if (c.ohlc) chart.ToggleBars();
    ChartGrid grid = chart.LayOut(30, 16, c.unicode);
    const int price_rows = 16 - 1 - 3;
    std::set<std::string> used[2];
    for (int r = 0; r < price_rows; ++r) {
      for (int x = 0; x < 2; ++x) {
        const ChartCell& cell = grid.At(r, x);
        if (cell.ink == ChartInk::kRise || cell.ink == ChartInk::kFall) used[x].insert(cell.glyph);
        if (cell.ink != ChartInk::kBlank && cell.ink != ChartInk::kCursor) {
          EXPECT_EQ(cell.ink, x == 0 ? ChartInk::kRise : ChartInk::kFall) << r << "," << x;
        }
      }
    }
    for (int x = 0; x < 2; ++x) {
      EXPECT_FALSE(used[x].empty());
      for (const std::string& g : used[x]) EXPECT_TRUE(c.glyphs.count(g)) << "unexpected " << g;
    }
    // The falling day's high is the top of the range, the rising day's low its bottom.
    EXPECT_EQ(grid.At(0, 1).ink, ChartInk::kFall);
    EXPECT_EQ(grid.At(0, 0).ink, ChartInk::kBlank);
    EXPECT_EQ(grid.At(price_rows - 1, 0).ink, ChartInk::kRise);
  }
  // Bodies: in the rising candle the rows between close and open are solid.
  PriceChart candles(prices, false);
  ChartGrid grid = candles.LayOut(30, 16, true);
  EXPECT_GE(ColumnsWith(grid, "█").count(0), 1u);
  EXPECT_TRUE(ColumnsWith(grid, "+").empty());
}

TEST(PriceChart, OnlyClosesMakeALine) {
  PriceChart chart({Price(20030106, 0, 0, 0, 1), Price(20030107, 0, 0, 0, 5), Price(20030108, 0, 0, 0, 2)},
                   true);
  for (bool unicode : {true, false}) {
    ChartGrid grid = chart.LayOut(30, 16, unicode);
    for (int r = 0; r < 12; ++r) {
      for (int x = 0; x < 3; ++x) {
        const ChartInk ink = grid.At(r, x).ink;
        EXPECT_TRUE(ink == ChartInk::kBlank || ink == ChartInk::kLine || ink == ChartInk::kCursor);
        EXPECT_STRNE(grid.At(r, x).glyph, "█");  // no candle bodies
      }
    }
    // The lowest close on the bottom row, the highest on the top one.
    EXPECT_EQ(grid.At(11, 0).ink, ChartInk::kLine);
    EXPECT_EQ(grid.At(0, 1).ink, ChartInk::kLine);
  }
  EXPECT_EQ(chart.CursorText(), "2003-01-08  C 2  V 100");
}

TEST(PriceChart, VolumePaneAxesAndCursorText) {
  std::vector<ChartPrice> prices = TradingDays(45);
  prices[20].volume = 400;  // the highest: a full pane
  PriceChart chart(prices, false);
  ChartGrid grid = chart.LayOut(60, 20, true);
  // 20 rows: 4 of volume above the date axis.
  for (int r = 15; r < 19; ++r) {
    EXPECT_STREQ(grid.At(r, 20).glyph, "█") << r;
  }
  EXPECT_STREQ(grid.At(18, 19).glyph, "█");  // a quarter of the highest
  EXPECT_EQ(grid.At(17, 19).ink, ChartInk::kBlank);
  // Price axis: the top, the bottom of the range; the volume's top.
  EXPECT_NE(grid.RowText(0).find("55.0"), std::string::npos) << grid.RowText(0);
  EXPECT_NE(grid.RowText(14).find("9.0"), std::string::npos) << grid.RowText(14);
  EXPECT_NE(grid.RowText(15).find("400"), std::string::npos) << grid.RowText(15);
  // Date axis: where a month begins (2003-02-03 is the 23rd trading day).
  const std::string dates = grid.RowText(19);
  EXPECT_EQ(dates.find("2003-01"), 0u) << dates;
  EXPECT_EQ(dates.find("2003-02"), 22u) << dates;
  EXPECT_EQ(dates.find("2003-03"), 42u) << dates;
  EXPECT_EQ(chart.CursorText(), "2003-03-05  O 53.5  H 55  L 53  C 54  V 100");
  chart.ZoomOut();
  EXPECT_EQ(chart.CursorText(), "2003-03-03..2003-03-05  O 51.5  H 55  L 51  C 54  V 300");
}

TEST(PriceChart, TooSmallABoxOrNoPricesDrawNothing) {
  for (auto [columns, rows] : {std::pair{12, 20}, std::pair{60, 2}}) {
    PriceChart chart(TradingDays(10), false);
    ChartGrid grid = chart.LayOut(columns, rows, true);
    for (const ChartCell& cell : grid.cells) EXPECT_EQ(cell.ink, ChartInk::kBlank);
  }
  PriceChart empty({}, false);
  empty.LayOut(60, 20, true);
  empty.Move(3);
  EXPECT_EQ(empty.CursorText(), "");
}

}  // namespace
}  // namespace qrfx
