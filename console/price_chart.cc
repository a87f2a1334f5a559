/*
 * Groups daily prices into bars of days, weeks or months and draws them into a grid of character
 * cells. The daily prices are kept, and SetZoom builds the bars from them again whenever the
 * grouping changes. LayOut does more than draw: it may choose the zoom, and it scrolls first_ to
 * keep the cursor's bar in view. It then fills the price pane, the volume pane, both axes and last
 * the cursor line, which takes only cells still blank.
 */
#include "console/price_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qrfx {
namespace {

constexpr int kAxisWidth = 10;  // the price axis: a blank and up to nine characters
// Level 0 is months, 1 weeks, 2 days, and 3 days again with two columns to a bar.
constexpr int kZoomLevels = 4;

// Days since 1970-01-01 of a yyyymmdd date (the proleptic Gregorian calendar).
long DaysOf(std::int32_t date) {
  long y = date / 10000;
  const long m = date / 100 % 100;
  const long d = date % 100;
  // The year is taken to begin in March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years too, so that yoe stays within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Days since 1 March: 0 for 1 March itself, 306 for 1 January.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1970-01-01. For
  // 19700101, era 4 gives 584388 and doe is 135080, which makes 0.
  return era * 146097 + doe - 719468;
}

// The period a date belongs to: equal keys, the same bar.
long PeriodKey(std::int32_t date, ChartGroup group) {
  switch (group) {
    case ChartGroup::kDay:
      return date;
    case ChartGroup::kWeek: {
      // 1970-01-01 was a Thursday: weeks from Monday 1969-12-29.
      const long days = DaysOf(date) + 3;
      // Division truncates towards zero, so days before the first Monday need the shift by 6: -1
      // gives -7 / 7 = -1 and not week 0.
      return days >= 0 ? days / 7 : (days - 6) / 7;
    }
    case ChartGroup::kMonth:
      return date / 100;
  }
  return date;
}

ChartGroup GroupOfZoom(int zoom) {
  return zoom <= 0 ? ChartGroup::kMonth : zoom == 1 ? ChartGroup::kWeek : ChartGroup::kDay;
}

std::string DateText(std::int32_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date / 10000 % 10000),
                static_cast<int>(date / 100 % 100), static_cast<int>(date % 100));
  return text;
}

// A price with as many decimals as its size needs, at most nine characters.
std::string PriceText(double value, double span) {
  // The decimals follow the range shown, not the price itself, so labels on one axis have the same
  // number: a span of 25 gives one.
  int decimals = span >= 100 ? 0 : span >= 10 ? 1 : span >= 0.1 ? 2 : 4;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // A longer text would not fit the axis, so 1234567890 becomes 1.23e+09.
  if (std::string(text).size() > 9) std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// A value with up to four decimals, without trailing zeros: 53.5, 25560, 0.0625.
std::string ValueText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string shown(text);
  while (!shown.empty() && shown.back() == '0') shown.pop_back();
  // The point stops the loop above from eating zeros of the whole part: 25560.0000 is cut to
  // "25560." and then to "25560".
  if (!shown.empty() && shown.back() == '.') shown.pop_back();
  return shown;
}

// A volume in at most six characters: 950, 12.3K, 4.56M, 7.1G.
std::string VolumeText(double volume) {
  static constexpr const char* kUnits[] = {"", "K", "M", "G", "T"};
  std::size_t unit = 0;
  // Divides until the number is below 1000 or the units run out: 12345 becomes 12.345 and shows as
  // 12.3K.
  while (volume >= 1000.0 && unit + 1 < std::size(kUnits)) {
    volume /= 1000.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f%s" : "%.3g%s", volume, kUnits[unit]);
  return text;
}

// A character of an axis label as a glyph: a text of its own that lives as
// long as the program.
const char* AsciiGlyph(char c) {
  // Each character is followed by its own zero byte, so character c starts at 2 * c and reads as a
  // complete string. Control characters show as "?". The string is never changed after it is
  // built, which keeps the pointers good.
  static const std::string kGlyphs = [] {
    std::string glyphs;
    for (int i = 0; i < 128; ++i) {
      glyphs += static_cast<char>(i < 32 || i == 127 ? '?' : i);
      glyphs += '\0';
    }
    return glyphs;
  }();
  return kGlyphs.c_str() + 2 * (static_cast<unsigned char>(c) & 0x7F);
}

}  // namespace

