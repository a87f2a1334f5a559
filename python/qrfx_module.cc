// The _qrfx extension: runs of the converter whose prices come back as
// numpy arrays, and the listing of a MetaStock directory.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "console/stream_console.h"
#include "core/conversion.h"
#include "core/parameter_file.h"
#include "core/run_files.h"
#include "core/value_parsers.h"
#include "databases/database_context.h"
#include "databases/metastock_conversion.h"
#include "databases/metastock_error.h"
#include "databases/metastock_files.h"
#include "databases/metastock_layout.h"
#include "databases/period_selection.h"
#include "databases/text_encoding.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "python/price_columns.h"
#include "run/conversion_run.h"

namespace py = pybind11;

namespace qrfx {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;
/// DOS drive letters and the directories they stand for, as --drive maps them.
using Drives = std::vector<std::pair<std::string, std::string>>;

void MapDrives(Conversion& conv, const Drives& drives) {
  for (const auto& [letter, dir] : drives) {
    if (letter.size() != 1 || !IsAsciiLetter(letter[0]))
      throw py::value_error("a drive is one letter, not '" + letter + "'");
    conv.paths.MapDrive(letter[0], dir);
  }
}

struct RunOutcome {
  int status = 0;
  std::string message;
  int error_number = 0;  // the MetaStock error that set the status, else 0
  std::vector<std::string> notes;
  std::string report;  // the window's text
  PriceColumns prices;
};

// The prices a MetaStock source announces, read before the run, so that the
// columns can be made room for at once (0 for other sources).
std::size_t AnnouncedPrices(const Conversion& run) {
  // The keys that name the source, applied as the run will apply them.
  Conversion conv(run.window, run.clock);
  conv.paths = run.paths;
  for (const auto& [key, value] : run.settings) {
    const std::string_view name = TrimAndUnquote(key);
    if (EqualsIgnoreCase(name, "Service") || EqualsIgnoreCase(name, "ServiceDir"))
      static_cast<void>(ApplyParameter(conv, name, TrimAndUnquote(value)));
  }
  std::size_t prices = 0;
  if (EqualsIgnoreCase(conv.params.Service.view(), "METASTOCK")) {
    ConversionDatabaseContext reading(conv);
    MetaStockDirectory dir;
    ReadMetaStockDirectory(reading.context(), FindMetaStockDataDir(reading.context()), dir);
    for (const IssueInfo& issue : dir.issues) prices += issue.number_of_records;
  }
  return prices;
}

void Convert(RunOutcome& outcome, Conversion& conv, RecordingConsole& console, bool collect) {
  if (collect) {
    // Room that is never written to is never resident: the upper bound costs
    // nothing, and the columns are not copied as they grow.
    outcome.prices.Reserve(AnnouncedPrices(conv));
    conv.output.receiver = &outcome.prices;
  }
  if (Status status = RunConversion(conv); status.fatal()) {
    // As the program ends on such an error: what was written is kept.
    KeepRunFiles(conv);
    outcome.status = kFileError;
    outcome.error_number = status.fatal_number();
    outcome.message = "ERROR: " + status.text();
  } else {
    // The outcome is in the report.
    outcome.status = conv.report.StatusCode;
    outcome.error_number = outcome.status != 0 ? conv.report.error_number : 0;
    outcome.message =
        conv.report.StatusCode == 0 ? "No errors." : std::string(conv.report.StatusMessage.view());
  }
  outcome.notes = console.notes();
  outcome.report = console.text();
}

// A vector handed to numpy without a copy: the array owns it.
template <typename T>
py::array ToArray(std::vector<T>&& values, py::dtype dtype) {
  auto* owner = new std::vector<T>(std::move(values));
  py::capsule release(owner, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array(dtype, {static_cast<py::ssize_t>(owner->size())}, {static_cast<py::ssize_t>(sizeof(T))},
                   owner->data(), release);
}

template <typename T>
py::array ToArray(std::vector<T>&& values) {
  return ToArray(std::move(values), py::dtype::of<T>());
}

py::dict RunWithSettings(const Settings& settings, const Drives& drives, int jobs, bool collect) {
  RunOutcome outcome;
  RecordingConsole console;
  SystemClock clock;
  Conversion conv(console, clock);
  MapDrives(conv, drives);
  conv.settings = settings;
  conv.jobs = jobs;
  {
    py::gil_scoped_release unlocked;
    Convert(outcome, conv, console, collect);
  }
  py::dict result;
  result["status"] = outcome.status;
  result["message"] = outcome.message;
  result["error_number"] = outcome.error_number;
  result["notes"] = outcome.notes;
  result["report"] = py::bytes(outcome.report);
  if (collect) {
    PriceColumns& p = outcome.prices;
    py::dict columns;
    columns["symbol"] = ToArray(std::move(p.symbol));
    columns["date"] = ToArray(std::move(p.date), py::dtype("datetime64[ns]"));
    columns["open"] = ToArray(std::move(p.open));
    columns["high"] = ToArray(std::move(p.high));
    columns["low"] = ToArray(std::move(p.low));
    columns["close"] = ToArray(std::move(p.close));
    columns["volume"] = ToArray(std::move(p.volume));
    columns["open_interest"] = ToArray(std::move(p.open_interest));
    result["columns"] = columns;
    py::list symbols;
    for (const std::string& s : p.symbols) symbols.append(Cp1252ToUtf8(s));
    result["symbols"] = symbols;
  }
  return result;
}

// The stored date yymmdd (years from 1900) as its day, or None.
py::object ListedDay(float stored) {
  if (!(stored > 0.0f) || stored > kLastDatabaseDate) return py::none();
  const long date = static_cast<long>(stored);
  return py::make_tuple(date / 10000 + 1900, date / 100 % 100, date % 100);
}

py::dict ListMetaStock(const std::string& path, const Drives& drives) {
  SilentConsole console;
  SystemClock clock;
  Conversion conv(console, clock);
  MapDrives(conv, drives);
  ConversionDatabaseContext reading(conv);
  MetaStockDirectory dir;
  {
    py::gil_scoped_release unlocked;
    ReadMetaStockDirectory(reading.context(), MetaStockDataDirOf(reading.context(), path), dir);
  }
  py::list rows;
  for (const IssueInfo& issue : dir.issues) {
    const std::string name(issue.long_name.empty() ? issue.name.view() : issue.long_name.view());
    const char period = issue.period >= 33 && issue.period < 127 ? issue.period : '?';
    rows.append(py::make_tuple(
        Cp1252ToUtf8(IssueSymbol(issue)), Cp1252ToUtf8(TrimAndUnquote(name)), std::string(1, period),
        FieldLetters(issue.field_bits), ListedDay(issue.start_date), ListedDay(issue.end_date),
        ReadPriceFileState(reading.context().files, dir, issue).text, issue.price_file_name()));
  }
  py::dict result;
  result["data_dir"] = dir.real_dir;
  result["rows"] = rows;
  result["error_number"] = dir.master_error;
  result["message"] =
      dir.master_error != 0 ? std::string("ERROR: ") + MetaStockErrorText(dir.master_error) : "";
  return result;
}

}  // namespace
}  // namespace qrfx

PYBIND11_MODULE(_qrfx, m) {
  m.doc() = "The converter's runs, for the qrfx package.";
  m.def("run", &qrfx::RunWithSettings, py::arg("settings"), py::arg("drives"), py::arg("jobs") = 0,
        py::arg("collect") = true,
        "Runs a conversion with parameter keys as --set takes them; with collect, its prices as arrays.");
  m.def("list_metastock", &qrfx::ListMetaStock, py::arg("path"), py::arg("drives"),
        "The issues of a MetaStock directory as tuples.");
}
