#include "core/run_parameters.h"

#include "core/conversion.h"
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
      {"Symbol", kSymbolColumn}, {"Date", kDateColumn},       {"Type", kTypeColumn},
      {"Open", kOpenColumn},     {"Close", kCloseColumn},     {"Last", kCloseColumn},
      {"Price", kCloseColumn},   {"Change", kChangeColumn},   {"High", kHighColumn},
      {"Low", kLowColumn},       {"Volume", kVolumeColumn},   {"Vol", kVolumeColumn},
      {"Time", kTimeColumn},     {"OpenInt", kOpenIntColumn},
  };
  for (const Entry& e : kColumns)
    if (EqualsIgnoreCase(name, e.name)) return e.id;
  return kColumnEnd;
}

}  // namespace

void ParseColumnList(Conversion& conv, std::string_view value) {
  RunParameters& p = conv.params;
  p.OutputFmt.fill(kColumnEnd);
  conv.fields.ConfigureComma(kMaxFields, kText);
  SplitFields(conv, value);
  for (int i = 0; i < kMaxFields; ++i) {
    std::string_view name = conv.fields.Value[static_cast<std::size_t>(i)].text.view();
    if (name.empty()) break;
    if (i < kMaxOutputColumns) p.OutputFmt[static_cast<std::size_t>(i)] = ColumnId(name);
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
    SetUpperCased(p.OutputData, value);
    p.OutputDataWritten.assign(value.substr(0, decltype(p.OutputData)::kCapacity));
  } else if (is("OutputFmt") || is("InputFmt")) {
    ParseColumnList(conv, value);
  } else if (is("HistFlg")) {
    p.HistFlg = static_cast<std::int16_t>(static_cast<std::uint16_t>(ParseInteger(value)));
  } else if (is("Range")) {
    if (!value.empty() && (value[0] == 'H' || value[0] == 'h')) p.HistFlg = 1;
  } else if (is("BegDate")) {
    p.BegDate = value;
    p.BegDateWritten.assign(value.substr(0, 63));
  } else if (is("EndDate")) {
    p.EndDate = value;
    p.EndDateWritten.assign(value.substr(0, 63));
  } else if (is("Frequency")) {
    p.Frequency = value.empty() ? '\0' : ToUpperAscii(value[0]);
  } else if (is("VolumeDiv")) {
    p.VolumeDiv = static_cast<std::int8_t>(static_cast<std::uint8_t>(ParseInteger(value)));
  }
}

std::int16_t ParseParameterFile(Conversion& conv) {
  conv.params = RunParameters{};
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
    if (!text.empty() && (text[0] == ';' || text[0] == '#')) continue;
    std::size_t eq = text.find('=');
    std::string_view key = text.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : text.substr(eq + 1);
    ApplyParameter(conv, TrimAndUnquote(key), TrimAndUnquote(value));
  }
  file.Close();
  return 0;
}

}  // namespace qrfx
