#include "run/run_reader_context.h"

#include "core/conversion.h"
#include "core/price_output.h"
#include "core/run_report.h"

namespace qrfx {

RunReaderContext::RunReaderContext(Conversion& conv)
    : output_(conv),
      file_lines_(conv.download.file),
      lines_(file_lines_, conv.window),
      context_{lines_, conv.fields, conv.price, output_, conv.params, conv.clock, conv.block_reader} {}

Status RunReaderContext::Output::Emit(PriceRecord& record) { return EmitPriceRecord(conv_, record); }

void RunReaderContext::Output::Note(std::string text) { AddNote(conv_, std::move(text)); }

}  // namespace qrfx
