#pragma once
// A MetaStock or TeleChart directory as the database browser shows it: one
// row per security, and the prices of one security when its chart opens
// (only that security's are read).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/browser_list.h"
#include "console/price_chart.h"
#include "databases/metastock_files.h"
#include "databases/telechart.h"

namespace qrfx {

struct Conversion;

class BrowsedDatabase {
 public:
  /// Opens dir (a DOS path) as a MetaStock directory (itself or its DATA
  /// folder holds MASTER, EMASTER or XMASTER) or else as a TeleChart one
  /// (BASENAME, or a TELEFILE naming the data directory); nullptr with the
  /// reason in why when it is neither.
  static std::unique_ptr<BrowsedDatabase> Open(Conversion& conv, std::string_view dir, std::string* why);

  /// The service name a parameter file gives it: METASTOCK or TELECHART.
  const char* service() const { return metastock_ ? "METASTOCK" : "TELECHART"; }
  /// The directory as given to Open, for ServiceDir.
  const std::string& dir() const { return dir_; }
  std::vector<BrowserRow> Rows() const;
  /// The symbol a ticker list names the row's security by.
  std::string Symbol(int row) const;
  /// The row's prices in date order; a price file that cannot be read gives
  /// the prices before the damage. closes_only when its records hold no
  /// open, high and low.
  std::vector<ChartPrice> Prices(Conversion& conv, int row, bool& closes_only);

 private:
  BrowsedDatabase() = default;

  std::string dir_;
  bool metastock_ = false;
  MetaStockDirectory directory_;
  std::vector<BrowserRow> rows_;
  std::vector<TeleChartSymbol> symbols_;
};

}  // namespace qrfx
