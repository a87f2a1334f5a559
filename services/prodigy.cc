#include "services/prodigy.h"

#include "core/reader_context.h"
#include "core/volume.h"

namespace qrfx {
namespace {

// Reads the file line by line from first_line on, each line split by the
// configuration that configure writes. Nothing else touches the table while
// the file is read, so writing it once is the same as writing it before
// every line.
template <typename Configure, typename Fill>
Status ReadProdigyLayout(ReaderContext& ctx, InputLine& line, Configure configure, Fill fill) {
  configure(ctx.fields);
  do {
    if (line.empty()) continue;
    SplitFields(ctx, line.view());
    ctx.price.Symbol = ctx.fields.Value[0].text.view();
    if (ctx.price.Symbol == "SYMBOL") continue;
    fill(ctx.fields.Value, ctx.price);
    if (Status emitted = ctx.Emit(ctx.price); !emitted.ok()) return emitted;
  } while (ReadInputLine(ctx, line) == LineRead::kLine);
  return {};
}

}  // namespace

void ConfigureProdigyCurrentQuotes(FieldTable& t) {
  t.ConfigureComma({kText, kDate, kPrice, kPrice, kPrice, kPrice, kPrice, kInteger, kText});
}

Status ReadProdigyCurrentQuotes(ReaderContext& ctx, InputLine& line) {
  return ReadProdigyLayout(ctx, line, ConfigureProdigyCurrentQuotes, [&ctx](const auto& v, PriceRecord& r) {
    r.Held = kHeldQuote;
    r.Date = v[1].date.view();
    r.Close = v[2].price;
    r.High = v[5].price;
    r.Low = v[6].price;
    r.Volume = DivideVolume(v[7].integer, VolumeDivisor(ctx.params, kProdigyVolumeDivisor));
  });
}

Status ReadProdigyClosingQuotes(ReaderContext& ctx, InputLine& line) {
  return ReadProdigyLayout(
      ctx, line,
      [](FieldTable& t) {
        t.ConfigureComma({kText, kPrice, kDate, kText});
      },
      [](const auto& v, PriceRecord& r) {
        r.Held = 0;  // the close alone
        r.Date = v[2].date.view();
        r.Close = v[1].price;
        r.High = 0.0;
        r.Low = 0.0;
        r.Volume = 0;
      });
}

Status ReadProdigyFile(ReaderContext& ctx) {
  InputLine line;
  while (ReadInputLine(ctx, line) == LineRead::kLine) {
    if (line.empty()) continue;
    // Both layouts hold one quote per line: they may be read in blocks.
    if (line.view().find("CLOSE PRICE") != std::string_view::npos)
      return ReadStatelessLayout(ctx, line, ReadProdigyClosingQuotes);
    return ReadStatelessLayout(ctx, line, ReadProdigyCurrentQuotes);
  }
  return Status::NoInput();
}

// The Help menu's topic on what the reader reads.
constexpr const char* kProdigyHelpLines[] = {
    "Prodigy Format (Current Quotes):",
    kUnderline,
    "",
    "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"",
    "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \"",
    "\"CPL\",\"03/09/93\",32.375,-0.25,32.625,32.625,32.25,211400,\"   \"",
    "",
    "Prodigy Format (Closing Quotes):",
    kUnderline,
    "",
    "\"SYMBOL\",\"CLOSE PRICE\",\"CLOSE DATE\",\"NOTES\"",
    "\"CCBF\",36.25,\"06/10/93\",\"   \"",
    "\"INTC\",54.625,\"06/10/93\",\"   \"",
    "",
    "Notes:",
    "    - We look at the header record to determine the format of the",
    "      downloaded data.",
    "    - Options used: Comma Delimited With Headings",
    "",
};

const HelpText kProdigyHelp = kProdigyHelpLines;

}  // namespace qrfx
