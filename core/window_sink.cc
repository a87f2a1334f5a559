#include "core/window_sink.h"

#include <algorithm>

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_report.h"

namespace qrfx {
namespace {

constexpr char kStandardOutput[] = "standard output";

}  // namespace

std::unique_ptr<PriceSink> WindowSink::For(const Conversion& conv, const std::string& /*target*/) {
  if (!conv.params.OutputData.empty()) return nullptr;
  return std::make_unique<WindowSink>();
}

int WindowSink::Open(Conversion& conv, const std::string& /*target*/) {
  header_due_ = conv.params.form.header;
  return 0;
}

Status WindowSink::WriteLine(Conversion& conv, char* line, std::size_t n) {
  if (header_due_) {
    header_due_ = false;
    char header[kMaxHeader];
    const std::size_t length = FormatHeader(conv.params.form, conv.params.OutputFmt, header);
    // The window's lines end in a line feed alone.
    std::string text(header, length);
    std::erase(text, '\r');
    conv.PrintText(text);
  }
  line[n++] = '\n';
  conv.PrintText(std::string_view(line, n));
  return Written(conv);
}

bool WindowSink::Keep(Conversion& conv) {
  // A failed write reports the output lost itself.
  static_cast<void>(Written(conv));
  return true;
}

Status WindowSink::Written(Conversion& conv) {
  if (lost_) return Status::Error(kFileError);
  // The sink a run starts with, until its output is opened.
  if (!conv.params.OutputData.empty()) return {};
  const int error = conv.window.WriteError();
  if (error == 0) return {};
  lost_ = true;
  NoteFileError(conv, "write the price lines to", kStandardOutput, error);
  return ReportRunError(conv, kFileError, kStandardOutput);
}

}  // namespace qrfx
