#include "core/price_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/conversion.h"
#include "core/output_form.h"

namespace qrfx {
namespace {

// The text in double quotes; a quote inside it doubled where the form says.
char* AppendQuoted(char* out, std::string_view text, bool double_quotes) {
  *out++ = '"';
  if (!double_quotes || text.find('"') == std::string_view::npos) {
    CopyText(out, text.data(), text.size());
    out += text.size();
  } else {
    for (char c : text) {
      if (c == '"') *out++ = '"';
      *out++ = c;
    }
  }
  *out++ = '"';
  return out;
}

// "%.4f": the digits printf gives, without a locale. Values below 2^49 are
// taken from their exact binary value m * 2^-s: times 10^4 = 625 * 2^4 it
// is m * 625 (below 2^63) * 2^(4 - s), whose integer part and remainder give
// the digits, rounded to nearest with ties to even as printf rounds. Larger
// values, infinities and NaNs return false.
bool Fixed4Units(double value, std::uint64_t& units, bool& negative) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased >= 1023 + 49) return false;
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int shift = 1074 - 4;  // subnormals: mantissa * 2^-1074
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    shift = 1075 - biased - 4;  // at least 0 here
  }
  std::uint64_t scaled = mantissa * 625;
  units = 0;  // value * 10^4, rounded
  if (shift == 0) {
    units = scaled;
  } else if (shift < 64) {
    units = scaled >> shift;
    std::uint64_t remainder = scaled - (units << shift);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (units & 1) != 0)) ++units;
  }  // else the value is below 2^-50 and rounds to 0.0000
  negative = (bits >> 63) != 0;
  return true;
}

}  // namespace

char* AppendFixed4(char* out, double value) {
  std::uint64_t units;
  bool negative;
  if (!Fixed4Units(value, units, negative)) {
    // 400 characters hold every finite double at 4 decimals.
    return std::to_chars(out, out + 400, value, std::chars_format::fixed, 4).ptr;
  }
  if (negative) *out++ = '-';
  out = std::to_chars(out, out + 24, units / 10000).ptr;
  unsigned fraction = static_cast<unsigned>(units % 10000);
  out[0] = '.';
  out[1] = static_cast<char>('0' + fraction / 1000);
  out[2] = static_cast<char>('0' + fraction / 100 % 10);
  out[3] = static_cast<char>('0' + fraction / 10 % 10);
  out[4] = static_cast<char>('0' + fraction % 10);
  return out + 5;
}

double RoundedToFixed4(double value) {
  std::uint64_t units;
  bool negative;
  if (Fixed4Units(value, units, negative) && units < (std::uint64_t{1} << 53)) {
    // Both exact: the quotient is the double nearest to the decimal text,
    // as reading the text back gives.
    const double rounded = static_cast<double>(units) / 10000.0;
    return negative ? -rounded : rounded;
  }
  char text[400];
  char* end = AppendFixed4(text, value);
  double rounded = value;
  std::from_chars(text, end, rounded);
  return rounded;
}

int FullYear(const PriceRecord& record) {
  std::string_view d = record.Date.view();
  int yy = d.size() >= 8 && IsAsciiDigit(d[6]) && IsAsciiDigit(d[7]) ? (d[6] - '0') * 10 + (d[7] - '0') : 0;
  if (record.Year > 0 && record.Year % 100 == yy) return record.Year;
  return yy <= 50 ? 2000 + yy : 1900 + yy;
}

void ResetPriceRecord(Conversion& conv) { ResetPriceRecord(conv.price); }

void ResetPriceRecord(PriceRecord& r) {
  r.Symbol.clear();
  r.Date = "00/00/00";
  r.Open = r.Close = r.Change = r.High = r.Low = 0.0;
  r.Volume = 0;
  r.Time = -1;
  r.OpenInt = 0.0;
  r.Year = 0;
  r.Held = 0;
  r.Period = 'D';
}

namespace {

bool NeedsCsvQuotes(std::string_view text, char separator) {
  for (char c : text)
    if (c == separator || c == '"' || c == '\n' || c == '\r') return true;
  return false;
}

// A text item: in double quotes as the default line has them, or bare,
// unless it holds the separator, a quote or a line break: such an item is
// quoted all the same. A quoted item has its quotes doubled.
char* AppendTextItem(char* out, const OutputForm& form, std::string_view text) {
  if (form.quote) return AppendQuoted(out, text, form.double_quotes);
  if (NeedsCsvQuotes(text, form.separator)) return AppendQuoted(out, text, true);
  CopyText(out, text.data(), text.size());
  return out + text.size();
}

// Weekly and monthly selections make their own period; daily ones keep the
// period of the stored series (intraday bars stay intraday).
char PeriodLetter(char frequency, char stored) {
  if (frequency == 'M' || frequency == 'W') return frequency;
  return IsAsciiLetter(stored) ? ToUpperAscii(stored) : 'D';
}

// False when the form writes a value the input does not hold as an empty item.
bool Shown(const OutputForm& form, const PriceRecord& r, std::uint8_t value) {
  return !form.blank_missing || (r.Held & value) != 0;
}

// Names the symbol under the form's naming rule; a symbol that the rule
// changes, or that takes a variant of a name another holds, is reported
// once a run.
void CheckFormSymbol(Conversion& conv, std::string_view symbol) {
  OutputStream& out = conv.output;
  if (SameText(symbol, out.checked_symbol.view())) return;
  SecurityNames::Name& given = FormSymbolName(conv, symbol);
  out.checked_symbol = symbol;
  out.checked_name = given.name;
  if (given.noted) return;
  given.noted = true;
  if (!given.holder.empty()) {
    char natural[kMaxFormSymbol];
    char* end = AppendFormSymbol(natural, conv.params.Form.symbols, symbol);
    NoteDistinctName(conv, symbol, given.name,
                     std::string_view(natural, static_cast<std::size_t>(end - natural)), given.holder);
  } else if (SymbolChanges(conv.params.Form.symbols, symbol)) {
    NoteRenamedSymbol(conv, symbol, given.name);
  }
}

// The symbol under the form's naming rule: the name the run gave it, else
// what the rule makes of it.
char* AppendNamedSymbol(char* out, const Conversion& conv, std::string_view symbol) {
  const OutputStream& o = conv.output;
  std::string_view name;
  if (SameText(symbol, o.checked_symbol.view())) {
    name = o.checked_name;
  } else if (const SecurityNames::Name* given = o.symbol_names.Find(symbol)) {
    name = given->name;
  } else {
    return AppendFormSymbol(out, conv.params.Form.symbols, symbol);
  }
  std::memcpy(out, name.data(), name.size());
  return out + name.size();
}

}  // namespace

