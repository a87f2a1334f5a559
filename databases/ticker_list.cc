/*
 * Loads the run's optional ticker list and answers which symbols are on it. ReadRunTickerList
 * opens the file and fills a TickerList. Contains then marks each ticker it finds, and Unmatched
 * returns those still unmarked, so its answer is complete only after the last lookup.
 */
#include "databases/ticker_list.h"

#include <algorithm>

#include "core/value_parsers.h"
#include "databases/database_context.h"

namespace qrfx {
namespace {

// The list's line pieces: at most 127 characters.
constexpr std::size_t kTickerLineChars = 127;

}  // namespace

void TickerList::Read(TextFileReader& file) {
  tickers_.clear();
  char line[kTickerLineChars + 1];
  for (long n; (n = ReadTextLine(file, line, kTickerLineChars)) >= 0;) {
    std::string_view ticker = TrimAndUnquote(std::string_view(line, static_cast<std::size_t>(n)));
    if (ticker.empty()) break;
    std::string& upper = tickers_.emplace_back(ticker);
    for (char& c : upper) c = ToUpperAscii(c);
  }
  // The sort brings duplicates together for unique and gives Contains the order its binary search
  // needs. matched_ is sized last, so that its indexes agree with tickers_.
  std::sort(tickers_.begin(), tickers_.end());
  tickers_.erase(std::unique(tickers_.begin(), tickers_.end()), tickers_.end());
  matched_.assign(tickers_.size(), false);
}

bool TickerList::Contains(std::string_view upper_ticker) {
  auto it = std::lower_bound(tickers_.begin(), tickers_.end(), upper_ticker);
  if (it == tickers_.end() || *it != upper_ticker) return false;
  matched_[static_cast<std::size_t>(it - tickers_.begin())] = true;
  return true;
}

std::vector<std::string> TickerList::Unmatched() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < tickers_.size(); ++i)
    if (!matched_[i]) out.push_back(tickers_[i]);
  return out;
}

Status ReadRunTickerList(DatabaseContext& ctx, std::optional<TickerList>& list) {
  list.reset();
  const RunParameters& p = ctx.params;
  if (p.TickData.empty() || ctx.files.Test(p.TickData.view(), p.TickData.written()) != kPathFile) return {};
  TextFileReader file;
  int error = 0;
  if (!ctx.files.OpenText(p.TickData.view(), p.TickData.written(), file, error)) {
    ctx.output.NoteFileError("open", p.TickData.written(), error);
    return ctx.output.ReportError(kFileError, p.TickData.view());
  }
  // A file with no tickers still sets the list, which then matches nothing, unlike an unset one.
  list.emplace().Read(file);
  return {};
}

}  // namespace qrfx
