#include "core/run_parameters.h"

#include <algorithm>
#include <vector>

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
  bool ended = false;
  for (int i = 0; i < kMaxFields; ++i) {
    std::string_view name = conv.fields.Value[static_cast<std::size_t>(i)].text.view();
    if (name.empty()) {
      // Only an empty name with more after it is a mistake; the list's end is not.
      if (!ended && i + 1 < kMaxFields && !conv.fields.Value[static_cast<std::size_t>(i + 1)].text.empty())
        AddNote(conv, "OutputFmt: an empty name ends the columns; the names after it are not written");
      break;
    }
    std::int16_t id = ColumnId(name);
    if (i < kMaxOutputColumns) p.OutputFmt[static_cast<std::size_t>(i)] = id;
    if (id == kColumnEnd) {
      AddNote(conv, "OutputFmt: \"" + std::string(name) + "\" is not a column" +
                        (ended ? "" : "; the columns end before it"));
      ended = true;
    }
  }
}

std::string_view NearestParameterKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "Service",    "ServiceDir", "Directory", "TickData", "Ticker",    "DnldData",  "Download",
      "Downloaded", "OutputData", "InputData", "Input",    "Output",    "OutputFmt", "InputFmt",
      "HistFlg",    "Range",      "BegDate",   "EndDate",  "Frequency", "VolumeDiv", "Jobs"};
  // Edit distance over letters compared without regard to case.
  auto distance = [](std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        std::size_t above = row[j];
        bool same = ToUpperAscii(a[i - 1]) == ToUpperAscii(b[j - 1]);
        row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
        diagonal = above;
      }
    }
    return row[b.size()];
  };
  std::string_view best = kKeys[0];
  std::size_t best_distance = distance(key, best);
  for (std::string_view candidate : kKeys) {
    std::size_t d = distance(key, candidate);
    if (d < best_distance) {
      best = candidate;
      best_distance = d;
    }
  }
  return best;
}

bool ApplyParameter(Conversion& conv, std::string_view key, std::string_view value) {
  RunParameters& p = conv.params;
  auto is = [&](const char* name) { return EqualsIgnoreCase(key, name); };
  if (is("Service")) {
    SetUpperCased(p.Service, value);
  } else if (is("ServiceDir") || is("Directory")) {
    p.ServiceDir.AssignUpperCased(value);
  } else if (is("TickData") || is("Ticker")) {
    p.TickData.AssignUpperCased(value);
  } else if (is("DnldData") || is("Download") || is("Downloaded")) {
    p.DnldData.AssignUpperCased(value);
  } else if (is("OutputData") || is("InputData") || is("Input") || is("Output")) {
    p.OutputData.AssignUpperCased(value);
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
  } else if (is("Jobs")) {
    p.Jobs = ParseInteger(value);
  } else {
    return false;
  }
  return true;
}

std::int16_t ParseParameterFile(Conversion& conv) {
  conv.params = RunParameters{};
  TextFileReader file;
  std::string real = conv.ParameterFileName.Resolve(conv.paths);
  if (!file.Open(real)) {
    NoteFileError(conv, "open the parameter file", conv.ParameterFileName.written(), file.error());
    static_cast<void>(ReportRunError(conv, kFileError, conv.ParameterFileName.view()));  // always 2
    return 1;
  }
  char line[256];
  long line_number = 1;  // a long line read in pieces keeps its number
  for (long n; (n = file.ReadLine(line, 253)) >= 0;) {
    std::string_view text(line, static_cast<std::size_t>(n));
    long this_line = line_number;
    if (!text.empty() && text.back() == '\n') ++line_number;
    if (!text.empty() && (text[0] == ';' || text[0] == '#')) continue;
    std::size_t eq = text.find('=');
    std::string_view key = TrimAndUnquote(text.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : text.substr(eq + 1);
    std::size_t noted = conv.report.notes.size();
    if (!ApplyParameter(conv, key, TrimAndUnquote(value)) && !key.empty()) {
      AddNote(conv, "unknown key \"" + std::string(key) + "\" (the nearest known key is " +
                        std::string(NearestParameterKey(key)) + "); the line is ignored");
    }
    // What this line did wrong, with where it is.
    for (std::size_t i = noted; i < conv.report.notes.size(); ++i) {
      conv.report.notes[i].insert(
          0, "\"" + conv.ParameterFileName.written() + "\" line " + std::to_string(this_line) + ": ");
    }
  }
  file.Close();
  return 0;
}

}  // namespace qrfx
