#include "services/genie.h"

#include <algorithm>

#include "core/reader_context.h"
#include "core/value_parsers.h"
#include "core/volume.h"
#include "platform/ascii.h"

namespace qrfx {
namespace {

// Which quote follows a heading, by the title over its first price column.
enum class GenieQuoteKind { kUnknown, kStock, kMutualFund, kNasdaq };

constexpr std::string_view kHeadingStart = "Tick  Description";

GenieQuoteKind QuoteKindOf(std::string_view title) {
  if (title == "High") return GenieQuoteKind::kStock;
  if (title == "NAV") return GenieQuoteKind::kMutualFund;
  if (title == "Bid") return GenieQuoteKind::kNasdaq;
  return GenieQuoteKind::kUnknown;
}

// The positions from..to (inclusive) of a line, as far as it reaches.
std::string_view Columns(std::string_view line, std::size_t from, std::size_t to) {
  if (line.size() <= from) return {};
  return line.substr(from, std::min(to, line.size() - 1) - from + 1);
}

// Where the trimmed text of a field begins and ends.
struct Trimmed {
  const char* begin;
  const char* end;
};
Trimmed Trim(std::string_view raw) {
  const char* b = raw.data();
  const char* e = b + raw.size();
  while (b < e && IsTrimmed(*b)) ++b;
  while (e > b && IsTrimmed(e[-1])) --e;
  return {b, e};
}

// A price column holds a plain decimal between blanks nearly always: such a
// text is read at once; anything else takes the general conversion.
void ConvertPriceColumn(ReaderContext& ctx, std::string_view raw, FieldValue& value) {
  Trimmed t = Trim(raw);
  if (t.begin == t.end) {
    value.price = 0.0f;  // what an empty field gives
    return;
  }
  if (ScanPlainPrice(t.begin, t.end, &value.price) != t.end) ConvertField(ctx, kPrice, raw, value);
}

void ConvertIntegerColumn(ReaderContext& ctx, std::string_view raw, FieldValue& value) {
  Trimmed t = Trim(raw);
  if (t.begin == t.end) {
    value.integer = 0;
    return;
  }
  if (ScanDigits(t.begin, t.end, &value.integer) != t.end) ConvertField(ctx, kInteger, raw, value);
}

}  // namespace

// Tick, Description, TP, C, Date, then the three price columns and the volume in hundreds.
void ConfigureGenieQuoteLine(FieldTable& t) {
  t.ConfigureFixed({{kText, 0, 5},
                    {kText, 6, 31},
                    {kText, 32, 33},
                    {kText, 35, 35},
                    {kDate, 37, 41},
                    {kPrice, 42, 50},
                    {kPrice, 51, 59},
                    {kPrice, 60, 68},
                    {kInteger, 69, 77}});
}

// The fixed-column split gives each field its columns and also the one
// position after the end of the field before it: column 34 (between TP and
// C) joins the class letter and column 36 the date. Every field read here is
// shorter than 20 characters, so none is cut.
void SplitGenieQuoteLine(ReaderContext& ctx, std::string_view line, bool first, GenieQuoteFields& q) {
  if (first) {
    ConvertField(ctx, kText, Columns(line, 0, 5), q.tick);
    ConvertField(ctx, kText, Columns(line, 32, 33), q.type);
    ConvertField(ctx, kText, Columns(line, 34, 35), q.class_letter);
  }
  ConvertField(ctx, kDate, Columns(line, 36, 41), q.date);
  ConvertPriceColumn(ctx, Columns(line, 42, 50), q.first);
  ConvertPriceColumn(ctx, Columns(line, 51, 59), q.second);
  ConvertPriceColumn(ctx, Columns(line, 60, 68), q.third);
  ConvertIntegerColumn(ctx, Columns(line, 69, 77), q.volume);
}

namespace {

// Fills date, prices and volume from a split quote line.
void FillQuote(ReaderContext& ctx, GenieQuoteKind kind, const GenieQuoteFields& q) {
  PriceRecord& r = ctx.price;
  r.Date = q.date.date.view();
  std::int32_t volume = 0;
  switch (kind) {
    case GenieQuoteKind::kStock:
      r.Held = kHeldQuote;
      r.Close = q.third.price;
      r.High = q.first.price;
      r.Low = q.second.price;
      volume = q.volume.integer;
      break;
    case GenieQuoteKind::kMutualFund:
      r.Held = 0;  // the close alone
      r.Close = q.first.price;
      r.High = 0.0;
      r.Low = 0.0;
      break;
    case GenieQuoteKind::kNasdaq:
    default:
      r.Held = kHeldVolume;
      r.Close = q.first.price;
      r.High = 0.0;
      r.Low = 0.0;
      volume = q.volume.integer;
      break;
  }
  // The volume is in hundreds already: divided only when asked to.
  r.Volume = DivideVolume(volume, VolumeDivisor(ctx.params, kGenieVolumeDivisor));
}

}  // namespace

namespace {

bool IsHeading(std::string_view line) { return line.starts_with(kHeadingStart); }

// A heading sets what its next two lines mean; a block of the capture may
// begin wherever the two lines before it are no heading.
constexpr LayoutCut kGenieCut{2, IsHeading};

// Reads the capture from line (already read) to its end.
Status ReadGenieLines(ReaderContext& ctx, InputLine& line) {
  GenieQuoteFields q;
  Status result;
  for (bool have = true; have; have = ReadInputLine(ctx, line) == LineRead::kLine) {
    if (!IsHeading(line.view())) continue;
    // The title over the first price column (columns 42 to 50) names the kind.
    GenieQuoteKind kind = QuoteKindOf(TrimAndUnquote(Columns(line.view(), 42, 50)));
    if (kind == GenieQuoteKind::kUnknown) continue;

    BoundedText<kMaxFieldChars> type;
    BoundedText<kMaxFieldChars> class_letter;
    // The second line carries no ticker: it is written under the first
    // line's, and under none when the first line was empty.
    ctx.price.Symbol.clear();

    // The latest day and the day before; an empty line still counts as one.
    for (int quote_line = 0; quote_line < 2; ++quote_line) {
      if (ReadInputLine(ctx, line) == LineRead::kEnd) return result;
      if (line.empty()) continue;
      SplitGenieQuoteLine(ctx, line.view(), quote_line == 0, q);
      if (quote_line == 0) {
        type = q.type.text.view();
        UpperCaseInPlace(type);
        if (!type.empty() && !(type == "X") && !(type == "F") && !(type == "Z")) break;

        BoundedText<79>& symbol = ctx.price.Symbol;
        symbol = q.tick.text.view();
        if (symbol.empty() || !IsAsciiLetter(symbol[0])) continue;

        class_letter = q.class_letter.text.view();
        UpperCaseInPlace(class_letter);
        // A class letter completes a long ticker (WANGB) unless it ends in it already.
        if (symbol.size() >= 5 && symbol[symbol.size() - 1] != class_letter[0])
          symbol.append(class_letter.view());
      }
      FillQuote(ctx, kind, q);
      result = ctx.Emit(ctx.price);
      if (!result.ok()) return result;
    }
  }
  return result;
}

}  // namespace

Status ReadGenieCapture(ReaderContext& ctx) {
  InputLine line;
  if (ReadInputLine(ctx, line) == LineRead::kEnd) return {};
  return ReadLayoutInBlocks(ctx, line, ReadGenieLines, kGenieCut);
}

// The Help menu's topic on what the reader reads.
constexpr const char* kGenieHelpLines[] = {
    "GEnie Format (Captured terminal session):",
    kUnderline,
    "",
    "...<other captured stuff>",
    "Enter Ticker Symbol(s) or <CR> to end?",
    "",
    "Tick  Description               TP C Date    High     Low      Close  Vol 100s",
    "CPL   CAROLINA PWR & LT CO           03/26   32.625   32.375   32.500    767",
    "                                     03/25   32.750   32.375   32.625   5155",
    "",
    "Tick  Description               TP C Date    High     Low      Close  Vol 100s",
    "CPL   CAROLINA PWR & LT CO      PR   03/26   75.250   75.250   75.250      0",
    "                                     03/25           NOT TRADED",
    "",
    "Tick  Description               TP C Date    High     Low      Close  Vol 100s",
    "FIIIX FINANCIAL INDL INC FD     X    03/26   12.070   12.070",
    "                                     03/25   12.090   12.090",
    "...<other captured stuff>",
    "",
    "Notes:",
    "     - Three formats: Stock, Mutual Fund, Nasd.",
    "     - Second price is for previous day.",
    "     - 'C' field may contain part of ticker symbol (ie, WANGA, WANGB).",
    "     - 'TP' field indicates type. We only recognize: blank, X, or F/Z.",
};

const HelpText kGenieHelp = kGenieHelpLines;

}  // namespace qrfx
