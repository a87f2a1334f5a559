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
  } while (ReadInputLine(ctx, line) == 0);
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
  while (ReadInputLine(ctx, line) == 0) {
    if (line.empty()) continue;
    // Both layouts hold one quote per line: they may be read in blocks.
    if (line.view().find("CLOSE PRICE") != std::string_view::npos)
      return ReadStatelessLayout(ctx, line, ReadProdigyClosingQuotes);
    return ReadStatelessLayout(ctx, line, ReadProdigyCurrentQuotes);
  }
  return Status::NoInput();
}

}  // namespace qrfx
