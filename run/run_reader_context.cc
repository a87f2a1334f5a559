/*
 * Binds a service reader to one run: lines and files come in through the run's download, and
 * prices, notes and errors go back to the run's conversion. A reader either takes the lines of the
 * download the run has already opened, or lists the input files and opens them one after another.
 * Both ways share the single download file of the conversion, so only one input is open at a time.
 */
#include "run/run_reader_context.h"

#include "core/conversion.h"
#include "core/price_output.h"
#include "core/run_report.h"
#include "platform/file_set.h"
#include "platform/file_status.h"

namespace qrfx {

RunReaderContext::RunReaderContext(Conversion& conv)
    : output_(conv),
      file_lines_(conv.download.file),
      lines_(file_lines_, conv.window),
      files_(conv),
      context_{lines_,      conv.fields, conv.price,        output_,
               conv.params, conv.clock,  conv.block_reader, &files_} {
  // A block read on another core goes on counting the lines before it.
  lines_.StartCount(conv.download.line_number, conv.download.lines_ended);
}

Status RunReaderContext::Output::Emit(PriceRecord& record) { return EmitPriceRecord(conv_, record); }

void RunReaderContext::Output::Note(std::string text) { AddNote(conv_, std::move(text)); }

Status RunReaderContext::Output::ReportError(ReportKind kind, std::string_view name) {
  return ReportRunError(conv_, kind, name);
}

// For a plain name the result is true without checking that the file exists; that shows at Open.
// For a set it tells whether the listing found files before the output was skipped, so a folder
// holding only the output gives true and adds no input.
bool RunInputFiles::List(std::vector<InputFile>& inputs) {
  const RunParameters& p = conv_.params;
  FileSet set = ListFileSet(conv_.paths, p.DnldData.view(), p.DnldData.written());
  if (!set.is_set) {
    inputs.push_back({conv_.paths.Resolve(p.DnldData.view(), p.DnldData.written()), p.DnldData.written(),
                      std::string(p.DnldData.view())});
    return true;
  }
  const std::string output = p.OutputData.empty() ? std::string() : conv_.paths.Resolve(p.OutputData.view());
  for (std::string& real : set.files) {
    // The output being replaced is no input.
    if (!output.empty() && IsSameFile(real, output)) continue;
    inputs.push_back({real, real, real});
  }
  return !set.files.empty();
}

void RunInputFiles::Protect(const InputFile& file) { conv_.output.sink->ProtectInput(file.real); }

// The name is set before opening so that it is already this file's if opening fails. The returned
// source belongs to this object and is valid until the next Open or Close.
LineSource* RunInputFiles::Open(const InputFile& file) {
  Close();
  conv_.download.name = file.reported;
  if (!conv_.download.file.Open(file.real)) return nullptr;
  file_lines_.emplace(conv_.download.file);
  return &lines_.emplace(*file_lines_, conv_.window);
}

void RunInputFiles::NoteOpenFailure(const InputFile& file) {
  NoteFileError(conv_, "open", file.written, conv_.download.file.error());
}

// Does nothing unless an Open succeeded, so the destructor leaves a download opened by the run
// alone. The progress goes first because it refers to the file lines.
void RunInputFiles::Close() {
  if (!lines_) return;
  lines_.reset();
  file_lines_.reset();
  CloseDownloadFile(conv_.download);
}

}  // namespace qrfx
