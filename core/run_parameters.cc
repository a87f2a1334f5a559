/*
 * Builds a run's parameters from defaults, then the parameter file, then the command line's
 * settings. ParseParameterFile sets that order, and both sources go through ApplyParameter key by
 * key, so the order of the keys matters. A refused output value does not stop the parse: its key
 * is remembered, and OutputParameterFault returns it when asked afterwards.
 */
#include "core/run_parameters.h"

#include "core/conversion.h"
#include "core/field_splitter.h"
#include "core/value_parsers.h"

namespace qrfx {
namespace {

template <std::size_t N>
void SetUpperCased(BoundedText<N>& field, std::string_view value) {
  field = value;
  UpperCaseInPlace(field);
}

std::int16_t ColumnId(std::string_view name) {
  struct Entry {
    const char* name;
    std::int16_t id;
  };
  static constexpr Entry kColumns[] = {
      {"Symbol", kSymbolColumn},     {"Date", kDateColumn},           {"Type", kTypeColumn},
      {"Open", kOpenColumn},         {"Close", kCloseColumn},         {"Last", kCloseColumn},
      {"Price", kCloseColumn},       {"Change", kChangeColumn},       {"High", kHighColumn},
      {"Low", kLowColumn},           {"Volume", kVolumeColumn},       {"Vol", kVolumeColumn},
      {"Time", kTimeColumn},         {"OpenInt", kOpenIntColumn},     {"Period", kPeriodColumn},
      {"Currency", kCurrencyColumn}, {"Namespace", kNamespaceColumn},
  };
  for (const Entry& e : kColumns)
    if (EqualsIgnoreCase(name, e.name)) return e.id;
  // An unknown name gets the same mark as an unused place, and ParseColumnList still goes on to
  // the names after it.
  return kColumnEnd;
}

// Remembers the first key whose value was refused.
void Take(RunParameters& p, const char* key, bool taken) {
  if (!taken && p.RefusedKey == nullptr) p.RefusedKey = key;
}

// A style sets the whole form and the columns; keys after it refine them.
// An empty value goes back to the default form and columns.
void ApplyOutputStyle(RunParameters& p, std::string_view value) {
  if (value.empty()) {
    const RunParameters defaults;
    p.Form = defaults.Form;
    p.OutputFmt = defaults.OutputFmt;
    p.OutputStyle.clear();
    return;
  }
  const NamedStyle* style = FindOutputStyle(value);
  // Leaves before anything is assigned, so an unknown style keeps the form and columns set so far.
  if (style == nullptr) return Take(p, "OutputStyle", false);
  p.Form = style->form;
  p.OutputFmt = style->columns;
  p.OutputStyle = style->name;
  if (style->namespace_name != nullptr) p.Namespace = style->namespace_name;
}

}  // namespace

void ParseColumnList(RunParameters& p, std::string_view value) {
  // An earlier, longer list must not show through behind a shorter one.
  p.OutputFmt.fill(kColumnEnd);
  // Up to 50 names between commas, each as a split text field: its first 20
  // characters, trimmed and unquoted. The list ends at the first empty name.
  for (int i = 0; i < kMaxFields; ++i) {
    std::size_t comma = value.find(',');
    std::string_view name = TrimAndUnquote(value.substr(0, std::min(comma, kMaxFieldChars)));
    // "Symbol,Last,,High" gives kSymbolColumn and kCloseColumn and stops at the empty third name;
    // High is not read.
    if (name.empty()) break;
    // Names beyond the array are still parsed but not stored.
    if (i < kMaxOutputColumns) p.OutputFmt[static_cast<std::size_t>(i)] = ColumnId(name);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

void ApplyParameter(Conversion& conv, std::string_view key, std::string_view value) {
  RunParameters& p = conv.params;
  auto is = [&](const char* name) { return EqualsIgnoreCase(key, name); };
  if (is("Service")) {
    SetUpperCased(p.Service, value);
  } else if (is("ServiceDir") || is("Directory")) {
    SetUpperCased(p.ServiceDir, value);
    p.ServiceDirWritten.assign(value.substr(0, decltype(p.ServiceDir)::kCapacity));
  } else if (is("TickData") || is("Ticker")) {
    SetUpperCased(p.TickData, value);
    p.TickDataWritten.assign(value.substr(0, decltype(p.TickData)::kCapacity));
  } else if (is("DnldData") || is("Download") || is("Downloaded")) {
    SetUpperCased(p.DnldData, value);
    p.DnldDataWritten.assign(value.substr(0, decltype(p.DnldData)::kCapacity));
  } else if (is("OutputData") || is("InputData") || is("Input") || is("Output")) {
    // InputData and Input also name the output here; the downloaded input is DnldData.
    SetUpperCased(p.OutputData, value);
    p.OutputDataWritten.assign(value.substr(0, decltype(p.OutputData)::kCapacity));
  } else if (is("OutputFmt") || is("InputFmt")) {
    ParseColumnList(p, value);
  } else if (is("HistFlg")) {
    // Keeps the low 16 bits: a parsed 65535 is stored as -1, 65536 as 0.
    p.HistFlg = static_cast<std::int16_t>(static_cast<std::uint16_t>(ParseInteger(value)));
  } else if (is("Range")) {
    // Can only switch the flag on; another value leaves HistFlg as it was.
    if (!value.empty() && (value[0] == 'H' || value[0] == 'h')) p.HistFlg = 1;
  } else if (is("BegDate")) {
    p.BegDate = value;
    // Taken from the value itself, so the year does not depend on what the BegDate field keeps.
    p.BegYear = static_cast<std::int16_t>(WrittenFullYear(value));
  } else if (is("EndDate")) {
    p.EndDate = value;
    p.EndYear = static_cast<std::int16_t>(WrittenFullYear(value));
  } else if (is("Frequency")) {
    // Only the first letter counts, "weekly" giving 'W'; an empty value stores a null character,
    // not the default 'D'.
    p.Frequency = value.empty() ? '\0' : ToUpperAscii(value[0]);
  } else if (is("VolumeDiv")) {
    // Keeps the low 8 bits, so a parsed 200 becomes -56.
    p.VolumeDiv = static_cast<std::int8_t>(static_cast<std::uint8_t>(ParseInteger(value)));
  } else if (is("OutputStyle")) {
    // Replaces the whole form, so a style on the command line also discards a Separator from the
    // file.
    ApplyOutputStyle(p, value);
  } else if (is("DateFormat")) {
    Take(p, "DateFormat", SetDateFormat(p.Form, value));
  } else if (is("Header")) {
    Take(p, "Header", SetHeader(p.Form, value));
  } else if (is("Separator")) {
    Take(p, "Separator", SetSeparator(p.Form, value));
  } else if (is("Quote")) {
    Take(p, "Quote", SetQuote(p.Form, value));
  } else if (is("LineEnd")) {
    Take(p, "LineEnd", SetLineEnd(p.Form, value));
  } else if (is("Currency")) {
    SetUpperCased(p.Currency, value.empty() ? std::string_view("USD") : value);
  } else if (is("Namespace")) {
    p.Namespace = value;
  }
}

// Ask this once all keys are applied, since OutputData may come after the style that needs it. A
// refused key goes before a SQLite form without a target; nullptr means neither was found.
const char* OutputParameterFault(const RunParameters& p) {
  if (p.RefusedKey != nullptr) return p.RefusedKey;
  if (p.Form.sink == OutputSink::kSqlite && p.OutputData.empty()) return "Output Data";
  return nullptr;
}

namespace {

// The key=value lines of the file ParameterFileName names.
std::int16_t ReadParameterLines(Conversion& conv) {
  TextFileReader file;
  std::string real = conv.paths.Resolve(conv.ParameterFileName.view(), conv.parameter_file_written);
  if (!file.Open(real)) {
    ReportError(conv, kFileError, conv.ParameterFileName.view(), 0);
    return 1;
  }
  char line[256];
  for (;;) {
    long n = file.ReadLine(line, 253);
    if (n < 0) break;
    std::string_view text(line, static_cast<std::size_t>(n));
    // The mark counts only as the very first character.
    if (!text.empty() && (text[0] == ';' || text[0] == '#')) continue;
    std::size_t eq = text.find('=');
    std::string_view key = text.substr(0, eq);
    // Only the first '=' splits: "Output=a=b.txt" gives "a=b.txt". A line without one is all key
    // with an empty value, so "Currency" alone sets USD.
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : text.substr(eq + 1);
    ApplyParameter(conv, TrimAndUnquote(key), TrimAndUnquote(value));
  }
  file.Close();
  return 0;
}

}  // namespace

std::int16_t ParseParameterFile(Conversion& conv) {
  // Drops the last run's values, its RefusedKey included.
  conv.params = RunParameters{};
  // Settings alone are enough for a run; with neither a name nor settings the file is still tried.
  // When it cannot be opened, the settings are not applied.
  if (!conv.ParameterFileName.empty() || conv.settings.empty()) {
    if (ReadParameterLines(conv) != 0) return 1;
  }
  for (const auto& [key, value] : conv.settings)
    ApplyParameter(conv, TrimAndUnquote(key), TrimAndUnquote(value));
  return 0;
}

}  // namespace qrfx
