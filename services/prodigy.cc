#include "services/prodigy.h"

#include "core/conversion.h"
#include "core/volume.h"

namespace qrfx {
namespace {

// Reads the file line by line from first_line on, each line split by the
// configuration that configure writes. Nothing else touches the table while
// the file is read, so writing it once is the same as writing it before
// every line.
template <typename Configure, typename Fill>
std::int16_t ReadProdigyLayout(Conversion& conv, InputLine& line, Configure configure, Fill fill) {
  configure(conv.fields);
  do {
    if (line.empty()) continue;
    SplitFields(conv, line.view());
    conv.price.Symbol = conv.fields.Value[0].text.view();
    if (conv.price.Symbol == "SYMBOL") continue;
    fill(conv.fields.Value, conv.price);
    EmitPriceRecord(conv, conv.price);
  } while (ReadInputLine(conv, line) == 0);
  return 0;
}

}  // namespace

void ConfigureProdigyCurrentQuotes(FieldTable& t) {
  t.ConfigureComma({kText, kDate, kPrice, kPrice, kPrice, kPrice, kPrice, kInteger, kText});
}

std::int16_t ReadProdigyCurrentQuotes(Conversion& conv, InputLine& line) {
  return ReadProdigyLayout(conv, line, ConfigureProdigyCurrentQuotes, [&conv](const auto& v, PriceRecord& r) {
    r.Held = kHeldQuote;
    r.Date = v[1].date.view();
    r.Close = v[2].price;
    r.High = v[5].price;
    r.Low = v[6].price;
    r.Volume = DivideVolume(v[7].integer, VolumeDivisor(conv.params, kProdigyVolumeDivisor));
  });
}

std::int16_t ReadProdigyClosingQuotes(Conversion& conv, InputLine& line) {
  return ReadProdigyLayout(
      conv, line,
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

std::int16_t ReadProdigyFile(Conversion& conv) {
  InputLine line;
  while (ReadInputLine(conv, line) == 0) {
    if (line.empty()) continue;
    // Both layouts hold one quote per line: they may be read in blocks.
    if (line.view().find("CLOSE PRICE") != std::string_view::npos)
      return ReadStatelessLayout(conv, line, ReadProdigyClosingQuotes);
    return ReadStatelessLayout(conv, line, ReadProdigyCurrentQuotes);
  }
  return -1;
}

}  // namespace qrfx
