/*
 * Fills a run's parameters from key=value text, first the lines of a parameter file and then the
 * settings given beside it. ParseParameterFile starts from defaults and sends every pair through
 * ApplyParameter, which matches the key without regard to case and stores the value in the run's
 * params. Pairs act in the order they come, so a later one overrides an earlier one. Mistakes do
 * not stop the reading: they become notes in the run's report, and the first refused value also
 * leaves its key in params, where OutputParameterFault finds it afterwards.
 */
#include "core/parameter_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/conversion.h"
#include "core/field_splitter.h"
#include "core/output_form.h"
#include "core/run_report.h"
#include "core/value_parsers.h"

namespace qrfx {
namespace {

template <std::size_t N>
void SetUpperCased(BoundedText<N>& field, std::string_view value) {
  field = value;
  UpperCaseInPlace(field);
}

// Several names share an id: Last and Price both select the close, Vol the volume. An unknown name
// gives kColumnEnd, the same value that ends a column list, so a caller storing the result
// unchecked ends the list there.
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
  return kColumnEnd;
}

// Remembers the first key whose value was refused, and says what it takes.
void Take(Run& run, const char* key, std::string_view value, bool taken, const char* values) {
  if (taken) return;
  AddNote(run,
          std::string(key) + ": \"" + std::string(value) + "\" is not a value it takes (" + values + ")");
  if (run.params.refused_key == nullptr) run.params.refused_key = key;
}

// A style sets the whole form and the columns; keys after it refine them.
// An empty value goes back to the default form and columns.
void ApplyOutputStyle(Run& run, std::string_view value) {
  // The whole form is replaced, so DateFormat, Header, Separator, Quote and LineEnd keys have no
  // effect when they come before OutputStyle. Returning to the default leaves Namespace alone,
  // even if an earlier style set it.
  RunParameters& p = run.params;
  if (value.empty()) {
    const RunParameters defaults;
    p.form = defaults.form;
    p.OutputFmt = defaults.OutputFmt;
    p.OutputStyle.clear();
    return;
  }
  const NamedStyle* style = FindOutputStyle(value);
  if (style == nullptr) {
    std::string names;
    for (std::string_view name : OutputStyleNames()) names += (names.empty() ? "" : ", ") + std::string(name);
    return Take(run, "OutputStyle", value, false, names.c_str());
  }
  p.form = style->form;
  p.OutputFmt = style->columns;
  p.OutputStyle = style->name;
  if (style->namespace_name != nullptr) p.Namespace = style->namespace_name;
}

// The names of a column list, as split fields would hold them: up to 50
// texts between commas, each its first 20 characters, trimmed and unquoted.
std::array<BoundedText<kMaxFieldChars>, kMaxFields> ColumnNames(std::string_view value) {
  std::array<BoundedText<kMaxFieldChars>, kMaxFields> names;
  for (auto& name : names) {
    std::size_t comma = value.find(',');
    // When no comma is left, npos is larger than kMaxFieldChars, so the same min also bounds the
    // last name. The cut comes before the trimming, so leading blanks use up part of the
    // allowance.
    name = TrimAndUnquote(value.substr(0, std::min(comma, kMaxFieldChars)));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return names;
}

}  // namespace

// Replaces the whole list. Filling it with kColumnEnd first means a short list is already
// terminated. Reading goes on after an unknown name so that further unknown names are noted too:
// "Date,Foo,Close" stores the date, the end mark and the close, and the columns end before Foo.
// Names past kMaxOutputColumns are still checked but not stored.
void ParseColumnList(Run& run, std::string_view value) {
  RunParameters& p = run.params;
  p.OutputFmt.fill(kColumnEnd);
  const auto names = ColumnNames(value);
  bool ended = false;
  for (int i = 0; i < kMaxFields; ++i) {
    std::string_view name = names[static_cast<std::size_t>(i)].view();
    if (name.empty()) {
      // Only an empty name with more after it is a mistake; the list's end is not.
      if (!ended && i + 1 < kMaxFields && !names[static_cast<std::size_t>(i) + 1].empty())
        AddNote(run, "OutputFmt: an empty name ends the columns; the names after it are not written");
      break;
    }
    std::int16_t id = ColumnId(name);
    if (i < kMaxOutputColumns) p.OutputFmt[static_cast<std::size_t>(i)] = id;
    if (id == kColumnEnd) {
      AddNote(run, "OutputFmt: \"" + std::string(name) + "\" is not a column" +
                       (ended ? "" : "; the columns end before it"));
      ended = true;
    }
  }
}

// Serves only the notes about unknown keys; the suggestion is never applied. The list repeats the
// names ApplyParameter accepts, so a key added there belongs here as well. On a tie the earlier
// entry wins, because a candidate must be strictly closer. An empty key is as far from each name
// as that name is long, which yields "Jobs".
std::string_view NearestParameterKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "Service",       "ServiceDir",     "Directory",    "TickData",   "Ticker",  "DnldData",
      "Download",      "Downloaded",     "OutputData",   "InputData",  "Input",   "Output",
      "OutputFmt",     "InputFmt",       "HistFlg",      "Range",      "BegDate", "EndDate",
      "Frequency",     "VolumeDiv",      "OutputStyle",  "DateFormat", "Header",  "Separator",
      "Quote",         "LineEnd",        "Currency",     "Namespace",  "Jobs",    "DnldFmt",
      "DnldSeparator", "DnldDateFormat", "DecimalComma", "DnldSymbol", "Update"};
  // Edit distance over letters compared without regard to case.
  auto distance = [](std::string_view a, std::string_view b) {
    // One row of the edit-distance table is enough: after round i, row[j] is the cost of turning
    // the first i letters of a into the first j of b. For "Rang" against "Range" the last cell is
    // 1, one insertion.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        // The cell is about to be overwritten, yet the next column needs its old value as its
        // diagonal, so it is saved first.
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

// Returns false only for an unknown key. A known key with a refused value still returns true,
// since Take has already noted it, so callers add no second note.
bool ApplyParameter(Run& run, std::string_view key, std::string_view value) {
  RunParameters& p = run.params;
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
    ParseColumnList(run, value);
  } else if (is("HistFlg")) {
    // Keeps the low 16 bits read as signed: 65537 gives 1 and 65535 gives -1.
    p.HistFlg = static_cast<std::int16_t>(static_cast<std::uint16_t>(ParseInteger(value)));
  } else if (is("Range")) {
    // Any value not starting with H leaves HistFlg as it was, so Range can switch it on but not
    // off.
    if (!value.empty() && (value[0] == 'H' || value[0] == 'h')) p.HistFlg = 1;
  } else if (is("BegDate")) {
    p.BegDate = value;
    // The text as written is kept beside BegDate, cut to 63 characters; EndDate does the same.
    p.beg_date_written.assign(value.substr(0, 63));
  } else if (is("EndDate")) {
    p.EndDate = value;
    p.end_date_written.assign(value.substr(0, 63));
  } else if (is("Frequency")) {
    p.Frequency = value.empty() ? '\0' : ToUpperAscii(value[0]);
  } else if (is("VolumeDiv")) {
    // Keeps the low 8 bits read as signed, so 100 stays 100 but 200 becomes -56.
    p.VolumeDiv = static_cast<std::int8_t>(static_cast<std::uint8_t>(ParseInteger(value)));
  } else if (is("Jobs")) {
    p.Jobs = ParseInteger(value);
  } else if (is("Update")) {
    // The YES and NO words of the Header key.
    OutputForm words;
    const bool taken = SetHeader(words, value);
    Take(run, "Update", value, taken, "YES, NO");
    if (taken) p.Update = words.header;
  } else if (is("OutputStyle")) {
    ApplyOutputStyle(run, value);
  } else if (is("DateFormat")) {
    Take(run, "DateFormat", value, SetDateFormat(p.form, value),
         "MM/DD/YY, MM/DD/YYYY, YYYY-MM-DD, YYYYMMDD, DD.MM.YYYY, YYYY/MM/DD");
  } else if (is("Header")) {
    Take(run, "Header", value, SetHeader(p.form, value), "YES, NO");
  } else if (is("Separator")) {
    Take(run, "Separator", value, SetSeparator(p.form, value), "COMMA, TAB, SEMICOLON");
  } else if (is("Quote")) {
    Take(run, "Quote", value, SetQuote(p.form, value), "DOUBLE, NONE");
  } else if (is("LineEnd")) {
    Take(run, "LineEnd", value, SetLineEnd(p.form, value), "CRLF, LF");
  } else if (is("Currency")) {
    SetUpperCased(p.Currency, value.empty() ? std::string_view("USD") : value);
  } else if (is("Namespace")) {
    p.Namespace = value;
  } else if (is("DnldSeparator")) {
    Take(run, "DnldSeparator", value, SetInputSeparator(p.dnld_layout, value), "COMMA, TAB, SEMICOLON");
  } else if (is("DnldDateFormat")) {
    Take(run, "DnldDateFormat", value, SetInputDateForm(p.dnld_layout, value),
         "ISO, YYYY-MM-DD, YYYYMMDD, MM/DD/YYYY, MM/DD/YY, DD.MM.YYYY, DD/MM/YYYY, YYYY/MM/DD");
  } else if (is("DecimalComma")) {
    Take(run, "DecimalComma", value, SetDecimalComma(p.dnld_layout, value), "YES, NO");
  } else if (is("DnldSymbol")) {
    SetInputSymbol(p.dnld_layout, value);
  } else if (is("DnldFmt")) {
    Take(run, "DnldFmt", value, SetInputColumns(p.dnld_layout, value),
         "column names such as Symbol, Date, Time, Open, High, Low, Close, Volume, OpenInt, Skip");
  } else {
    return false;
  }
  return true;
}

