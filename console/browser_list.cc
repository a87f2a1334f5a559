/*
 * Presents a table of rows filtered, sorted and marked while the rows themselves stay in place.
 * Sorting rewrites order_, a list of row numbers, and Rebuild copies those that pass the filter
 * into shown_; every change of filter or sort ends there. The cursor is a position in shown_,
 * whereas marks_ and folded_ are indexed by row number, which is why marks outlast a new filter or
 * sort.
 */
#include "console/browser_list.h"

#include <algorithm>
#include <numeric>

namespace qrfx {
namespace {

// Folds only A to Z; other bytes, such as those of accented letters, stay as they are and match
// only themselves.
std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Negative, zero or positive as row a sorts before, with or after row b.
int Compare(const BrowserRow& a, const BrowserRow& b, BrowserColumn column) {
  // Dates compare as plain text, so their order by time depends on how the rows write them.
  auto texts = [](const std::string& x, const std::string& y) { return x.compare(y); };
  switch (column) {
    case BrowserColumn::kSymbol:
      return texts(a.symbol, b.symbol);
    case BrowserColumn::kName:
      return texts(Folded(a.name), Folded(b.name));
    case BrowserColumn::kPeriod:
      return a.period - b.period;
    case BrowserColumn::kFields:
      return texts(a.fields, b.fields);
    case BrowserColumn::kFirst:
      return texts(a.first_date, b.first_date);
    case BrowserColumn::kLast:
      return texts(a.last_date, b.last_date);
    case BrowserColumn::kRecords:
      return a.records < b.records ? -1 : a.records > b.records ? 1 : 0;
    case BrowserColumn::kState:
      return texts(a.state, b.state);
  }
  return 0;
}

}  // namespace

const char* BrowserColumnTitle(BrowserColumn column) {
  static constexpr const char* kTitles[kBrowserColumnCount] = {"Symbol", "Name", "P",       "Fields",
                                                               "First",  "Last", "Records", "State"};
  return kTitles[static_cast<int>(column)];
}

BrowserList::BrowserList(std::vector<BrowserRow> rows)
    : rows_(std::move(rows)), order_(rows_.size()), marks_(rows_.size(), false) {
  folded_.reserve(rows_.size());
  // The line feed keeps a filter from matching across the end of the symbol and the start of the
  // name.
  for (const BrowserRow& row : rows_) folded_.push_back(Folded(row.symbol) + '\n' + Folded(row.name));
  std::iota(order_.begin(), order_.end(), 0);
  Rebuild(-1);
}

void BrowserList::SetFilter(std::string_view text) {
  filter_ = Folded(text);
  // Current() is evaluated before Rebuild empties shown_, so the cursor can follow its row; if the
  // filter hides that row, it goes to the top.
  Rebuild(Current());
}

void BrowserList::SortBy(BrowserColumn column) {
  // The same column again turns the direction round; another column starts ascending.
  descending_ = sorted_ && column == sort_column_ ? !descending_ : false;
  sorted_ = true;
  sort_column_ = column;
  // Starting from the original order makes ties fall back to it, in both directions, rather than
  // to the previous sort.
  std::iota(order_.begin(), order_.end(), 0);
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    int c = Compare(rows_[static_cast<std::size_t>(a)], rows_[static_cast<std::size_t>(b)], column);
    return descending_ ? c > 0 : c < 0;
  });
  Rebuild(Current());
}

void BrowserList::Rebuild(int keep_row) {
  shown_.clear();
  for (int row : order_) {
    if (filter_.empty() || folded_[static_cast<std::size_t>(row)].find(filter_) != std::string::npos)
      shown_.push_back(row);
  }
  cursor_ = 0;
  if (keep_row >= 0) {
    auto it = std::find(shown_.begin(), shown_.end(), keep_row);
    if (it != shown_.end()) cursor_ = static_cast<int>(it - shown_.begin());
  }
}

void BrowserList::MoveCursor(int delta) { SetCursor(cursor_ + delta); }

void BrowserList::SetCursor(int position) {
  // The inner max keeps the upper bound at 0 for an empty list, as clamp needs a bound not below
  // the lower one.
  cursor_ = std::clamp(position, 0, std::max(0, static_cast<int>(shown_.size()) - 1));
}

int BrowserList::Current() const { return shown_.empty() ? -1 : shown_[static_cast<std::size_t>(cursor_)]; }

void BrowserList::ToggleMark() {
  int row = Current();
  if (row < 0) return;
  const auto at = static_cast<std::size_t>(row);
  marks_[at] = !marks_[at];
  marked_count_ = marks_[at] ? marked_count_ + 1 : marked_count_ - 1;
  // Steps on, so that repeated calls mark successive rows.
  MoveCursor(1);
}

void BrowserList::Mark(int row) {
  if (row < 0 || row >= static_cast<int>(marks_.size())) return;
  const auto at = static_cast<std::size_t>(row);
  if (!marks_[at]) ++marked_count_;
  marks_[at] = true;
}

void BrowserList::MarkAllShown() {
  // Marks what is shown, or unmarks it when all of it was marked already; hidden rows keep their
  // marks.
  bool all = std::all_of(shown_.begin(), shown_.end(),
                         [&](int row) { return marks_[static_cast<std::size_t>(row)]; });
  for (int row : shown_) {
    const auto at = static_cast<std::size_t>(row);
    if (marks_[at] == all) {
      marks_[at] = !all;
      marked_count_ = all ? marked_count_ - 1 : marked_count_ + 1;
    }
  }
}

// Gives row numbers in original order, whatever the sort, and includes marked rows that the filter
// hides.
std::vector<int> BrowserList::Marked() const {
  std::vector<int> marked;
  for (std::size_t row = 0; row < marks_.size(); ++row)
    if (marks_[row]) marked.push_back(static_cast<int>(row));
  return marked;
}

}  // namespace qrfx
