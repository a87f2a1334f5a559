/*
 * Turns CompuServe price files of five layouts into price records. ReadCompuServeFile skips empty
 * lines, lets HistFlg and the first line with text pick one layout, and hands that same line to
 * the layout's reader, which goes on to the end of the input. A reader configures the field table
 * in ctx.fields, splits a line into it, copies the values into ctx.price and emits that. The table
 * and the record are shared and reused, so what must outlive the next split is copied out first. A
 * failed emit ends the reading and its status goes back to the caller.
 */
#include "services/compuserve.h"

#include "core/reader_context.h"
#include "core/value_parsers.h"
#include "core/volume.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

// An "Issue:" line names at most this many symbols; quote lines past the
// last one end the block.
constexpr int kMaxIssueSymbols = 49;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Searches for an upper-case word in text as if text were upper-cased.
bool ContainsIgnoreCase(std::string_view text, std::string_view upper_word) {
  // Also keeps the scan below to starts where the whole word still fits.
  if (upper_word.size() > text.size()) return false;
  for (std::size_t i = 0; i + upper_word.size() <= text.size(); ++i) {
    if (StartsWithIgnoreCase(text.substr(i), upper_word)) return true;
  }
  return false;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (!IsAsciiDigit(c)) return false;
  // Empty text holds no digit, so a line such as ",930315" is not taken for a header with a count.
  return !text.empty();
}

// A VolumeDiv above 0 takes the place of the default divisor 1: with VolumeDiv=100 a volume of
// 3600 becomes 36.
std::int64_t DividedVolume(const ReaderContext& ctx, std::int32_t volume) {
  return DivideVolume(volume, VolumeDivisor(ctx.params, kCompuServeVolumeDivisor));
}

// Volume, high, low, close and the Update date of a split quote line
// (WinCIM, NAVCIS and BASICQUOTES share the field order).
void TakeQuoteFields(ReaderContext& ctx) {
  // The indexes are the contract with the three fixed-column tables: 1 volume, 2 high, 3 low, 4
  // close, 6 update. Field 5, the change, is not used. A table whose fields are reordered would
  // fill the wrong prices without any error.
  const auto& v = ctx.fields.Value;
  PriceRecord& r = ctx.price;
  r.Held = kHeldQuote;
  r.Volume = DividedVolume(ctx, v[1].integer);
  r.High = v[2].price;
  r.Low = v[3].price;
  r.Close = v[4].price;
  r.Date = v[6].text.view();
  // The check must come before NormalizeDate and may itself shorten the text. "6/25*" goes on as
  // "6/25", while "4:00" is a time and is cleared, so that the price gets BegDate.
  if (!IsUpdateDate(r.Date)) r.Date.clear();
  NormalizeDate(r.Date, ctx.params.BegDate.view(), ctx.clock);
}

// The WinCIM and NAVCIS tables: one quote per line, headings and rules skipped.
Status ReadQuoteTable(ReaderContext& ctx, InputLine& line, std::string_view heading, bool colon_ends_symbol) {
  // The first line was read by the caller, so it is handled before any read. A continue in this
  // loop jumps to the while condition, which reads the next line; a skipped line therefore cannot
  // be looked at twice.
  do {
    std::string_view s = line.view();
    if (s.empty() || Contains(s, heading) || Contains(s, "***") || Contains(s, "------")) continue;
    SplitFields(ctx, s);
    const auto& symbol = ctx.fields.Value[0].text;
    // What is left of rules, page text and the like is told from a quote by its first character: a
    // symbol begins with a letter.
    if (!IsLetter(symbol[0])) continue;
    // Header lines such as "Date: ..." begin with a letter too; the colon within the symbol
    // columns gives them away.
    if (colon_ends_symbol && Contains(symbol.view(), ":")) continue;
    ctx.price.Symbol = symbol.view();
    TakeQuoteFields(ctx);
    if (Status emitted = ctx.Emit(ctx.price); !emitted.ok()) return emitted;
  } while (ReadInputLine(ctx, line) == LineRead::kLine);
  return {};
}

