#include "services/aol.h"

#include "core/reader_context.h"
#include "core/value_parsers.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

// The display is read a line piece of at most this many characters at a time.
constexpr std::size_t kAolLineChars = 254;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The price of a price word. A tab taken in as the word's inner gap is read
// as a blank, which is what the price parser takes for the gap between a
// whole number and what follows: "41<tab>+1/4" reads 41 as "41 +1/4" does,
// and "29<tab>7/8" reads 29 7/8.
float ParsePriceWord(std::string_view word) {
  char text[kAolLineChars];
  std::size_t n = word.size() < sizeof text ? word.size() : sizeof text;
  for (std::size_t i = 0; i < n; ++i) text[i] = word[i] == '\t' ? ' ' : word[i];
  return ParsePrice(std::string_view(text, n));
}

}  // namespace

AolWords CutAolWords(std::string_view line) {
  AolWords words;
  int current = 0;
  std::size_t begin = 0;
  std::size_t length = 0;
  bool price_has_gap = false;  // word 2 holds a blank, a tab or a "/"
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\n') break;
    if (!IsBlankOrTab(c)) {
      if (length == 0) begin = i;
      ++length;
      if (current == 2 && c == '/') price_has_gap = true;
      continue;
    }
    if (length == 0) continue;
    if (current == 2 && !price_has_gap) {
      ++length;
      price_has_gap = true;
      continue;
    }
    words.word[current] = line.substr(begin, length);
    length = 0;
    if (++current == 3) return words;
  }
  if (length > 0) words.word[current] = line.substr(begin, length);
  return words;
}

bool IsAolPriceLine(std::string_view word0) {
  for (std::string_view heading : {"Portfolio", "Ticker", "Symbol", "Curr.", "Purch."}) {
    if (StartsWithIgnoreCase(word0, heading)) return false;
  }
  return !word0.empty() && IsAsciiLetter(word0[0]);
}

Status ReadAolCapture(ReaderContext& ctx) {
  // The display carries no date: every price is dated BegDate.
  DateText date;
  NormalizeDate(date, ctx.params.BegDate.view(), ctx.clock);

  char line[kAolLineChars + 1];
  Status result;
  for (long n; (n = ctx.lines.ReadLine(line, kAolLineChars)) >= 0;) {
    AolWords words = CutAolWords(std::string_view(line, static_cast<std::size_t>(n)));
    if (!IsAolPriceLine(words.word[0])) continue;
    PriceRecord& r = ctx.price;
    r.Symbol = words.word[0];
    r.Date = date.view();
    r.Close = ParsePriceWord(words.word[2]);
    r.Held = 0;  // the close alone
    r.High = 0.0;
    r.Low = 0.0;
    r.Volume = 0;
    result = ctx.Emit(ctx.price);
    if (!result.ok()) break;
  }
  return result;
}

// The Help menu's topic on what the reader reads.
constexpr const char* kAolHelpLines[] = {
    "AOL Format:",
    kUnderline,
    "",
    "                Curr.           Purch.  Gain/",
    "Symbol  Qty.    Price   Change  Price   Loss    Value",
    "",
    "ABT     ---     41      +1/4                    ",
    "ABX     ---     29 7/8  0                       ",
    "BCR     ---     35 1/8  +1/2                    ",
    "FIIIX   ---     12.17   -0.19",
    "",
    "Notes:",
    "    - The first 3 lines are skipped. All subsequent lines are",
    "      processed as price lines until a blank line is reached.",
    "    - BegDate in Parameter file is used since no date is provided.",
    "",
};

const HelpText kAolHelp = kAolHelpLines;

}  // namespace qrfx
