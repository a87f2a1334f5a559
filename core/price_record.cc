#include "core/price_record.h"

#include <charconv>
#include <cstring>

#include "core/conversion.h"

namespace qrfx {
namespace {

char* AppendQuoted(char* out, std::string_view text) {
  *out++ = '"';
  std::memcpy(out, text.data(), text.size());
  out += text.size();
  *out++ = '"';
  return out;
}

// "%.4f": the digits printf gives, without a locale.
char* AppendFixed4(char* out, double value) {
  // 400 characters hold every finite double at 4 decimals.
  return std::to_chars(out, out + 400, value, std::chars_format::fixed, 4).ptr;
}

}  // namespace

void ResetPriceRecord(Conversion& conv) {
  PriceRecord& r = conv.price;
  r.Symbol.clear();
  r.Date = "00/00/00";
  r.Open = r.Close = r.Change = r.High = r.Low = 0.0;
  r.Volume = 0;
}

std::size_t FormatOutputLine(const Conversion& conv, char* out) {
  const PriceRecord& r = conv.price;
  char* p = out;
  for (int i = 0; i < kMaxOutputColumns; ++i) {
    std::int16_t column = conv.params.OutputFmt[static_cast<std::size_t>(i)];
    if (column <= 0) break;
    if (p != out) *p++ = ',';
    switch (column) {
      case kSymbolColumn: p = AppendQuoted(p, r.Symbol.view()); break;
      case kDateColumn: p = AppendQuoted(p, r.Date.view()); break;
      case kTypeColumn: p = AppendQuoted(p, "PRC"); break;
      case kOpenColumn: p = AppendFixed4(p, r.Open); break;
      case kCloseColumn: p = AppendFixed4(p, r.Close); break;
      case kChangeColumn: p = AppendFixed4(p, r.Change); break;
      case kHighColumn: p = AppendFixed4(p, r.High); break;
      case kLowColumn: p = AppendFixed4(p, r.Low); break;
      case kVolumeColumn: p = std::to_chars(p, p + 16, r.Volume).ptr; break;
      default: break;
    }
  }
  return static_cast<std::size_t>(p - out);
}

std::int16_t EmitPriceRecord(Conversion& conv) {
  PriceRecord& r = conv.price;
  if (conv.output.lost) return kFileError;
  if (r.Symbol.empty() || r.Date.empty() || !(r.Close > 0.0)) return 0;
  UpperCaseInPlace(r.Symbol);

  char line[kMaxOutputLine];
  std::size_t n = FormatOutputLine(conv, line);
  if (conv.output.file.IsOpen()) {
    line[n++] = '\r';
    line[n++] = '\n';
    conv.output.file.Write(std::string_view(line, n));
    if (conv.output.file.Failed()) {
      conv.output.file.Close();
      ReportLostOutput(conv);
      return kFileError;
    }
  } else {
    line[n++] = '\n';
    conv.PrintText(std::string_view(line, n));
  }
  ++conv.emitted_count;
  ShowProgress(conv, 0);
  return 0;
}

}  // namespace qrfx