// The low 16 bits of a count, as a signed 16-bit value.
std::int16_t LowSigned16(std::int32_t value) {
  // Counts past 32767 wrap: 65538 gives 2, and 40000 gives -25536, for which the price loop of
  // ReadCompuServeHistory does not run at all. Going through the unsigned types keeps exactly the
  // low 16 bits.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

// The header of a single-date download: a count and a yymmdd (or yyyymmdd)
// date and nothing else. A multi-date header has six fields, so it never matches.
bool IsSingleDateHeader(std::string_view line) {
  std::size_t comma = line.find(',');
  // Exactly one comma is wanted: "2,930315" passes, while a multi-date header such as 2,"HRB",...
  // has a second comma and fails.
  if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos) return false;
  std::string_view count = TrimAndUnquote(line.substr(0, comma));
  std::string_view date = TrimAndUnquote(line.substr(comma + 1));
  return AllDigits(count) && AllDigits(date) && (date.size() == 6 || date.size() == 8);
}

}  // namespace

// Only the kind of characters is checked, not whether month and day exist. "6/25*" is cut to
// "6/25" and is a date; "3:53" fails at the colon. A trailing "*" is cut even when the answer is
// false, and an empty text counts as a date.
bool IsUpdateDate(DateText& update) {
  if (!update.empty() && update[update.size() - 1] == '*') update.truncate(update.size() - 1);
  for (std::size_t i = 0; i < update.size(); ++i) {
    char c = update[i];
    if (c == '*') {
      update.truncate(i);
      return true;
    }
    if (!IsAsciiDigit(c) && c != '/') return false;
  }
  return true;
}

CompuServeLayout ChooseCompuServeLayout(std::int16_t hist_flg, std::string_view first_line) {
  // HistFlg must be asked first: a history file begins with a count, as in "2,930315", which would
  // match none of the tests below and end up as BASICQUOTES.
  if (hist_flg != 0) return CompuServeLayout::kHistory;
  if (!first_line.empty() && first_line[0] == '"') return CompuServeLayout::kQQuotes;
  // Only the first 8 characters are copied and examined.
  std::string_view copy = TrimAndUnquote(first_line.substr(0, 8));
  // The cut at 8 characters limits how far a heading may be indented. " Ticker " still matches
  // after trimming, but three leading blanks leave only "Ticke". "Subject:" fills all 8, so it
  // must start in the first column.
  if (copy.starts_with("Ticker")) return CompuServeLayout::kWinCim;
  if (copy.starts_with("Subject:")) return CompuServeLayout::kNavcis;
  return CompuServeLayout::kBasicQuotes;
}

Status ReadWinCimQuotes(ReaderContext& ctx, InputLine& line) {
  // Each pair is a field's first and last column, counted from 0 and both included. In the help
  // topic's "cpl" line the high 36.750 ends in column 24, the low 36.500 in column 34 and the
  // close 36.625 in column 44.
  ctx.fields.ConfigureFixed({{kText, 0, 6},
                             {kInteger, 7, 15},
                             {kPrice, 16, 24},
                             {kPrice, 25, 34},
                             {kPrice, 35, 44},
                             {kText, 45, 54},
                             {kText, 55, 70}});
  return ReadQuoteTable(ctx, line, "Ticker", false);
}

Status ReadNavcisQuotes(ReaderContext& ctx, InputLine& line) {
  // The fields come in the WinCIM order, which TakeQuoteFields relies on, but in other columns;
  // column 51 belongs to no field.
  ctx.fields.ConfigureFixed({{kText, 0, 6},
                             {kInteger, 7, 15},
                             {kPrice, 16, 25},
                             {kPrice, 26, 38},
                             {kPrice, 39, 50},
                             {kText, 52, 63},
                             {kText, 64, 73}});
  return ReadQuoteTable(ctx, line, "Symbol", true);
}

