#include "core/price_record.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/conversion.h"

namespace qrfx {
namespace {

char* AppendQuoted(char* out, std::string_view text) {
  *out++ = '"';
  CopyText(out, text.data(), text.size());
  out += text.size();
  *out++ = '"';
  return out;
}

}  // namespace

// "%.4f": the digits printf gives, without a locale. Values below 2^49 are
// written from their exact binary value m * 2^-s: times 10^4 = 625 * 2^4 it
// is m * 625 (below 2^63) * 2^(4 - s), whose integer part and remainder give
// the digits, rounded to nearest with ties to even as printf rounds. Larger
// values, infinities and NaNs go to std::to_chars.
char* AppendFixed4(char* out, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased >= 1023 + 49) {
    // 400 characters hold every finite double at 4 decimals.
    return std::to_chars(out, out + 400, value, std::chars_format::fixed, 4).ptr;
  }
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int shift = 1074 - 4;  // subnormals: mantissa * 2^-1074
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    shift = 1075 - biased - 4;  // at least 0 here
  }
  std::uint64_t scaled = mantissa * 625;
  std::uint64_t units = 0;  // value * 10^4, rounded
  if (shift == 0) {
    units = scaled;
  } else if (shift < 64) {
    units = scaled >> shift;
    std::uint64_t remainder = scaled - (units << shift);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (units & 1) != 0)) ++units;
  }  // else the value is below 2^-50 and rounds to 0.0000
  if (bits >> 63) *out++ = '-';
  out = std::to_chars(out, out + 24, units / 10000).ptr;
  unsigned fraction = static_cast<unsigned>(units % 10000);
  out[0] = '.';
  out[1] = static_cast<char>('0' + fraction / 1000);
  out[2] = static_cast<char>('0' + fraction / 100 % 10);
  out[3] = static_cast<char>('0' + fraction / 10 % 10);
  out[4] = static_cast<char>('0' + fraction % 10);
  return out + 5;
}

void ResetPriceRecord(Conversion& conv) {
  PriceRecord& r = conv.price;
  r.Symbol.clear();
  r.Date = "00/00/00";
  r.Open = r.Close = r.Change = r.High = r.Low = 0.0;
  r.Volume = 0;
  r.Time = -1;
  r.OpenInt = 0.0;
}

namespace {

// hh:mm:ss of an hhmmss time; nothing for a price without one.
char* AppendTime(char* p, std::int32_t hhmmss) {
  if (hhmmss < 0 || hhmmss > 999999) return p;
  const int parts[3] = {hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) *p++ = ':';
    *p++ = static_cast<char>('0' + parts[i] / 10);
    *p++ = static_cast<char>('0' + parts[i] % 10);
  }
  return p;
}

}  // namespace

std::size_t FormatOutputLine(const Conversion& conv, const PriceRecord& r, char* out) {
  char* p = out;
  for (int i = 0; i < kMaxOutputColumns; ++i) {
    std::int16_t column = conv.params.OutputFmt[static_cast<std::size_t>(i)];
    if (column <= 0) break;
    if (p != out) *p++ = ',';
    switch (column) {
      case kSymbolColumn:
        p = AppendQuoted(p, r.Symbol.view());
        break;
      case kDateColumn:
        p = AppendQuoted(p, r.Date.view());
        break;
      case kTypeColumn:
        p = AppendQuoted(p, "PRC");
        break;
      case kOpenColumn:
        p = AppendFixed4(p, r.Open);
        break;
      case kCloseColumn:
        p = AppendFixed4(p, r.Close);
        break;
      case kChangeColumn:
        p = AppendFixed4(p, r.Change);
        break;
      case kHighColumn:
        p = AppendFixed4(p, r.High);
        break;
      case kLowColumn:
        p = AppendFixed4(p, r.Low);
        break;
      case kVolumeColumn:
        p = std::to_chars(p, p + 21, r.Volume).ptr;
        break;
      case kTimeColumn:
        p = AppendTime(p, r.Time);
        break;
      case kOpenIntColumn:
        p = AppendFixed4(p, r.OpenInt);
        break;
      default:
        break;
    }
  }
  return static_cast<std::size_t>(p - out);
}

std::int16_t EmitPriceRecord(Conversion& conv, PriceRecord& r) {
  if (conv.output.lost) return kFileError;
  if (r.Symbol.empty() || r.Date.empty() || !(r.Close > 0.0)) return 0;
  UpperCaseInPlace(r.Symbol);

  if (conv.output.file.IsOpen()) {
    // The line is formatted straight into the output buffer where there is room.
    char local[kMaxOutputLine];
    char* line = conv.output.file.Reserve(kMaxOutputLine);
    char* out = line ? line : local;
    std::size_t n = FormatOutputLine(conv, r, out);
    if (std::memchr(out, '\n', n) != nullptr) {
      // A symbol from a database file may hold a line feed: the output is a
      // text file, so every line feed is written as CR LF.
      std::memcpy(local, out, n);
      local[n++] = '\n';
      conv.output.file.WriteText(std::string_view(local, n));
    } else {
      out[n++] = '\r';
      out[n++] = '\n';
      if (line) {
        conv.output.file.Commit(n);
      } else {
        conv.output.file.Write(std::string_view(local, n));
      }
    }
    if (conv.output.file.Failed()) {
      conv.output.file.Close();
      ReportLostOutput(conv);
      return kFileError;
    }
  } else {
    char line[kMaxOutputLine];
    std::size_t n = FormatOutputLine(conv, r, line);
    line[n++] = '\n';
    conv.PrintText(std::string_view(line, n));
  }
  ++conv.emitted_count;
  ShowSymbolProgress(conv, r.Symbol.view());
  return 0;
}

}  // namespace qrfx
