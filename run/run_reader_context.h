#pragma once
// A reader's context over a run's conversion: the download is its lines,
// its prices go through EmitPriceRecord and its notes into the run's report.

#include <cstdint>
#include <string>

#include "core/reader_context.h"
#include "run/reading_progress.h"

namespace qrfx {

struct Conversion;

class RunReaderContext {
 public:
  explicit RunReaderContext(Conversion& conv);
  RunReaderContext(const RunReaderContext&) = delete;
  RunReaderContext& operator=(const RunReaderContext&) = delete;

  ReaderContext& context() { return context_; }

 private:
  class Output final : public ReaderOutput {
   public:
    explicit Output(Conversion& conv) : conv_(conv) {}
    Status Emit(PriceRecord& record) override;
    void Note(std::string text) override;

   private:
    Conversion& conv_;
  };

  Output output_;
  FileLines file_lines_;
  ReadingProgress lines_;  // shown in the window as they are read
  ReaderContext context_;
};

/// Runs a service reader over a run's conversion; the service table's rows
/// call their readers through it.
template <Status (*Read)(ReaderContext&)>
Status ReadInRun(Conversion& conv) {
  RunReaderContext reading(conv);
  return Read(reading.context());
}

}  // namespace qrfx