// Returns what to name in an error, or nullptr when there is nothing to report. It is meaningful
// only after all parameters are applied, since the sink and OutputData may be set in either order.
// A refused value takes precedence over a missing output path.
const char* OutputParameterFault(const RunParameters& p) {
  if (p.refused_key != nullptr) return p.refused_key;
  if (p.form.sink != OutputSink::kText && p.OutputData.empty()) return "Output Data";
  return nullptr;
}

namespace {

// The key=value lines of the file ParameterFileName names.
Status ReadParameterLines(Conversion& conv) {
  TextFileReader file;
  std::string real = conv.ParameterFileName.Resolve(conv.paths);
  if (!file.Open(real)) {
    NoteFileError(conv, "open the parameter file", conv.ParameterFileName.written(), file.error());
    return ReportRunError(conv, kFileError, conv.ParameterFileName.view());
  }
  char line[256];
  long line_number = 1;  // a long line read in pieces keeps its number
  for (long n; (n = file.ReadLine(line, 253)) >= 0;) {
    std::string_view text(line, static_cast<std::size_t>(n));
    long this_line = line_number;
    // Only a piece that ends in a newline completes its line, so the number advances after the
    // last piece.
    if (!text.empty() && text.back() == '\n') ++line_number;
    // The mark counts only as the very first character; a line with a blank before it is read as a
    // key.
    if (!text.empty() && (text[0] == ';' || text[0] == '#')) continue;
    std::size_t eq = text.find('=');
    // Without "=" the whole line is the key and the value is empty, so "Header" acts like
    // "Header=". Only the first "=" splits; later ones stay in the value.
    std::string_view key = TrimAndUnquote(text.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : text.substr(eq + 1);
    // Notes from here on belong to this line, which lets the loop below prefix them without
    // touching earlier ones.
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
  return {};
}

}  // namespace

// The file is read when one is named, or when there are no settings at all; settings alone need no
// file. If the file cannot be opened, its error is returned before any setting is applied.
// Settings come last, so they override the file's values.
Status ParseParameterFile(Conversion& conv) {
  conv.params = RunParameters{};
  if (!conv.ParameterFileName.empty() || conv.settings.empty()) {
    if (Status read = ReadParameterLines(conv); !read.ok()) return read;
  }
  for (const auto& [key, value] : conv.settings) {
    std::string_view k = TrimAndUnquote(key);
    std::size_t noted = conv.report.notes.size();
    if (!ApplyParameter(conv, k, TrimAndUnquote(value))) {
      AddNote(conv, "unknown key \"" + std::string(k) + "\" (the nearest known key is " +
                        std::string(NearestParameterKey(k)) + "); the setting is ignored");
    }
    // Marks the notes this setting added, so they can be told from those of the file's lines.
    for (std::size_t i = noted; i < conv.report.notes.size(); ++i) conv.report.notes[i].insert(0, "--set: ");
  }
  return {};
}

}  // namespace qrfx