// The prices must be in date order, because a price is compared only with the bar before it. A bar
// takes its open from its first day and its close from its last, the extremes of high and low, and
// the sum of the volumes.
std::vector<ChartBar> GroupPrices(const std::vector<ChartPrice>& prices, ChartGroup group) {
  std::vector<ChartBar> bars;
  long key = 0;
  for (const ChartPrice& p : prices) {
    const long k = PeriodKey(p.date, group);
    if (bars.empty() || k != key) {
      key = k;
      bars.push_back({p.date, p.date, p.open, p.high, p.low, p.close, p.volume});
      continue;
    }
    ChartBar& bar = bars.back();
    bar.last_date = p.date;
    bar.high = std::max(bar.high, p.high);
    bar.low = std::min(bar.low, p.low);
    bar.close = p.close;
    bar.volume += p.volume;
  }
  return bars;
}

std::string ChartGrid::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns; ++column) text += At(row, column).glyph;
  return text;
}

// The counts are indexed by zoom level, 0 to 2, so LayOut can test which grouping fits without
// building the bars again. The cursor starts on the newest bar.
PriceChart::PriceChart(std::vector<ChartPrice> prices, bool closes_only)
    : prices_(std::move(prices)), closes_only_(closes_only) {
  if (closes_only_) {
    // A line of closes: the bars' ranges are their closes.
    for (ChartPrice& p : prices_) p.open = p.high = p.low = p.close;
  }
  bars_ = GroupPrices(prices_, ChartGroup::kDay);
  bar_counts_[0] = GroupPrices(prices_, ChartGroup::kMonth).size();
  bar_counts_[1] = GroupPrices(prices_, ChartGroup::kWeek).size();
  bar_counts_[2] = bars_.size();
  cursor_ = std::max(0, static_cast<int>(bars_.size()) - 1);
}

ChartGroup PriceChart::group() const { return GroupOfZoom(zoom_); }

void PriceChart::SetZoom(int zoom) {
  zoom = std::clamp(zoom, 0, kZoomLevels - 1);
  if (zoom == zoom_) return;
  const ChartGroup before = GroupOfZoom(zoom_);
  zoom_ = zoom;
  // Between levels 2 and 3 only the bar width changes, so bars and cursor stay as they are.
  if (GroupOfZoom(zoom_) == before) return;
  // The cursor goes to the bar that holds the last day of its bar.
  const std::int32_t date = bars_.empty() ? 0 : bars_[static_cast<std::size_t>(cursor_)].last_date;
  bars_ = GroupPrices(prices_, GroupOfZoom(zoom_));
  // Finds the first bar that starts after the date; the one before it holds the date. For 20240115
  // with month bars starting 20240102 and 20240201 the search stops at 1, and the cursor becomes
  // 0.
  auto it = std::upper_bound(bars_.begin(), bars_.end(), date,
                             [](std::int32_t d, const ChartBar& bar) { return d < bar.first_date; });
  cursor_ = std::max(0, static_cast<int>(it - bars_.begin()) - 1);
}

void PriceChart::ZoomIn() {
  // From now on LayOut leaves the zoom to the user, even if this step was already at the limit.
  zoomed_ = true;
  SetZoom(zoom_ + 1);
}

void PriceChart::ZoomOut() {
  zoomed_ = true;
  SetZoom(zoom_ - 1);
}

void PriceChart::Move(int bars) {
  cursor_ = std::clamp(cursor_ + bars, 0, std::max(0, static_cast<int>(bars_.size()) - 1));
}

