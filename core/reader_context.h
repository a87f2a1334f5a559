#pragma once
// What a reader of an online service sees of its run: the lines it reads,
// the field table it splits them with, the price record it fills, where it
// emits each price and what it may tell the run, and the run's parameters,
// which it only reads. A reader is lines in and prices out, so it can be fed
// from a string as well as from a downloaded file. A reader of a set of
// files (DnldData naming a folder or a wildcard) opens each from its
// InputFiles instead, which a test holds in memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  /// Reports an error that ends the run, of that kind and naming name; its status.
  virtual Status ReportError(ReportKind kind, std::string_view name) = 0;
};

/// One file of a reader's set of inputs, under the names it is shown by.
struct InputFile {
  std::string real;      ///< Where it is read from.
  std::string written;   ///< In the notes.
  std::string reported;  ///< In the framed message and the status.
};

/// The files a reader of a set of files reads, one open at a time.
class InputFiles {
 public:
  virtual ~InputFiles() = default;
  /// The files in the order they are read; false when a set of files holds none.
  virtual bool List(std::vector<InputFile>& files) = 0;
  /// Keeps the run's output from replacing a file the reader is to read.
  virtual void Protect(const InputFile& file) = 0;
  /// Opens a file as the reader's lines, closing the one open before;
  /// nullptr when it cannot be opened.
  virtual LineSource* Open(const InputFile& file) = 0;
  /// Notes why the file last opened could not be.
  virtual void NoteOpenFailure(const InputFile& file) = 0;
  /// Closes the open file.
  virtual void Close() = 0;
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
  /// The files of a reader that opens its input itself; nullptr for others.
  InputFiles* files = nullptr;
  /// Set in a block read on another core: where the reader leaves its first
  /// price, which the run checks against the price before the block.
  BlockStart* block_start = nullptr;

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

/// The next line piece of the context's lines.
[[nodiscard]] inline LineRead ReadInputLine(ReaderContext& ctx, InputLine& line) {
  return ReadInputLine(ctx.lines, line);
}

}  // namespace qrfx
