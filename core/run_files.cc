#include "core/run_files.h"

#include "core/conversion.h"

namespace qrfx {

std::int16_t CloseRunFiles(Conversion& conv) {
  // A failure to write out the last block loses the output as surely as a
  // failure in the middle of the run.
  if (conv.output.file.IsOpen() && !conv.output.file.Keep()) ReportLostOutput(conv);
  CloseDownloadFile(conv);
  return 0;
}

void KeepRunFiles(Conversion& conv) {
  if (conv.output.file.IsOpen() && !conv.output.file.Keep())
    NoteFileError(conv, "write", conv.params.OutputData.written(), conv.output.file.error());
  CloseDownloadFile(conv);
}

PathKind TestPath(const Conversion& conv, std::string_view path) { return conv.paths.Test(path); }

void AppendBackslash(std::string& path) {
  if (path.empty() || path.back() != '\\') path.push_back('\\');
}

}  // namespace qrfx
