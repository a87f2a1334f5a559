#include "core/window_sink.h"

#include <algorithm>

#include "core/conversion.h"
#include "core/output_form.h"

namespace qrfx {

std::unique_ptr<PriceSink> WindowSink::For(const Conversion& conv, const std::string& /*target*/) {
  if (!conv.params.OutputData.empty()) return nullptr;
  return std::make_unique<WindowSink>();
}

int WindowSink::Open(Conversion& conv, const std::string& /*target*/) {
  header_due_ = conv.params.Form.header;
  return 0;
}

Status WindowSink::WriteLine(Conversion& conv, char* line, std::size_t n) {
  if (header_due_) {
    header_due_ = false;
    char header[kMaxHeader];
    const std::size_t length = FormatHeader(conv.params.Form, conv.params.OutputFmt, header);
    // The window's lines end in a line feed alone.
    std::string text(header, length);
    std::erase(text, '\r');
    conv.PrintText(text);
  }
  line[n++] = '\n';
  conv.PrintText(std::string_view(line, n));
  return CheckWindowOutput(conv);
}

}  // namespace qrfx