void PriceChart::ToFirst() { cursor_ = 0; }

void PriceChart::ToLast() { cursor_ = std::max(0, static_cast<int>(bars_.size()) - 1); }

std::string PriceChart::CursorText() const {
  if (bars_.empty()) return {};
  const ChartBar& bar = bars_[static_cast<std::size_t>(cursor_)];
  std::string text = DateText(bar.first_date);
  // A bar of several days shows its range, a bar of one day a single date.
  if (bar.last_date != bar.first_date) text += ".." + DateText(bar.last_date);
  std::string values;
  if (closes_only_) {
    values = "  C " + ValueText(bar.close);
  } else {
    values = "  O " + ValueText(bar.open) + "  H " + ValueText(bar.high) + "  L " + ValueText(bar.low) +
             "  C " + ValueText(bar.close);
  }
  text += values;
  text += "  V " + VolumeText(bar.volume);
  return text;
}

ChartGrid PriceChart::LayOut(int columns, int rows, bool unicode) {
  ChartGrid grid;
  grid.columns = std::max(columns, 1);
  grid.rows = std::max(rows, 1);
  grid.cells.assign(static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows),
                    ChartCell{});
  const int plot_w = grid.columns - kAxisWidth;
  const int date_row = grid.rows - 1;
  // One row goes to the dates and the rest is shared: 24 rows give 4 to volume and 19 to prices, 7
  // to 11 rows give volume one, and fewer give it none.
  const int volume_h = grid.rows >= 12 ? std::max(2, grid.rows / 5) : grid.rows >= 7 ? 1 : 0;
  const int price_h = grid.rows - 1 - volume_h;
  // Without room or bars the grid goes back blank, with zoom and scroll position untouched.
  if (plot_w < 4 || price_h < 2 || bars_.empty()) return grid;

  if (!zoomed_) {
    // The finest grouping that shows the whole history, months when none does.
    int zoom = 2;
    while (zoom > 0 && bar_counts_[zoom] > static_cast<std::size_t>(plot_w)) --zoom;
    // May replace bars_ and move the cursor, so count and the visible range are taken only after
    // it. This runs on every layout until the user zooms, so a change of width can change the
    // grouping.
    SetZoom(zoom);
  }
  const int bar_w = zoom_ == kZoomLevels - 1 ? 2 : 1;
  const int fit = std::max(1, plot_w / bar_w);
  const int count = static_cast<int>(bars_.size());
  // Scrolls just enough to show the cursor's bar; the clamp then avoids empty columns on the right
  // while older bars could fill them.
  if (cursor_ < first_) first_ = cursor_;
  if (cursor_ >= first_ + fit) first_ = cursor_ - fit + 1;
  first_ = std::clamp(first_, 0, std::max(0, count - fit));
  const int last = std::min(count, first_ + fit);

  auto cell = [&](int row, int column) -> ChartCell& {
    return grid.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) +
                      static_cast<std::size_t>(column)];
  };
  auto put_text = [&](int row, int column, const std::string& text, ChartInk ink) {
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < grid.columns; ++i)
      cell(row, column + static_cast<int>(i)) = {AsciiGlyph(text[i]), ink};
  };

  // The price range of the bars shown.
  double low = bars_[static_cast<std::size_t>(first_)].low;
  double high = bars_[static_cast<std::size_t>(first_)].high;
  double top_volume = 0.0;
  for (int i = first_; i < last; ++i) {
    const ChartBar& bar = bars_[static_cast<std::size_t>(i)];
    low = std::min(low, static_cast<double>(bar.low));
    high = std::max(high, static_cast<double>(bar.high));
    top_volume = std::max(top_volume, bar.volume);
  }
  // A flat range would make level divide by zero. At a price of 100 the range becomes 99 to 101.
  if (!(high > low)) {
    const double pad = std::max(std::fabs(high) * 0.01, 0.01);
    low -= pad;
    high += pad;
  }
  // Levels from the bottom: two per row with half blocks, one without.
  const int per_row = unicode ? 2 : 1;
  const int levels = price_h * per_row;
  auto level = [&](double price) {
    // The low maps to level 0 and the high to levels - 1: with 21 levels from 10 to 20, a price of
    // 15 is at level 10.
    const double at = (price - low) / (high - low) * (levels - 1);
    return std::clamp(static_cast<int>(std::lround(at)), 0, levels - 1);
  };

  // Below zero means no earlier close, so the first bar shown has no line joining it to a bar out
  // of view.
  int previous_close = -1;
  for (int i = first_; i < last; ++i) {
    const ChartBar& bar = bars_[static_cast<std::size_t>(i)];
    const int x = (i - first_) * bar_w;
    const ChartInk ink = closes_only_            ? ChartInk::kLine
                         : bar.close >= bar.open ? ChartInk::kRise
                                                 : ChartInk::kFall;
    const int wick_lo = level(bar.low), wick_hi = level(bar.high);
    const int body_lo = level(std::min(bar.open, bar.close)), body_hi = level(std::max(bar.open, bar.close));
    const int open_at = level(bar.open), close_at = level(bar.close);
    for (int row = 0; row < price_h; ++row) {
      // Rows count down and levels count up. With 10 rows of half blocks, row 0 covers levels 18
      // and 19 and row 9 covers 0 and 1. Without half blocks lower and upper are the same.
      const int lower = (price_h - 1 - row) * per_row;  // the level of the row's lower half
      const int upper = lower + per_row - 1;
      auto within = [](int l, int from, int to) { return l >= from && l <= to; };
      const char* glyph = nullptr;
      if (closes_only_) {
        const int c = close_at;
        // The line climbs or falls within this bar's own column, from the level of the previous
        // close to that of this one.
        const int from = previous_close < 0 ? c : std::min(previous_close, c);
        const int to = previous_close < 0 ? c : std::max(previous_close, c);
        if (within(c, lower, upper)) {
          glyph = unicode ? (c == upper ? "▀" : "▄") : "-";
          if (unicode && from < lower && to > upper) glyph = "│";
        } else if (upper < to && lower > from) {
          glyph = unicode ? "│" : "|";
        } else if (unicode && within(from, lower, upper) && from != c && to > upper) {
          // In the row of the previous close the line starts at that level: from the upper half
          // only the top of the cell is drawn, from the lower half all of it. The next case
          // mirrors this for a falling line.
          glyph = from == upper ? "╵" : "│";
        } else if (unicode && within(to, lower, upper) && to != c && from < lower) {
          glyph = to == lower ? "╷" : "│";
        }
      } else if (ohlc_) {
        // Rows that the range from low to high does not touch stay blank.
        if (!(upper < wick_lo || lower > wick_hi)) {
          const bool open_here = within(open_at, lower, upper), close_here = within(close_at, lower, upper);
          if (unicode) {
            // The open is a tick to the left and the close a tick to the right; both in one row
            // make a cross.
            glyph = open_here && close_here ? "┼" : open_here ? "┤" : close_here ? "├" : "│";
          } else {
            glyph = open_here || close_here ? "+" : "|";
          }
        }
      } else if (unicode) {
        // The two halves of the row are tested apart. A cell holds one glyph, so a body in either
        // half goes before the wick.
        const bool body_low = within(lower, body_lo, body_hi), body_up = within(upper, body_lo, body_hi);
        const bool wick_low = within(lower, wick_lo, wick_hi), wick_up = within(upper, wick_lo, wick_hi);
        glyph = body_low && body_up   ? "█"
                : body_up             ? "▀"
                : body_low            ? "▄"
                : wick_low && wick_up ? "│"
                : wick_up             ? "╵"
                : wick_low            ? "╷"
                                      : nullptr;
      } else if (within(lower, body_lo, body_hi)) {
        // The dash needs equal prices, not just equal levels: a small rise that rounds to one
        // level still shows as "+".
        glyph = body_lo == body_hi && bar.open == bar.close ? "-" : "+";
      } else if (within(lower, wick_lo, wick_hi)) {
        glyph = "|";
      }
      if (glyph != nullptr) cell(row, x) = {glyph, ink};
    }
    previous_close = close_at;

    // The volume pane, in eighths of a row with block characters.
    if (volume_h > 0 && top_volume > 0.0) {
      // In 4 rows the largest volume gets 32 eighths. A bar of 10 fills the bottom row and puts a
      // block of two eighths in the row above.
      const int eighths = static_cast<int>(std::lround(bar.volume / top_volume * volume_h * 8));
      static constexpr const char* kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
      for (int k = 0; k < volume_h; ++k) {
        const int here = eighths - 8 * k;
        // Also keeps the index into kBlocks from going below 0.
        if (here <= 0) break;
        const int row = price_h + volume_h - 1 - k;
        if (unicode) {
          cell(row, x) = {kBlocks[std::min(here, 8) - 1], ink};
        } else if (here >= 4) {
          // Without block characters a row is drawn when at least half of it is filled.
          cell(row, x) = {"|", ink};
        }
      }
    }
  }

  // The price axis: the top, the middle and the bottom of the range.
  const int axis_x = plot_w + 1;
  const double span = high - low;
  for (int row : {0, price_h / 2, price_h - 1}) {
    // Row 0 gets the high and the last row the low. With two price rows the middle and the bottom
    // are the same row, and the same label is written twice.
    const double value = high - (high - low) * row / std::max(1, price_h - 1);
    put_text(row, axis_x, PriceText(value, span), ChartInk::kAxis);
  }
  // Goes in the top row of the volume pane, the height that this volume reaches.
  if (volume_h > 0 && top_volume > 0.0) put_text(price_h, axis_x, VolumeText(top_volume), ChartInk::kAxis);

  // The date axis: a label where a month begins (a year, for bars of months).
  int free_from = 0;
  const ChartGroup grouping = GroupOfZoom(zoom_);
  for (int i = first_; i < last; ++i) {
    const ChartBar& bar = bars_[static_cast<std::size_t>(i)];
    const std::int32_t period =
        grouping == ChartGroup::kMonth ? bar.first_date / 10000 : bar.first_date / 100;
    // The first bar shown counts as a start even in mid-period. Testing it first also keeps i - 1
    // from going below 0.
    const bool starts =
        i == first_ ||
        period != (grouping == ChartGroup::kMonth ? bars_[static_cast<std::size_t>(i - 1)].first_date / 10000
                                                  : bars_[static_cast<std::size_t>(i - 1)].first_date / 100);
    const int x = (i - first_) * bar_w;
    if (!starts || x < free_from) continue;
    std::string label = DateText(bar.first_date).substr(0, grouping == ChartGroup::kMonth ? 4 : 7);
    // A label that would run into the price axis is left out, not cut.
    if (x + static_cast<int>(label.size()) > plot_w) continue;
    put_text(date_row, x, label, ChartInk::kAxis);
    // Keeps a blank between labels: "2024-01" at column 0 frees the row from column 8, and periods
    // that start before that go without a label.
    free_from = x + static_cast<int>(label.size()) + 1;
  }
  // The cursor: a dotted line through the free cells of its bar's column.
  if (cursor_ >= first_ && cursor_ < last) {
    // Drawn after the bars, so that the blank cells left by them are known and no price glyph is
    // overwritten.
    const int x = (cursor_ - first_) * bar_w;
    for (int row = 0; row < price_h; ++row)
      if (cell(row, x).ink == ChartInk::kBlank) cell(row, x) = {unicode ? "┊" : ":", ChartInk::kCursor};
  }
  return grid;
}

}  // namespace qrfx
