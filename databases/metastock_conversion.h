#pragma once
// MetaStock data directories: the issues of MASTER, by ticker list, dates and frequency.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrfx {

struct Conversion;
struct IssueInfo;
class TextFileReader;

/// Reads the whole input and emits its prices; the reader's result.
std::int16_t ReadMetaStockDatabase(Conversion& conv);

/// The data directory: ServiceDir (or "\MSTOCK") when it holds MASTER, else
/// its DATA subdirectory.
std::string FindMetaStockDataDir(const Conversion& conv);

/// The data directory of a MetaStock directory: dir itself when it holds
/// MASTER, else its DATA subdirectory.
std::string MetaStockDataDirOf(const Conversion& conv, std::string_view dir);

/// Converts the issues of the directory's MASTER, then of its XMASTER, that
/// the ticker list takes; 0, 2 after a ticker-list report, or
/// EmitPriceRecord's first non-zero result.
std::int16_t ReadMetaStockIssues(Conversion& conv, std::string dir);

/// Writes the prices of an issue whose price file is open, within the date
/// window and at the run's frequency, under symbol; closes the issue.
std::int16_t ConvertIssue(Conversion& conv, IssueInfo& issue, std::string_view symbol);

/// The symbol an index entry is converted under: its ticker, or, when that
/// is blank, the first word of its name; upper-cased. Empty when both are blank.
std::string IssueSymbol(const IssueInfo& entry);

/// Prints one line per issue of a MetaStock directory and their number,
/// converting nothing.
void ListMetaStockDatabase(Conversion& conv, std::string_view dir);

/// The tickers of a ticker list, upper-cased: its lines up to the first empty one.
class TickerList {
 public:
  /// Reads the list once; each line piece of up to 127 characters is trimmed,
  /// unquoted and upper-cased.
  void Read(TextFileReader& file);
  /// True when the list holds the ticker, which then counts as matched.
  bool Contains(std::string_view upper_ticker);
  /// The tickers that no Contains matched, in sorted order.
  std::vector<std::string> Unmatched() const;

 private:
  std::vector<std::string> tickers_;  // sorted
  std::vector<bool> matched_;
};

}  // namespace qrfx
