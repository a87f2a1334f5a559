#pragma once
// The database browser on the terminal: the list of securities with its
// header, filter and marks, and the chart of the selected one below it (or
// over the whole window). The terminal window runs it as a modal view.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/browser_list.h"
#include "console/console_window.h"
#include "console/line_editor.h"
#include "console/price_chart.h"
#include "console/screen.h"

namespace qrfx {

class BrowserView {
 public:
  enum class State { kOpen, kLeft, kConvert };

  BrowserView(std::string title, std::vector<BrowserRow> rows, BrowserPrices prices);

  /// Draws the whole screen.
  void Paint(Screen& screen);
  /// Takes a key; kLeft once the user leaves, kConvert on F5 with rows marked.
  State HandleKey(const Key& key);
  const BrowserList& list() const { return list_; }
  void Mark(int row) { list_.Mark(row); }

 private:
  void OpenChart();
  void PaintList(Screen& screen, int top, int bottom);
  void PaintChart(Screen& screen, int top, int bottom);
  std::string StatusText() const;

  std::string title_;
  BrowserList list_;
  BrowserPrices prices_;
  int list_top_ = 0;  // the first shown row at the top of the list
  int list_rows_ = 1;
  bool filtering_ = false;
  LineEditor filter_field_;
  std::unique_ptr<PriceChart> chart_;
  int chart_row_ = -1;  // the row whose prices the chart shows
  bool chart_whole_ = false;
  std::string notice_;  // shown in the status line until the next key
};

}  // namespace qrfx
