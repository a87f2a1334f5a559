/*
 * Turns a captured quote session into price records. Lines are skipped until one starts with the
 * prompt text; the quote lines after it are split by fixed columns and emitted one by one through
 * the shared ctx.price, until an empty line sends the reader looking for the next prompt. The end
 * of the input or a failed emit stops the run.
 */
#include "services/delphi.h"

#include "core/reader_context.h"
#include "core/volume.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

constexpr std::string_view kPromptStart = "Symbol(s)";

// Symbol, Last, Close/Bid, Open/Ask, High, Low, Volume.
void ConfigureQuoteLine(FieldTable& t) {
  // Open, high and low stay text because no price is taken from them; the indexes of this list are
  // those used on Value below.
  t.ConfigureFixed({{kText, 0, 6},
                    {kPrice, 7, 16},
                    {kPrice, 17, 26},
                    {kText, 27, 36},
                    {kText, 37, 46},
                    {kText, 47, 56},
                    {kInteger, 57, 67}});
}

bool Contains(std::string_view line, std::string_view word) {
  return line.find(word) != std::string_view::npos;
}

}  // namespace

Status ReadDelphiCapture(ReaderContext& ctx) {
  // The quote lines carry no date: every price is dated BegDate.
  DateText date;
  NormalizeDate(date, ctx.params.BegDate.view(), ctx.clock);
  const std::int32_t divisor = VolumeDivisor(ctx.params, kDelphiVolumeDivisor);

  InputLine line;
  Status result;
  while (ReadInputLine(ctx, line) == LineRead::kLine) {
    if (!line.view().starts_with(kPromptStart)) continue;
    ConfigureQuoteLine(ctx.fields);
    // The block's lines, up to an empty line.
    while (true) {
      // The input may end inside a block without an empty line; the status of the last emit is
      // then the result.
      if (ReadInputLine(ctx, line) == LineRead::kEnd) return result;
      if (Contains(line.view(), "Close/Bid")) continue;
      if (line.empty()) break;
      SplitFields(ctx, line.view());
      const auto& v = ctx.fields.Value;
      std::string_view symbol = v[0].text.view();
      // Drops lines whose first column holds no ticker, without ending the block.
      if (symbol.empty() || !IsAsciiLetter(symbol[0])) continue;

      PriceRecord& r = ctx.price;
      r.Symbol = symbol;
      r.Date = date.view();
      // A mutual fund shows "Bid/Asked" under Last, its bid in cents and no volume.
      const bool fund = Contains(line.view(), "Bid/Asked");
      // A fund's 1217 becomes 12.17; other lines take Last, not Close/Bid.
      r.Close = fund ? v[2].price * 0.01f : v[1].price;
      r.Held = fund ? 0 : kHeldVolume;
      r.High = 0.0;
      r.Low = 0.0;
      // With the default divisor, 165100 is stored as 1651.
      r.Volume = DivideVolume(v[6].integer, divisor);
      result = ctx.Emit(ctx.price);
      if (!result.ok()) return result;
    }
  }
  return result;
}

// The Help menu's topic on what the reader reads.
constexpr const char* kDelphiHelpLines[] = {
    "Delphi Format:",
    kUnderline,
    "",
    "...<other captured stuff>",
    "Symbol(s), ?, or EXIT> CCBF,CPL,FIIIX",
    "        Last      Close/Bid Open/Ask  High      Low       Volume",
    "CCBF     38 1/4    38        38 1/4                              800",
    "CPL      32 3/8    32 3/8    32 1/2    32 1/2    32 1/4       165100",
    "FIIIX   Bid/Asked 1217      1217",
    "...<other captured stuff>",
    "",
    "Notes:",
    "     - Multiple 'blocks' of quotes can exist in download file.",
    "     - BegDate and EndDate in Parameters file are important:",
    "       If BegDate=EndDate, Last is closing price on that date.",
    "       If BegDate<>EndDate, Last is closing price for EndDate,",
    "           Close is closing price for BegDate.",
    "",
};

const HelpText kDelphiHelp = kDelphiHelpLines;

}  // namespace qrfx