Status ReadBasicQuotes(ReaderContext& ctx, InputLine& line) {
  FieldTable& t = ctx.fields;
  // The symbols are copied because the quote lines are split into the same field table that held
  // the "Issue:" list.
  BoundedText<kMaxFieldChars> symbols[kMaxIssueSymbols];
  for (;;) {
    while (!line.view().starts_with("Issue:")) {
      if (ReadInputLine(ctx, line) == LineRead::kEnd) return {};
    }
    // Blanks over the six characters of "Issue:" leave the first symbol alone in the first comma
    // field.
    for (std::size_t i = 0; i < 6; ++i) line.data[i] = ' ';
    t.ConfigureComma(kMaxFields, kText);
    SplitFields(ctx, line.view());
    // Symbols past the 49th are not kept: their quote lines then end the
    // block instead of taking a symbol.
    int symbol_count = 0;
    // The limit is tested before the field is looked at. The first empty field ends the list, so
    // "a,,b" gives one symbol.
    while (symbol_count < kMaxIssueSymbols && !t.Value[static_cast<std::size_t>(symbol_count)].text.empty()) {
      symbols[symbol_count] = t.Value[static_cast<std::size_t>(symbol_count)].text.view();
      ++symbol_count;
    }

    // Field 0 is the company name and the line shows no symbol: the symbol can only come from the
    // "Issue:" list, by position.
    t.ConfigureFixed({{kText, 0, 24},
                      {kInteger, 25, 32},
                      {kPrice, 33, 42},
                      {kPrice, 43, 52},
                      {kPrice, 53, 61},
                      {kText, 62, 69},
                      {kText, 70, 77}});
    int counter = 0;
    for (;;) {
      if (ReadInputLine(ctx, line) == LineRead::kEnd) return {};
      std::string_view s = line.view();
      // Empty lines and headings must be passed over before the counter moves, or each would use
      // up a symbol.
      if (s.empty() || s.starts_with("Name") || s.starts_with("------")) continue;
      SplitFields(ctx, s);
      // The line after the block's last quote is dropped.
      if (++counter > symbol_count) break;
      // Tested after the count, because such a line still stands for its symbol. With
      // "fiiix,zzz,gr" and the second line NOT FOUND, the third line rightly gets symbols[2],
      // "gr".
      if (ContainsIgnoreCase(s, "NOT FOUND") || ContainsIgnoreCase(s, "UNAVAILABLE")) continue;
      const auto& symbol = symbols[counter - 1];
      if (!IsLetter(symbol[0])) continue;
      ctx.price.Symbol = symbol.view();
      TakeQuoteFields(ctx);
      if (Status emitted = ctx.Emit(ctx.price); !emitted.ok()) return emitted;
    }
    if (ReadInputLine(ctx, line) == LineRead::kEnd) return {};
  }
}

void ConfigureQQuotes(FieldTable& t) {
  // In "CPL",2284,32.500,32.250,32.250,.125,19930319 the date is field 6. Field 5, the change, is
  // split off but not used.
  t.ConfigureComma({kText, kInteger, kPrice, kPrice, kPrice, kText, kDate});
}

Status ReadQQuotes(ReaderContext& ctx, InputLine& line) {
  FieldTable& t = ctx.fields;
  ConfigureQQuotes(t);
  PriceRecord& r = ctx.price;
  r.Held = kHeldQuote;
  do {
    // The continue still reads the next line, in the while condition.
    if (line.empty()) continue;
    SplitFields(ctx, line.view());
    const auto& v = t.Value;
    r.Symbol = v[0].text.view();
    r.Date = v[6].date.view();
    r.Volume = DividedVolume(ctx, v[1].integer);
    r.High = v[2].price;
    r.Low = v[3].price;
    r.Close = v[4].price;
    if (Status emitted = ctx.Emit(ctx.price); !emitted.ok()) return emitted;
  } while (ReadInputLine(ctx, line) == LineRead::kLine);
  return {};
}

