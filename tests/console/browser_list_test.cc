/*
 * Tests the list model behind the browser: sorting, filtering, marks and the cursor, without
 * drawing anything. Each test builds a list from the same five rows and drives it by calls. Two
 * kinds of number occur: a row's index in the directory's order, which stays fixed, and a position
 * among the rows now shown, which sorting and filtering change.
 */
#include "console/browser_list.h"

#include <gtest/gtest.h>

namespace qrfx {
namespace {

// Row indices are MSFT 0, AAPL 1, IBM 2, XOM 3 and ZZ 4. AAPL and XOM share 1200 records to give a
// tie, and ZZ has -1 records and "-" for a date.
std::vector<BrowserRow> Rows() {
  auto row = [](std::string symbol, std::string name, long records, std::string first,
                std::string state = "") {
    BrowserRow r;
    r.symbol = std::move(symbol);
    r.name = std::move(name);
    r.records = records;
    r.first_date = std::move(first);
    r.last_date = "2011-12-27";
    r.state = std::move(state);
    return r;
  };
  return {row("MSFT", "Microsoft Corp", 900, "1986-03-13"), row("AAPL", "Apple Inc", 1200, "1980-12-12"),
          row("IBM", "Intl Business Machines", 40, "1962-01-02", "short 40/50"),
          row("XOM", "Exxon Mobil", 1200, "1970-01-02"), row("ZZ", "Crédit Agricole", -1, "-", "missing")};
}

std::vector<std::string> ShownSymbols(const BrowserList& list) {
  std::vector<std::string> symbols;
  // shown() holds indices into rows(), already in display order.
  for (int row : list.shown()) symbols.push_back(list.rows()[static_cast<std::size_t>(row)].symbol);
  return symbols;
}

using Symbols = std::vector<std::string>;

TEST(BrowserList, StartsInTheDirectorysOrderAndSortsByEachColumn) {
  BrowserList list(Rows());
  EXPECT_EQ(ShownSymbols(list), (Symbols{"MSFT", "AAPL", "IBM", "XOM", "ZZ"}));
  struct Case {
    BrowserColumn column;
    Symbols ascending;
    std::string descending_first;  // ties keep the directory's order both ways
  };
  // Descending records must start with AAPL, not XOM: merely reversing the ascending order would
  // swap the tied pair. Under kFirst, "-" sorts before digits; under kState, empty texts come
  // first.
  const Case cases[] = {
      {BrowserColumn::kSymbol, {"AAPL", "IBM", "MSFT", "XOM", "ZZ"}, "ZZ"},
      // Names without regard to case.
      {BrowserColumn::kName, {"AAPL", "ZZ", "XOM", "IBM", "MSFT"}, "MSFT"},
      // Numbers as numbers, not as texts.
      {BrowserColumn::kRecords, {"ZZ", "IBM", "MSFT", "AAPL", "XOM"}, "AAPL"},
      {BrowserColumn::kFirst, {"ZZ", "IBM", "XOM", "AAPL", "MSFT"}, "MSFT"},
      {BrowserColumn::kState, {"MSFT", "AAPL", "XOM", "ZZ", "IBM"}, "IBM"},
  };
  for (const Case& c : cases) {
    // A fresh list for each case, because a repeated SortBy on one column flips the direction.
    BrowserList sorted(Rows());
    sorted.SortBy(c.column);
    EXPECT_FALSE(sorted.descending());
    EXPECT_EQ(ShownSymbols(sorted), c.ascending) << BrowserColumnTitle(c.column);
    sorted.SortBy(c.column);  // the same column again reverses
    EXPECT_TRUE(sorted.descending());
    EXPECT_EQ(ShownSymbols(sorted).front(), c.descending_first) << BrowserColumnTitle(c.column);
  }
}

TEST(BrowserList, FilterMatchesSymbolOrNameWithoutCaseAndKeepsTheCursorsRow) {
  BrowserList list(Rows());
  list.SetCursor(3);  // XOM
  list.SetFilter("o");
  // The "o" is found in Microsoft, Exxon Mobil and Agricole.
  EXPECT_EQ(ShownSymbols(list), (Symbols{"MSFT", "XOM", "ZZ"}));
  EXPECT_EQ(list.rows()[static_cast<std::size_t>(list.Current())].symbol, "XOM");
  list.SetFilter("APP");
  EXPECT_EQ(ShownSymbols(list), (Symbols{"AAPL"}));
  list.SetFilter("nothing like it");
  EXPECT_TRUE(list.shown().empty());
  EXPECT_EQ(list.Current(), -1);
  list.ToggleMark();  // nothing under the cursor: nothing marked
  EXPECT_EQ(list.marked_count(), 0u);
  list.SetFilter("");
  EXPECT_EQ(list.shown().size(), 5u);
}

TEST(BrowserList, MarksFollowRowsThroughSortAndFilter) {
  BrowserList list(Rows());
  list.ToggleMark();  // MSFT, and the cursor moves on
  EXPECT_EQ(list.cursor(), 1);
  list.ToggleMark();  // AAPL
  EXPECT_EQ(list.marked_count(), 2u);
  list.SetCursor(0);
  list.ToggleMark();  // MSFT again: unmarked
  EXPECT_EQ(list.Marked(), (std::vector<int>{1}));

  // Sorting moves AAPL to the first position, yet its mark stays with row index 1.
  list.SortBy(BrowserColumn::kSymbol);
  list.SetFilter("x");  // XOM only
  list.MarkAllShown();
  EXPECT_EQ(list.Marked(), (std::vector<int>{1, 3}));  // the directory's order
  // AAPL is hidden by the filter, so its mark survives.
  list.MarkAllShown();                                 // all shown marked already: unmarked
  EXPECT_EQ(list.Marked(), (std::vector<int>{1}));
  list.SetFilter("");
  // Only AAPL is marked here, so the call marks the rest instead of clearing.
  list.MarkAllShown();
  EXPECT_EQ(list.marked_count(), 5u);
  list.Mark(2);  // marked already: counted once
  EXPECT_EQ(list.marked_count(), 5u);
}

TEST(BrowserList, CursorStaysWithinTheShownRows) {
  BrowserList list(Rows());
  list.MoveCursor(-3);
  EXPECT_EQ(list.cursor(), 0);
  list.MoveCursor(100);
  EXPECT_EQ(list.cursor(), 4);
  // AAPL, IBM (Machines) and ZZ remain, so the cursor's position drops from 4 to 2 while its row
  // stays the same.
  list.SetFilter("a");  // ZZ (Agricole) stays, at the end
  EXPECT_EQ(list.rows()[static_cast<std::size_t>(list.Current())].symbol, "ZZ");
  BrowserList empty({});
  EXPECT_EQ(empty.Current(), -1);
  empty.MoveCursor(1);
  // With no rows the cursor still reads 0, so only Current() tells that there is no row.
  EXPECT_EQ(empty.cursor(), 0);
}

}  // namespace
}  // namespace qrfx
