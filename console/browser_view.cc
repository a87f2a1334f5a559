/*
 * Draws a sortable, filterable list with an optional price chart into a character screen, and
 * turns keys into changes of that state. HandleKey changes the list, the filter or the chart but
 * draws nothing; its effect shows at the next Paint. The chart belongs to the row under the list's
 * cursor, and OpenChart renews it when that row changes. Painting feeds back into key handling:
 * PaintList records how many rows fit, and the page keys use that as their step.
 */
#include "console/browser_view.h"

#include <algorithm>

namespace qrfx {
namespace {

// Column widths of the list; the name takes what is left.
constexpr int kMarkWidth = 2;
constexpr int kSymbolWidth = 12;
constexpr int kPeriodWidth = 2;
constexpr int kFieldsWidth = 9;
constexpr int kDateWidth = 11;
constexpr int kRecordsWidth = 8;
constexpr int kStateWidth = 14;
constexpr int kMinNameWidth = 8;
// The columns other than the name take 69 cells, so a window of 80 leaves the name 11. Below 77
// columns the name stays at 8 and the row is wider than the window. A new column must be added
// here as well as in Width.
constexpr int kFixedWidths =
    kMarkWidth + kSymbolWidth + kPeriodWidth + kFieldsWidth + 2 * kDateWidth + kRecordsWidth + kStateWidth;

constexpr int kTitleRow = 0;
constexpr int kHeaderRow = 1;
constexpr int kFirstListRow = 2;

// A width includes the blank cell that separates the columns: PaintList passes w - 1 as the room
// for the text, so the period, 2 wide, gets a single letter. Header and rows both take their
// widths from here, which keeps them aligned.
int Width(BrowserColumn column, int name_width) {
  switch (column) {
    case BrowserColumn::kSymbol:
      return kSymbolWidth;
    case BrowserColumn::kName:
      return name_width;
    case BrowserColumn::kPeriod:
      return kPeriodWidth;
    case BrowserColumn::kFields:
      return kFieldsWidth;
    case BrowserColumn::kFirst:
    case BrowserColumn::kLast:
      return kDateWidth;
    case BrowserColumn::kRecords:
      return kRecordsWidth;
    case BrowserColumn::kState:
      return kStateWidth;
  }
  return 1;
}

std::string Cell(const BrowserRow& row, BrowserColumn column) {
  switch (column) {
    case BrowserColumn::kSymbol:
      return row.symbol;
    case BrowserColumn::kName:
      return row.name;
    case BrowserColumn::kPeriod:
      return std::string(1, row.period);
    case BrowserColumn::kFields:
      return row.fields;
    case BrowserColumn::kFirst:
      return row.first_date;
    case BrowserColumn::kLast:
      return row.last_date;
    case BrowserColumn::kRecords:
      // A negative count is unknown and shows as a dash, while a count of 0 is known and shows as
      // 0.
      return row.records < 0 ? "-" : std::to_string(row.records);
    case BrowserColumn::kState:
      return row.state;
  }
  return {};
}

Style InkStyle(ChartInk ink) {
  switch (ink) {
    case ChartInk::kRise:
      return Style::kRise;
    case ChartInk::kFall:
      return Style::kFall;
    case ChartInk::kCursor:
      return Style::kMark;
    case ChartInk::kBlank:
    case ChartInk::kLine:
    case ChartInk::kAxis:
      break;
  }
  return Style::kText;
}

}  // namespace

BrowserView::BrowserView(std::string title, std::vector<BrowserRow> rows, BrowserPrices prices)
    : title_(std::move(title)), list_(std::move(rows)), prices_(std::move(prices)) {}

// Makes the chart match the row under the cursor. If that row is charted already, the same chart
// object stays, with its state; another row gets a new one, and an empty list drops the chart.
// Code that only wants to follow the cursor must test chart_ first, since this also opens a chart
// where there was none.
void BrowserView::OpenChart() {
  const int row = list_.Current();
  if (row < 0) {
    chart_.reset();
    chart_row_ = -1;
    return;
  }
  if (chart_ && chart_row_ == row) return;
  bool closes_only = false;
  // Fetched in a statement of its own because the function writes closes_only through its
  // reference; within one argument list the flag could be read before the call.
  std::vector<ChartPrice> prices = prices_(row, closes_only);
  chart_ = std::make_unique<PriceChart>(std::move(prices), closes_only);
  chart_row_ = row;
}

// Each part gets a range of rows: top is its heading line, bottom the first line it must leave
// alone. The last line of the screen is kept for the status text or the filter field.
void BrowserView::Paint(Screen& screen) {
  const int columns = screen.Columns(), lines = screen.Lines();
  screen.Fill(kTitleRow, 0, columns, Style::kTitle);
  screen.PutUtf8(kTitleRow, 1, title_, columns - 2, Style::kTitle);
  const int status_row = lines - 1;
  if (chart_ && chart_whole_) {
    PaintChart(screen, kTitleRow + 1, status_row);
  } else if (chart_) {
    // The list keeps the upper part, at least a few rows of it.
    const int split = std::max(kFirstListRow + 3, (lines - 1) * 2 / 5);
    // With 24 lines the split is 23 * 2 / 5 = 9: securities take rows 2 to 8, the chart's heading
    // row 9 and its plot rows 10 to 22. In a low window the split stays at 5, which leaves three
    // securities visible.
    PaintList(screen, kHeaderRow, split);
    PaintChart(screen, split, status_row);
  } else {
    PaintList(screen, kHeaderRow, status_row);
  }
  screen.Fill(status_row, 0, columns, Style::kStatus);
  if (filtering_) {
    screen.Put(status_row, 1, "Filter: ", columns - 1, Style::kStatus);
    // The prompt's 8 characters start at column 1, so the field begins at 9.
    filter_field_.Draw(screen, status_row, 9, std::max(1, columns - 10));
  } else {
    screen.PutUtf8(status_row, 1, StatusText(), columns - 1, Style::kStatus);
  }
}

void BrowserView::PaintList(Screen& screen, int top, int bottom) {
  const int columns = screen.Columns();
  const int name_width = std::max(kMinNameWidth, columns - kFixedWidths);
  // The header: the sort column highlighted, with the direction.
  screen.Fill(top, 0, columns, Style::kMenuBar);
  int x = kMarkWidth;
  for (int c = 0; c < kBrowserColumnCount; ++c) {
    const auto column = static_cast<BrowserColumn>(c);
    const int w = Width(column, name_width);
    std::string heading = BrowserColumnTitle(column);
    const bool sorted = list_.sorted() && list_.sort_column() == column;
    if (sorted) heading += list_.descending() ? "v" : "^";
    screen.Put(top, x, heading, w - 1, sorted ? Style::kMenuSelected : Style::kMenuBar);
    x += w;
  }
  const int first_row = top + 1;
  // Kept for HandleKey, where a page key moves the cursor by this many rows; at least 1, so that
  // the step is never zero.
  list_rows_ = std::max(1, bottom - first_row);
  const auto& shown = list_.shown();
  const int cursor = list_.cursor();
  // Scrolls just far enough to show the cursor: with 7 rows and the top at 0, a cursor at 7 moves
  // the top to 1.
  if (cursor < list_top_) list_top_ = cursor;
  if (cursor >= list_top_ + list_rows_) list_top_ = cursor - list_rows_ + 1;
  // Pulls the top back after a filter has shortened the list, so that rows above are not hidden
  // while lines below stay empty.
  list_top_ = std::clamp(list_top_, 0, std::max(0, static_cast<int>(shown.size()) - list_rows_));
  for (int r = 0; r < list_rows_; ++r) {
    const int at = list_top_ + r;
    if (at >= static_cast<int>(shown.size())) break;
    // Here at is a position in the filtered and sorted order, while row indexes the full set. The
    // cursor is compared with at, marks are looked up by row.
    const int row = shown[static_cast<std::size_t>(at)];
    const BrowserRow& entry = list_.rows()[static_cast<std::size_t>(row)];
    const Style style = at == cursor ? Style::kListSelected : Style::kText;
    const int y = first_row + r;
    if (at == cursor) screen.Fill(y, 0, columns, style);
    if (list_.IsMarked(row)) screen.Put(y, 0, "*", 1, at == cursor ? style : Style::kMark);
    x = kMarkWidth;
    for (int c = 0; c < kBrowserColumnCount; ++c) {
      const auto column = static_cast<BrowserColumn>(c);
      const int w = Width(column, name_width);
      screen.PutUtf8(y, x, Cell(entry, column), w - 1, style);
      x += w;
    }
  }
  if (shown.empty()) {
    screen.Put(
        first_row, kMarkWidth,
        list_.rows().empty() ? "The directory holds no securities." : "No security matches the filter.",
        columns - kMarkWidth, Style::kText);
  }
}

// Needs an open chart: chart_ is dereferenced, and chart_row_, which is -1 without a chart,
// indexes the rows.
void BrowserView::PaintChart(Screen& screen, int top, int bottom) {
  const int columns = screen.Columns();
  const BrowserRow& entry = list_.rows()[static_cast<std::size_t>(chart_row_)];
  // Indexed by the value of chart_->group(), so the order must follow that enumeration.
  static constexpr const char* kGroupNames[] = {"days", "weeks", "months"};
  const std::string name = entry.name.empty() ? std::string() : "  " + entry.name;
  std::string heading = entry.symbol;
  screen.Fill(top, 0, columns, Style::kMenuBar);
  const int rows = bottom - top - 1;
  if (chart_->bars().empty() && rows > 0) {
    screen.PutUtf8(top, 1, heading + name, columns - 2, Style::kMenuBar);
    screen.Put(top + 1, 1, "No prices are stored for this security.", columns - 2, Style::kText);
    return;
  }
  // Laid out at each paint, since the size depends on the window and on chart_whole_. LayOut is
  // asked for at least one row; where there is no room below the heading, the r < rows test draws
  // none of it.
  ChartGrid grid = chart_->LayOut(columns, std::max(rows, 1), screen.utf8());
  // What the bars are comes before the name, which a narrow window cuts.
  heading += std::string("  (") + kGroupNames[static_cast<int>(chart_->group())] +
             (chart_->closes_only() ? ", closes"
              : chart_->ohlc()      ? ", OHLC bars"
                                    : ", candlesticks") +
             ")" + name;
  screen.PutUtf8(top, 1, heading, columns - 2, Style::kMenuBar);
  for (int r = 0; r < grid.rows && r < rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      const ChartCell& cell = grid.At(r, c);
      if (cell.ink == ChartInk::kBlank) continue;
      screen.PutUtf8(top + 1 + r, c, cell.glyph, 1, InkStyle(cell.ink));
    }
  }
}