Status ReadCompuServeHistory(ReaderContext& ctx, InputLine& line) {
  FieldTable& t = ctx.fields;
  PriceRecord& r = ctx.price;
  bool first = true;
  for (;;) {
    // The caller has already read the first header; reading here on the first pass would lose it.
    if (!first && ReadInputLine(ctx, line) == LineRead::kEnd) return {};
    first = false;
    if (line.empty()) continue;

    // A single-date block names its date once and a symbol on every line;
    // a multi-date block names its symbol once and a date on every line.
    const bool single_date = IsSingleDateHeader(line.view());
    DateText block_date;
    char frequency = '\0';
    std::int16_t count = 0;
    if (single_date) {
      t.ConfigureComma({kInteger, kDate});
      SplitFields(ctx, line.view());
      count = LowSigned16(t.Value[0].integer);
      // Count, date, symbol and frequency are taken out before the table is set up again, since
      // the price lines are split into the same fields.
      block_date = t.Value[1].date.view();
      t.ConfigureComma({kText, kInteger, kPrice, kPrice, kPrice});
    } else {
      t.ConfigureComma({kInteger, kText, kText, kDate, kDate, kText});
      SplitFields(ctx, line.view());
      count = LowSigned16(t.Value[0].integer);
      r.Symbol = t.Value[1].text.view();
      frequency = ToUpperAscii(t.Value[5].text[0]);
      t.ConfigureComma({kDate, kInteger, kPrice, kPrice, kPrice});
    }
    // Weekly and monthly volumes are cumulative: they are not passed on.
    r.Held = single_date || frequency == 'D' ? kHeldQuote : kHeldHigh | kHeldLow;

    // The count alone tells price lines from the next header, so every line read here uses up one
    // of it. Input that ends early is a normal end, with the prices so far already emitted.
    for (std::int16_t i = 0; i < count; ++i) {
      if (ReadInputLine(ctx, line) == LineRead::kEnd) return {};
      SplitFields(ctx, line.view());
      const auto& v = t.Value;
      if (single_date) {
        r.Symbol = v[0].text.view();
        r.Date = block_date.view();
        r.Volume = DividedVolume(ctx, v[1].integer);
      } else {
        r.Date = v[0].date.view();
        r.Volume = frequency == 'D' ? DividedVolume(ctx, v[1].integer) : 0;
      }
      // Both kinds of block keep volume, high, low and close in fields 1 to 4; only field 0
      // differs, a symbol or a date.
      r.High = v[2].price;
      r.Low = v[3].price;
      r.Close = v[4].price;
      if (Status emitted = ctx.Emit(ctx.price); !emitted.ok()) return emitted;
    }
  }
}

Status ReadCompuServeFile(ReaderContext& ctx) {
  InputLine line;
  while (ReadInputLine(ctx, line) == LineRead::kLine) {
    if (line.empty()) continue;
    // Each case returns, so the layout is chosen once and holds for the whole input.
    switch (ChooseCompuServeLayout(ctx.params.HistFlg, line.view())) {
      // A block header or an "Issue:" line rules the lines after it: read straight through.
      case CompuServeLayout::kHistory:
        return ReadCompuServeHistory(ctx, line);
      case CompuServeLayout::kBasicQuotes:
        return ReadBasicQuotes(ctx, line);
      // One quote per line: these may be read in blocks.
      case CompuServeLayout::kQQuotes:
        return ReadStatelessLayout(ctx, line, ReadQQuotes);
      case CompuServeLayout::kWinCim:
        return ReadStatelessLayout(ctx, line, ReadWinCimQuotes);
      case CompuServeLayout::kNavcis:
        return ReadStatelessLayout(ctx, line, ReadNavcisQuotes);
    }
  }
  // Reached only when no line held text. Input with text but no quotes ends in a layout reader
  // instead, which returns an ok status.
  return Status::NoInput();
}

