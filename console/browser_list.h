#pragma once
// The database browser's list of securities, apart from its drawing: the
// rows, the filter typed after "/", the sort column and the marks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qrfx {

/// One security of a database directory as the browser lists it; texts in UTF-8.
struct BrowserRow {
  std::string symbol;
  std::string name;
  char period = 'D';
  std::string fields;      ///< The values its records hold, one letter each ("DOHLCV").
  std::string first_date;  ///< yyyy-mm-dd, or "-" when none is stored.
  std::string last_date;
  long records = -1;  ///< Price records present; -1 when unknown.
  std::string state;  ///< Empty when the price file is whole, else "missing", "short 10/20", ...
};

/// The columns, in the order they are shown; each is a sort key.
enum class BrowserColumn { kSymbol, kName, kPeriod, kFields, kFirst, kLast, kRecords, kState };
inline constexpr int kBrowserColumnCount = 8;

/// The heading of a column.
const char* BrowserColumnTitle(BrowserColumn column);

class BrowserList {
 public:
  explicit BrowserList(std::vector<BrowserRow> rows);

  const std::vector<BrowserRow>& rows() const { return rows_; }
  /// The rows that pass the filter, in the sort order, as indices into rows().
  const std::vector<int>& shown() const { return shown_; }

  /// Keeps the rows whose symbol or name holds text, without regard to case
  /// (ASCII letters); an empty text shows every row. The cursor stays on its
  /// row where that is still shown.
  void SetFilter(std::string_view text);
  const std::string& filter() const { return filter_; }

  /// Sorts by a column, ascending; the same column again reverses the order.
  /// Rows that compare equal keep the directory's order, which is the order
  /// before any sort.
  void SortBy(BrowserColumn column);
  bool sorted() const { return sorted_; }
  BrowserColumn sort_column() const { return sort_column_; }
  bool descending() const { return descending_; }

  /// The cursor as a position in shown(); 0 when nothing is shown.
  int cursor() const { return cursor_; }
  void MoveCursor(int delta);
  void SetCursor(int position);
  /// The row under the cursor, or -1 when nothing is shown.
  int Current() const;

  /// Marks or unmarks the row under the cursor, then moves the cursor down.
  void ToggleMark();
  /// Marks a row (an index into rows()), shown or not.
  void Mark(int row);
  /// Marks every shown row; when all of them are marked already, unmarks them.
  void MarkAllShown();
  bool IsMarked(int row) const { return marks_[static_cast<std::size_t>(row)]; }
  std::size_t marked_count() const { return marked_count_; }
  /// The marked rows in the directory's order.
  std::vector<int> Marked() const;

 private:
  void Rebuild(int keep_row);

  std::vector<BrowserRow> rows_;
  std::vector<std::string> folded_;  // symbol and name lower-cased, for the filter
  std::vector<int> order_;           // every row in the sort order
  std::vector<int> shown_;
  std::vector<bool> marks_;
  std::size_t marked_count_ = 0;
  std::string filter_;
  BrowserColumn sort_column_ = BrowserColumn::kSymbol;
  bool sorted_ = false;
  bool descending_ = false;
  int cursor_ = 0;
};

}  // namespace qrfx
