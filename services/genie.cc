#include "services/genie.h"

#include "core/conversion.h"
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

void ConfigureHeading(FieldTable& t) {
  t.ConfigureFixed(
      {{kText, 0, 5}, {kText, 6, 31}, {kText, 32, 33}, {kText, 35, 35}, {kText, 37, 41}, {kText, 42, 50}});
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

namespace {

// Fills date, prices and volume from a split quote line.
void FillQuote(Conversion& conv, GenieQuoteKind kind) {
  const auto& v = conv.fields.Value;
  PriceRecord& r = conv.price;
  r.Date = v[4].date.view();
  std::int32_t volume = 0;
  switch (kind) {
    case GenieQuoteKind::kStock:
      r.Close = v[7].price;
      r.High = v[5].price;
      r.Low = v[6].price;
      volume = v[8].integer;
      break;
    case GenieQuoteKind::kMutualFund:
      r.Close = v[5].price;
      r.High = 0.0;
      r.Low = 0.0;
      break;
    case GenieQuoteKind::kNasdaq:
    default:
      r.Close = v[5].price;
      r.High = 0.0;
      r.Low = 0.0;
      volume = v[8].integer;
      break;
  }
  // The volume is in hundreds already: divided only when asked to.
  r.Volume = DivideVolume(volume, VolumeDivisor(conv.params, 1));
}

}  // namespace

std::int16_t ReadGenieCapture(Conversion& conv) {
  InputLine line;
  std::int16_t result = 0;
  while (ReadInputLine(conv, line) == 0) {
    if (!line.view().starts_with(kHeadingStart)) continue;
    ConfigureHeading(conv.fields);
    SplitFields(conv, line.view());
    GenieQuoteKind kind = QuoteKindOf(conv.fields.Value[5].text.view());
    if (kind == GenieQuoteKind::kUnknown) continue;

    ConfigureGenieQuoteLine(conv.fields);
    BoundedText<kMaxFieldChars> type;
    BoundedText<kMaxFieldChars> class_letter;
    // The second line carries no ticker: it is written under the first
    // line's, and under none when the first line was empty.
    conv.price.Symbol.clear();

    // The latest day and the day before; an empty line still counts as one.
    for (int quote_line = 0; quote_line < 2; ++quote_line) {
      if (ReadInputLine(conv, line) != 0) return result;
      if (line.empty()) continue;
      SplitFields(conv, line.view());
      if (quote_line == 0) {
        type = conv.fields.Value[2].text.view();
        UpperCaseInPlace(type);
        if (!type.empty() && !(type == "X") && !(type == "F") && !(type == "Z")) break;

        BoundedText<79>& symbol = conv.price.Symbol;
        symbol = conv.fields.Value[0].text.view();
        if (symbol.empty() || !IsAsciiLetter(symbol[0])) continue;

        class_letter = conv.fields.Value[3].text.view();
        UpperCaseInPlace(class_letter);
        // A class letter completes a long ticker (WANGB) unless it ends in it already.
        if (symbol.size() >= 5 && symbol[symbol.size() - 1] != class_letter[0])
          symbol.append(class_letter.view());
      }
      FillQuote(conv, kind);
      result = EmitPriceRecord(conv, conv.price);
      if (result != 0) return result;
    }
  }
  return result;
}

}  // namespace qrfx
