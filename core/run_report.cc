#include "core/run_report.h"

#include <charconv>
#include <cstring>

#include "core/conversion.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

constexpr int kBoxWidth = 78;
constexpr std::size_t kMessageChars = 79;  // an 80-character message buffer
constexpr std::size_t kNameChars = 40;

using Message = BoundedText<kMessageChars>;

void BorderLine(Conversion& conv) { FormatBoxLine(conv, 0, 0, kBoxWidth, '+', '+', nullptr, '-', false); }
void TextLine(Conversion& conv, const char* text, bool centre) {
  FormatBoxLine(conv, 0, 0, kBoxWidth, '|', '|', text, ' ', centre);
}

// Drops what the run has written to an output still open (the files it
// opened are deleted, a database rolled back) and closes the run files; then
// records the error for the status file.
void EndRunWithError(Conversion& conv, std::int16_t kind, const Message& message) {
  if (RunOutputIsOpen(conv)) DiscardRunOutput(conv);
  CloseRunFiles(conv);
  conv.report.StatusCode = kind;
  conv.report.StatusMessage = message.view();
}

}  // namespace

std::int16_t FormatBoxLine(Conversion& conv, int left_margin, int inner_margin, int width, char left,
                           char right, const char* text, char fill, bool centre) {
  std::string line;
  line.reserve(static_cast<std::size_t>(width) + 16);
  line.append(static_cast<std::size_t>(left_margin > 0 ? left_margin : 0), ' ');
  line += left;
  line.append(static_cast<std::size_t>(inner_margin > 0 ? inner_margin : 0), ' ');
  int used;
  if (text == nullptr) {
    line.append(static_cast<std::size_t>(width - 2 > 0 ? width - 2 : 0), fill);
    used = width - 2;
  } else {
    int length = static_cast<int>(std::strlen(text));
    int lead = centre ? (width - length - 2) / 2 : 0;
    if (lead < 0) lead = 0;
    line.append(static_cast<std::size_t>(lead), ' ');
    line += text;
    used = lead + length;
  }
  int trailing = width - used - inner_margin - 2;
  if (trailing > 0) line.append(static_cast<std::size_t>(trailing), ' ');
  line += right;
  line += '\n';
  conv.PrintText(line);
  return 0;
}

std::int16_t PrintBoxedMessage(Conversion& conv, std::string_view text) {
  Message m(text);
  conv.PrintText("\n");
  BorderLine(conv);
  TextLine(conv, m.c_str(), false);
  BorderLine(conv);
  conv.PrintText("\n");
  return 0;
}

std::int16_t ReportError(Conversion& conv, std::int16_t kind, std::string_view name, std::int16_t line) {
  name = name.substr(0, kNameChars);
  Message message;
  if (kind == kParameterError) {
    message = "Invalid/Undefined Parameter:";
    message.append(name);
  } else if (kind == kFileError && line <= 0) {
    message = "Can't Process File:";
    message.append(name);
  } else if (kind == kFileError) {
    message = "Error in File:";
    message.append(name);
    message.append(" (Line ");
    char digits[24];  // room to spare: GCC cannot tell that a 16-bit number fits in 8
    char* end = std::to_chars(digits, digits + sizeof digits, line).ptr;
    message.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    message.append(")");
    PrintBoxedMessage(conv, message.view());
    return 0;
  } else {
    return 0;
  }
  PrintBoxedMessage(conv, message.view());
  EndRunWithError(conv, kind, message);
  return kind;
}

void ReportLostOutput(Conversion& conv) {
  conv.output.lost = true;
  if (!conv.output.real_path.empty()) RemoveFile(conv.output.real_path);
  ReportError(conv, kFileError, conv.params.OutputData.view(), -1);
}

std::int16_t PrintBanner(Conversion& conv) {
  Message product("Tarvelle Conversion Filter Version ");
  product.append(QRFX_VERSION);
  conv.PrintText("\n");
  BorderLine(conv);
  TextLine(conv, product.c_str(), true);
  TextLine(conv, "", true);
  TextLine(conv, "", true);
  TextLine(conv, "", true);
  BorderLine(conv);
  conv.PrintText("\n");
  return 0;
}

std::int16_t ShowProgress(Conversion& conv, std::int16_t mode) {
  if (mode == -1) return 0;
  if (mode == 1) {
    // Room for the longest service name and the line end.
    BoundedText<21 + decltype(conv.params.Service)::kCapacity + 1> m("Converting file for: ");
    m.append(conv.params.Service.view());
    m.append("\n");
    conv.PrintText(m.view());
    return 0;
  }
  ShowSymbolProgress(conv, conv.price.Symbol.view());
  return 0;
}

void ShowSymbolProgress(Conversion& conv, std::string_view symbol) {
  if (conv.params.OutputData.empty()) return;
  if (SameText(symbol, conv.report.LastShownSymbol.view())) return;
  BoundedText<kMessageChars + 14> m("Processing: ");
  m.append(symbol);
  m.append("\n");
  conv.PrintText(m.view());
  conv.report.LastShownSymbol = symbol;
}

void ShowRenamedSymbol(Conversion& conv, std::string_view symbol, std::string_view written_as) {
  BoundedText<2 * kMessageChars + 40> m("Symbol ");
  m.append(symbol);
  m.append(" is written as ");
  m.append(written_as);
  m.append(" (the output style's naming rule)\n");
  conv.PrintText(m.view());
}

void WriteStatusFile(Conversion& conv) {
  if (conv.StatusFileName.empty()) return;
  FileWriter file;
  if (!file.Create(conv.paths.Resolve(conv.StatusFileName.view(), conv.status_file_written))) return;
  if (conv.report.StatusCode == 0) conv.report.StatusMessage = "No errors.";
  char digits[8];
  char* end = std::to_chars(digits, digits + sizeof digits, conv.report.StatusCode).ptr;
  file.Write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  file.Write(" ");
  file.Write(conv.report.StatusMessage.view());
  file.Write("\r\n");
  file.Close();
}

std::int16_t FinishRun(Conversion& conv) {
  WriteStatusFile(conv);
  conv.PrintText("\n");
  BorderLine(conv);
  TextLine(conv, "Conversion complete.", false);
  // One file per security: OutputData names their folder or pattern.
  const bool files_written = !conv.output.created.empty();
  if (!conv.params.OutputData.empty() &&
      (files_written || TestPath(conv, conv.params.OutputData.view()) == kPathFile)) {
    Message m("Output data is in ");
    m.append(conv.params.OutputData.view());
    m.append(".");
    TextLine(conv, m.c_str(), false);
  }
  BorderLine(conv);
  conv.PrintText("\n");
  return 0;
}

}  // namespace qrfx
