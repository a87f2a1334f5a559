#pragma once
// A reader's context over a run's conversion: the download is its lines (or
// DnldData names its files), its prices go through EmitPriceRecord and its
// notes into the run's report.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/reader_context.h"
#include "run/reading_progress.h"

namespace qrfx {

struct Conversion;

/// The files DnldData names, as a file, a folder or a wildcard, through the
/// run's paths; each is shown in the window as it is read.
class RunInputFiles final : public InputFiles {
 public:
  explicit RunInputFiles(Conversion& conv) : conv_(conv) {}
  ~RunInputFiles() override { Close(); }
  RunInputFiles(const RunInputFiles&) = delete;
  RunInputFiles& operator=(const RunInputFiles&) = delete;

  bool List(std::vector<InputFile>& inputs) override;
  void Protect(const InputFile& file) override;
  LineSource* Open(const InputFile& file) override;
  void NoteOpenFailure(const InputFile& file) override;
  void Close() override;

 private:
  Conversion& conv_;
  std::optional<FileLines> file_lines_;
  std::optional<ReadingProgress> lines_;
};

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
    Status ReportError(ReportKind kind, std::string_view name) override;

   private:
    Conversion& conv_;
  };

  Output output_;
  FileLines file_lines_;
  ReadingProgress lines_;  // shown in the window as they are read
  RunInputFiles files_;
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
