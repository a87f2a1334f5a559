#pragma once
// What a reader of an online service sees of its run: the lines it reads,
// the field table it splits them with, the price record it fills, where it
// emits each price and what it may tell the run, and the run's parameters,
// which it only reads. A reader is lines in and prices out, so it can be fed
// from a string as well as from a downloaded file.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/block_reading.h"
#include "core/field_splitter.h"
#include "core/line_reader.h"
#include "core/price_record.h"
#include "core/run_parameters.h"
#include "core/status.h"
#include "platform/clock.h"

namespace qrfx {

/// Where a reader's prices and notes go; the run selects, formats and writes them.
class ReaderOutput {
 public:
  virtual ~ReaderOutput() = default;
  /// Takes one price; not ok when the reading ends there (a failed write).
  virtual Status Emit(PriceRecord& record) = 0;
  /// A note for the run's report, shown once the run is complete.
  virtual void Note(std::string text) = 0;
};

struct ReaderContext {
  LineSource& lines;
  FieldTable& fields;
  PriceRecord& price;
  ReaderOutput& output;
  const RunParameters& params;
  const Clock& clock;
  /// Set while the run may read the input in blocks on several cores.
  BlockReader* block_reader = nullptr;

  Status Emit(PriceRecord& record) { return output.Emit(record); }
  void Note(std::string text) { output.Note(std::move(text)); }
};

/// SplitFields and ConvertField with the context's table, dated against its BegDate.
inline void SplitFields(ReaderContext& ctx, std::string_view line) {
  SplitFields(ctx.fields, ctx.params.BegDate.view(), ctx.clock, line);
}
inline void ConvertField(ReaderContext& ctx, std::int16_t kind, std::string_view raw, FieldValue& value) {
  ConvertField(ctx.fields, ctx.params.BegDate.view(), ctx.clock, kind, raw, value);
}

/// The next line piece of the context's lines; 0, or -1 at the end.
inline std::int16_t ReadInputLine(ReaderContext& ctx, InputLine& line) {
  return ReadInputLine(ctx.lines, line);
}

}  // namespace qrfx