std::size_t FormatOutputLine(const Conversion& conv, const PriceRecord& r, char* out) {
  const RunParameters& params = conv.params;
  const OutputForm& form = params.Form;
  char* p = out;
  for (int i = 0; i < kMaxOutputColumns; ++i) {
    std::int16_t column = params.OutputFmt[static_cast<std::size_t>(i)];
    if (column <= 0) break;
    // Every column after the first is preceded by the separator, also after
    // an empty item (a price without a time), so the columns stay in place.
    if (i > 0) *p++ = form.separator;
    switch (column) {
      case kSymbolColumn:
        if (form.symbols != SymbolRule::kAsIs) {
          p = AppendNamedSymbol(p, conv, r.Symbol.view());
        } else if (form.utf8) {
          char text[3 * decltype(r.Symbol)::kCapacity];
          const char* end = AppendUtf8Symbol(text, r.Symbol.view());
          p = AppendTextItem(p, form, std::string_view(text, static_cast<std::size_t>(end - text)));
        } else {
          p = AppendTextItem(p, form, r.Symbol.view());
        }
        break;
      case kDateColumn:
        if (form.quote) {
          char date[24];
          const auto length = static_cast<std::size_t>(AppendDate(date, form.date, r) - date);
          p = AppendQuoted(p, std::string_view(date, length), form.double_quotes);
        } else {
          p = AppendDate(p, form.date, r);
        }
        break;
      case kTypeColumn:
        p = AppendTextItem(p, form, "PRC");
        break;
      case kOpenColumn:
        if (Shown(form, r, kHeldOpen)) p = AppendFixed4(p, r.Open);
        break;
      case kCloseColumn:
        p = AppendFixed4(p, r.Close);
        break;
      case kChangeColumn:
        if (Shown(form, r, kHeldChange)) p = AppendFixed4(p, r.Change);
        break;
      case kHighColumn:
        if (Shown(form, r, kHeldHigh)) p = AppendFixed4(p, r.High);
        break;
      case kLowColumn:
        if (Shown(form, r, kHeldLow)) p = AppendFixed4(p, r.Low);
        break;
      case kVolumeColumn:
        if (Shown(form, r, kHeldVolume)) p = std::to_chars(p, p + 21, r.Volume).ptr;
        break;
      case kTimeColumn:
        if (r.Time >= 0 || !form.blank_missing) p = AppendTime(p, form.time, r.Time);
        break;
      case kOpenIntColumn:
        if (Shown(form, r, kHeldOpenInt)) p = AppendFixed4(p, r.OpenInt);
        break;
      case kPeriodColumn: {
        const char letter = PeriodLetter(params.Frequency, r.Period);
        p = AppendTextItem(p, form, std::string_view(&letter, 1));
        break;
      }
      case kCurrencyColumn:
        p = AppendTextItem(p, form, params.Currency.view());
        break;
      case kNamespaceColumn:
        p = AppendTextItem(p, form, params.Namespace.view());
        break;
      case kPriceWordColumn:
        CopyText(p, "price", 5);
        p += 5;
        break;
      case kLedgerPColumn:
        *p++ = 'P';
        break;
      default:
        break;
    }
  }
  return static_cast<std::size_t>(p - out);
}

std::int16_t EmitPriceRecord(Conversion& conv, PriceRecord& r) {
  OutputStream& out = conv.output;
  if (out.lost) return kFileError;
  if (r.Symbol.empty() || r.Date.empty() || !(r.Close > 0.0)) return 0;
  UpperCaseInPlace(r.Symbol);
  if (conv.params.Form.symbols != SymbolRule::kAsIs) CheckFormSymbol(conv, r.Symbol.view());

  PriceSink& sink = *out.sink;
  if (std::int16_t failed = sink.StartSecurity(conv, r.Symbol.view()); failed != 0) return failed;
  std::int16_t failed = 0;
  if (sink.TakesLines()) {
    // The line is formatted straight into the sink's buffer where it has room.
    char local[kMaxOutputLine];
    char* room = sink.LineRoom();
    char* line = room != nullptr ? room : local;
    const std::size_t n = FormatOutputLine(conv, r, line);
    if (conv.params.Update && sink.Holds(r, std::string_view(line, n))) return 0;
    failed = sink.WriteLine(conv, line, n);
  } else {
    if (conv.params.Update && sink.Holds(r, {})) return 0;
    failed = sink.WriteRecord(conv, r);
  }
  if (failed != 0) return failed;
  ++conv.emitted_count;
  ShowSymbolProgress(conv, r.Symbol.view());
  return 0;
}

}  // namespace qrfx
