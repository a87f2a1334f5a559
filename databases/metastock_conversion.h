#pragma once
// MetaStock data directories: the issues of MASTER, by ticker list, dates and frequency.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrfx {

struct Conversion;
class TextFileReader;

/// Reads the whole input and emits its prices; the reader's result.
std::int16_t ReadMetaStockDatabase(Conversion& conv);

/// The data directory: ServiceDir (or "\MSTOCK") when it holds MASTER, else
/// its DATA subdirectory.
std::string FindMetaStockDataDir(const Conversion& conv);

/// Converts the issues of the directory's MASTER that the ticker list takes;
/// 0, 2 after a ticker-list or empty-ticker report, or EmitPriceRecord's
/// first non-zero result.
std::int16_t ReadMetaStockIssues(Conversion& conv, std::string dir);

/// Writes one issue's prices within the date window at the run's frequency.
std::int16_t ConvertIssue(Conversion& conv, std::string_view dir, std::string_view ticker,
                          int issue_number);

/// The tickers of a ticker list, upper-cased: its lines up to the first empty one.
class TickerList {
 public:
  /// Reads the list once; each line piece of up to 127 characters is trimmed,
  /// unquoted and upper-cased.
  void Read(TextFileReader& file);
  bool Contains(std::string_view upper_ticker) const;

 private:
  std::vector<std::string> tickers_;  // sorted
};

}  // namespace qrfx