// A notice replaces the whole line. Otherwise 2 marks and a filter passing 5 of 40 rows give "2
// marked, 5 of 40 shown"; an open chart puts its cursor's values in front and swaps the list's key
// hints for its own.
std::string BrowserView::StatusText() const {
  if (!notice_.empty()) return notice_;
  std::string text = std::to_string(list_.marked_count()) + " marked";
  if (!list_.filter().empty()) {
    text +=
        ", " + std::to_string(list_.shown().size()) + " of " + std::to_string(list_.rows().size()) + " shown";
  }
  if (chart_) {
    const std::string values = chart_->CursorText();
    if (!values.empty()) text = values + "  " + text;
    return text + "  Left/Right +/- Home/End  O OHLC  F Whole  Esc List";
  }
  return text + "  Enter Chart  Space Mark  * All  / Filter  1-8 Sort by column  F5 Convert  Esc Leave";
}

// While a filter is typed, Enter keeps it, Escape clears it and other keys go to the field, so
// digits or F5 do not act as commands then.
BrowserView::State BrowserView::HandleKey(const Key& key) {
  notice_.clear();
  if (filtering_) {
    if (key.code == kKeyEnter) {
      filtering_ = false;
    } else if (key.code == kKeyEscape) {
      filtering_ = false;
      filter_field_.Set("");
      list_.SetFilter("");
    } else if (filter_field_.Handle(key)) {
      list_.SetFilter(filter_field_.text());
    }
    // A changed filter can put the cursor on another row, or leave no row at all, in which case
    // the chart closes.
    if (chart_) OpenChart();
    return State::kOpen;
  }
  // An open chart takes over Home and End from the list. Up, Down and the page keys still move the
  // list, so the user can step from chart to chart.
  const bool chart_keys = chart_ != nullptr;
  switch (key.code) {
    case kKeyUp:
      list_.MoveCursor(-1);
      break;
    case kKeyDown:
      list_.MoveCursor(1);
      break;
    case kKeyPageUp:
      list_.MoveCursor(-list_rows_);
      break;
    case kKeyPageDown:
      list_.MoveCursor(list_rows_);
      break;
    case kKeyHome:
      if (chart_keys) {
        chart_->ToFirst();
      } else {
        list_.SetCursor(0);
      }
      break;
    case kKeyEnd:
      if (chart_keys) {
        chart_->ToLast();
      } else {
        list_.SetCursor(static_cast<int>(list_.shown().size()));
      }
      break;
    case kKeyLeft:
    case kKeyRight:
      if (chart_keys) chart_->Move(key.code == kKeyLeft ? -1 : 1);
      break;
    case '+':
    case '=':
      if (chart_keys) chart_->ZoomIn();
      break;
    case '-':
      if (chart_keys) chart_->ZoomOut();
      break;
    case 'o':
    case 'O':
      if (chart_keys) chart_->ToggleBars();
      break;
    case 'f':
    case 'F':
      if (chart_keys) chart_whole_ = !chart_whole_;
      break;
    case ' ':
    case kKeyInsert:
      list_.ToggleMark();
      break;
    case '*':
      list_.MarkAllShown();
      break;
    case '/':
      filtering_ = true;
      filter_field_.Set(list_.filter());
      break;
    case kKeyEnter:
      if (chart_) {
        chart_.reset();
        chart_row_ = -1;
        chart_whole_ = false;
      } else {
        OpenChart();
      }
      return State::kOpen;
    case kKeyEscape:
    case kKeyF10:
      // Escape first closes an open chart and leaves only when there is none; F10 leaves at once.
      if (chart_ && key.code == kKeyEscape) {
        chart_.reset();
        chart_row_ = -1;
        chart_whole_ = false;
        return State::kOpen;
      }
      return State::kLeft;
    case kKeyF5:
      if (list_.marked_count() == 0) {
        notice_ = "Mark the securities to convert first (Space or Insert, * for all shown).";
        return State::kOpen;
      }
      return State::kConvert;
    default:
      // The digits follow the column order: '3' - '1' is 2, the period. Digits typed with Alt are
      // ignored.
      if (key.code >= '1' && key.code < '1' + kBrowserColumnCount && !key.alt)
        list_.SortBy(static_cast<BrowserColumn>(key.code - '1'));
      break;
  }
  // The chart follows the cursor.
  if (chart_) OpenChart();
  return State::kOpen;
}

}  // namespace qrfx