// The Help menu's topic on what the reader reads.
constexpr const char* kCompuServeHelpLines[] = {
    "Compuserve Format - Current Prices from WinCim (or NAVCIS):",
    kUnderline,
    "",
    " Ticker   Volume    High       Low      Last    Change   Update",
    "",
    " ccbf        58    50.500    49.750    50.500    +0.750   3:53",
    " cpl        823    36.750    36.500    36.625    -0.125   4:00",
    " t        21854    64.750    63.250    64.750    +1.000   4:01",
    "",
    "Notes:",
    "    - Use Quotes function in WinCim, then File/Save As... to save",
    "      to a file.",
    "    - This is almost the same as the format used by NAVCIS. NAVCIS",
    "      includes a header, which we strip off, that starts with:",
    "          Subject:",
    "",
    "Compuserve Format - Current Prices, BASICQUOTES (Captured session):",
    kUnderline,
    "",
    "...<other captured stuff>",
    "Issue: fiiix,ftifx,gr,ccbf",
    "",
    "Name                       Volume    Hi/Ask   Low/Bid     Last  Change Update",
    "-------------------------  ------    ------   -------   ------  ------ ------",
    "BB&T FINL CORP COM           288     34.000    33.625   33.750   0.000   6/25*",
    "BRUNSWICK CORP COM          1440     13.375    12.750   12.750  -0.375   6/25",
    "BELL ATLANTIC CORP COM      5850     58.000    57.250   57.625  -0.250   6/25",
    "BELLSOUTH CORP COM          4045     55.250    54.625   55.000   0.000   6/25",
    "",
    "...<other captured stuff>",
    "",
    "Notes:",
    "    - The captured session must not start with any of these tokens:",
    "        Ticker",
    "        Subject",
    "    - Must have 80 column format, no 'Press CR to Continue' messages.",
    "    - Quotes go from 'Issue:' to first blank line.",
    "      'Issue:' line must be included to get ticker symbols.",
    "    - The 'Update' field can be a date (after market closes) or time",
    "      (before market closes). If it's a date, use it. If it's time,",
    "      we use the date specified in the Parameter file.",
    "    - Multiple 'blocks' of quotes can exist in download file.",
    "    - Be sure HistFlg=0, or is not specified, in Parameter file.",
    "",
    "Compuserve Format - Current Prices, QQUOTES:",
    kUnderline,
    "",
    "\"CPL\",2284,32.500,32.250,32.250,.125,19930319",
    "\"HRB\",4092,38.25,37.875,38,0,-.25,19930319",
    "\"FIIIX\",0,12.110,12.110,12.110,0,19930315",
    "",
    "Notes:",
    "    - Options used: Commas, Quoted Tickers",
    "    - Items selected: 1,2,3,4,5,6,7",
    "    - Be sure HistFlg=0, or is not specified, in Parameter file.",
    "",
    "Compuserve Format - Historical Prices, Multiple Dates:",
    kUnderline,
    "",
    "2,\"HRB\",09367110 ,930413,930414,\"D\"",
    "930413,3648,35.125,34.375,34.375",
    "930414,2429,34.750,34.250,34.625",
    "",
    "Notes:",
    "    - BegDate and EndDate must be set in the Parameter file, but the",
    "      values aren't used since the data contains dates.",
    "      To convert Multiple Dates, BegDate must not be equal to EndDate.",
    "    - If frequency is not 'D', then VOLUME is set to 0",
    "      since it's cumulative.",
    "    - Compuserve uses unrecognized format if range of 1 date used.",
    "    - Be sure HistFlg=1 in Parameter file.",
    "    - Options used: DIF",
    "    - Items selected: 1,2,3,4,5",
    "",
    "Compuserve Format - Historical Prices, Single Date:",
    kUnderline,
    "",
    "2,930315",
    "\"FIIIX\",0,12.110,12.110,12.110",
    "\"CCBF\",353,37.750,37.250,37.750",
    "",
    "Notes:",
    "    - BegDate and EndDate must be set in the Parameter file, but the",
    "      values aren't used since the data contains dates.",
    "      To convert Single Date file, BegDate must be equal to EndDate.",
    "    - Be sure HistFlg=1 in Parameter file.",
    "    - Options used: DIF",
    "    - Items selected: 1,2,3,4,5",
    "",
};

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const without one would be local to this source.
const HelpText kCompuServeHelp = kCompuServeHelpLines;

}  // namespace qrfx
