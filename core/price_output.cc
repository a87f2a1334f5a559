#include "core/price_output.h"

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_files.h"
#include "core/run_report.h"

namespace qrfx {
namespace {

// Names the symbol under the form's naming rule; a symbol that the rule
// changes, or that takes a variant of a name another holds, is reported
// once a run.
void CheckFormSymbol(Conversion& conv, std::string_view symbol) {
  OutputStream& out = conv.output;
  if (SameText(symbol, out.checked_symbol.view())) return;
  SecurityNames::Name& given = FormSymbolName(conv, symbol);
  out.checked_symbol = symbol;
  out.checked_name = given.name;
  if (given.noted) return;
  given.noted = true;
  if (!given.holder.empty()) {
    char natural[kMaxFormSymbol];
    char* end = AppendFormSymbol(natural, conv.params.form.symbols, symbol);
    NoteDistinctName(conv, symbol, given.name,
                     std::string_view(natural, static_cast<std::size_t>(end - natural)), given.holder);
  } else if (SymbolChanges(conv.params.form.symbols, symbol)) {
    NoteRenamedSymbol(conv, symbol, given.name);
  }
}

}  // namespace

Status EmitPriceRecord(Conversion& conv, PriceRecord& r) {
  OutputStream& out = conv.output;
  if (r.Symbol.empty() || r.Date.empty() || !(r.Close > 0.0)) return {};
  UpperCaseInPlace(r.Symbol);
  if (conv.params.form.symbols != SymbolRule::kAsIs) CheckFormSymbol(conv, r.Symbol.view());

  PriceSink& sink = *out.sink;
  if (Status started = sink.StartSecurity(conv, r.Symbol.view()); !started.ok()) return started;
  Status written;
  if (sink.TakesLines()) {
    // The line is formatted straight into the sink's buffer where it has room.
    char local[kMaxOutputLine];
    char* room = sink.LineRoom();
    char* line = room != nullptr ? room : local;
    const std::size_t n = FormatOutputLine(conv.params, out, r, line);
    if (conv.params.Update && sink.Holds(r, std::string_view(line, n))) return {};
    written = sink.WriteLine(conv, line, n);
  } else {
    if (conv.params.Update && sink.Holds(r, {})) return {};
    written = sink.WriteRecord(conv, r);
  }
  if (!written.ok()) return written;
  ++conv.emitted_count;
  ShowSymbolProgress(conv, r.Symbol.view());
  return {};
}

}  // namespace qrfx
