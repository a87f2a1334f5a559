#pragma once
// The ticker list of a database run (TickData): the symbols to convert.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace qrfx {

struct DatabaseContext;
class TextFileReader;

/// The tickers of a list, upper-cased: its lines up to the first empty one.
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
  std::vector<std::string> tickers_;  // sorted, each once
  std::vector<bool> matched_;
};

/// Reads the run's ticker list into list when TickData names a regular file;
/// list stays empty (every issue taken) when TickData is empty or names no
/// regular file. Not ok, reported "Can't Process File", when the file cannot be opened.
Status ReadRunTickerList(DatabaseContext& ctx, std::optional<TickerList>& list);

}  // namespace qrfx
