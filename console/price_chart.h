#pragma once
// A security's prices as a chart of terminal cells, apart from the terminal:
// bars grouped by day, week or month, one column each (two when zoomed in),
// trading days side by side; candlesticks or OHLC bars, a line where only
// closes are stored, a volume pane, a price axis and a date axis; a cursor
// on one bar and the window of bars shown around it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrfx {

/// One stored price; date as yyyymmdd.
struct ChartPrice {
  std::int32_t date = 0;
  float open = 0.0f;
  float high = 0.0f;
  float low = 0.0f;
  float close = 0.0f;
  float volume = 0.0f;

  bool operator==(const ChartPrice&) const = default;
};

enum class ChartGroup { kDay, kWeek, kMonth };

/// The prices of a day, a week or a month.
struct ChartBar {
  std::int32_t first_date = 0;
  std::int32_t last_date = 0;
  float open = 0.0f;
  float high = 0.0f;
  float low = 0.0f;
  float close = 0.0f;
  double volume = 0.0;
};

/// Groups prices (in date order) into bars of the group's periods; weeks
/// begin on Monday.
std::vector<ChartBar> GroupPrices(const std::vector<ChartPrice>& prices, ChartGroup group);

/// What a cell is, for its colour.
enum class ChartInk : std::uint8_t { kBlank, kRise, kFall, kLine, kAxis, kCursor };

struct ChartCell {
  const char* glyph = " ";  ///< One character, UTF-8.
  ChartInk ink = ChartInk::kBlank;
};

/// The cells of a laid-out chart, row by row from the top.
struct ChartGrid {
  int columns = 0;
  int rows = 0;
  std::vector<ChartCell> cells;

  const ChartCell& At(int row, int column) const {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(column)];
  }
  /// The glyphs of a row as one UTF-8 text.
  std::string RowText(int row) const;
};

class PriceChart {
 public:
  /// closes_only: the records hold no open, high and low; a line of closes is drawn.
  PriceChart(std::vector<ChartPrice> prices, bool closes_only);

  /// Lays the chart out in a box of cells (the price axis on the right, the
  /// date axis on the last row, the volume pane above it); unicode chooses
  /// half blocks and box lines over ASCII. Until the user zooms, the bars are
  /// grouped by the finest period that shows the whole history in the box.
  ChartGrid LayOut(int columns, int rows, bool unicode);

  /// Left and Right: the cursor by bars.
  void Move(int bars);
  void ToFirst();
  void ToLast();
  /// +: finer bars (months, weeks, days, days two columns wide); -: coarser.
  void ZoomIn();
  void ZoomOut();
  /// Candlesticks or OHLC bars.
  void ToggleBars() { ohlc_ = !ohlc_; }
  bool ohlc() const { return ohlc_; }
  bool closes_only() const { return closes_only_; }

  ChartGroup group() const;
  const std::vector<ChartBar>& bars() const { return bars_; }
  int cursor() const { return cursor_; }
  /// The first bar laid out by the last LayOut.
  int first_shown() const { return first_; }
  /// The values of the bar under the cursor, for the status line; empty
  /// when there are no prices.
  std::string CursorText() const;

 private:
  void SetZoom(int zoom);

  std::vector<ChartPrice> prices_;
  std::vector<ChartBar> bars_;
  std::size_t bar_counts_[3] = {};  // bars of months, weeks and days
  bool closes_only_;
  bool ohlc_ = false;
  bool zoomed_ = false;  // the user chose the grouping
  int zoom_ = 2;         // 0 months, 1 weeks, 2 days, 3 days two columns wide
  int cursor_ = 0;
  int first_ = 0;
};

}  // namespace qrfx
