#include "core/run_files.h"

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/receiver_sink.h"
#include "core/run_report.h"
#include "core/security_files_sink.h"
#include "core/sqlite_sink.h"
#include "core/text_file_sink.h"
#include "core/window_sink.h"
#include "platform/interrupt_cleanup.h"
#include "platform/output_file.h"

namespace qrfx {
namespace {

// A MetaStock form's target when no sink the run added writes the directory: refused.
class NoMetaStockSink final : public PriceSink {
 public:
  int Open(Conversion& conv, const std::string& /*target*/) override {
    AddNote(conv, "cannot write \"" + conv.params.OutputData.written() +
                      "\" as a MetaStock directory: this program cannot write one");
    return -1;
  }
  bool TakesLines() const override { return false; }
};

std::unique_ptr<PriceSink> NoMetaStockSinkFor(const Conversion& conv, const std::string& /*target*/) {
  if (conv.params.form.sink != OutputSink::kMetaStock) return nullptr;
  return std::make_unique<NoMetaStockSink>();
}

// Core's sinks of a run's prices, asked after those the run added; the
// first that takes them is the run's. A new target is a PriceSink of its
// own and one row here (or in the table of the layer that knows its files).
constexpr SinkChoice kSinks[] = {
    ReceiverSink::For,       // a program that takes the prices itself
    WindowSink::For,         // no OutputData
    NoMetaStockSinkFor,      // a MetaStock form that no added sink took
    SqliteSink::For,         // a SQLite form, or a .sqlite or .db file
    SecurityFilesSink::For,  // a folder, a pattern with %s, or a style of a file per security
    TextFileSink::For,       // any other file
};

}  // namespace

OutputStream::OutputStream() : sink(std::make_unique<WindowSink>()) { UseSinks(*this, {}); }
OutputStream::~OutputStream() = default;

void UseSinks(OutputStream& out, std::span<const SinkChoice> added) {
  out.sinks.assign(added.begin(), added.end());
  out.sinks.insert(out.sinks.end(), std::begin(kSinks), std::end(kSinks));
}

int OpenRunOutput(Conversion& conv) {
  const RunParameters& p = conv.params;
  OutputStream& out = conv.output;
  // What the last run left open is thrown away (its files already put in place stay).
  out.sink = std::make_unique<WindowSink>();
  out.checked_symbol.clear();
  out.checked_name.clear();
  out.symbol_names.Clear();
  // The output replaces its file only when the run ends; until then the
  // previous one stays as it was.
  const std::string target = p.OutputData.empty() ? std::string() : p.OutputData.Resolve(conv.paths);
  if (conv.check_only && !p.OutputData.empty()) {
    // Only whether it could be written (a security's file as one named
    // "_"); the lines go nowhere.
    std::string checked = target, head, tail;
    if (p.form.sink == OutputSink::kMetaStock) {
      while (checked.size() > 1 && checked.back() == '/') checked.pop_back();
      checked = FolderOf(checked) + "/_";  // the directory is made beside it
    } else if (!WritesDatabase(p) && SplitSecurityPath(conv, target, head, tail)) {
      checked = head + "_" + tail;
    }
    if (int error = CheckCanCreate(checked); error != 0) return error;
    out.sink = std::make_unique<TextFileSink>(false);
    return out.sink->Open(conv, kNullDevice);
  }
  for (SinkChoice choose : out.sinks) {
    std::unique_ptr<PriceSink> sink = choose(conv, target);
    if (!sink) continue;
    const int error = sink->Open(conv, target);
    if (error == 0) out.sink = std::move(sink);  // else nothing is open, as before the run
    return error;
  }
  return 0;
}

SecurityNames::Name& FormSymbolName(Run& run, std::string_view symbol) {
  const SymbolRule rule = run.params.form.symbols;
  char natural[kMaxFormSymbol];
  const char* end = AppendFormSymbol(natural, rule, symbol);
  return run.output.symbol_names.Give(
      symbol, std::string_view(natural, static_cast<std::size_t>(end - natural)),
      [rule](std::string_view name, int n) { return DistinctFormSymbol(rule, name, n); });
}

void ReserveSecurityNames(Run& run, std::string_view symbol, std::string_view name) {
  if (run.params.form.symbols != SymbolRule::kAsIs) FormSymbolName(run, symbol);
  run.output.sink->ReserveSecurity(symbol);
  if (!name.empty()) {
    // As the prices will carry it.
    BoundedText<79> upper(symbol);
    UpperCaseInPlace(upper);
    run.output.sink->NameSecurity(upper.view(), name);
  }
}

bool RunOutputIsOpen(const Run& run) { return run.output.sink->IsOpen(); }

Status LoseRunOutput(Conversion& conv) {
  conv.output.sink->CloseFailed();
  ReportLostOutput(conv);
  return Status::Error(kFileError);
}

void DiscardRunOutput(Run& run) { run.output.sink->Discard(); }

void CloseRunFiles(Conversion& conv) {
  PriceSink& sink = *conv.output.sink;
  // A signal that waited for the database ends the run before anything is kept.
  sink.YieldToInterrupt();
  DeferInterrupts();
  if (!sink.Keep(conv)) ReportLostOutput(conv);
  CloseDownloadFile(conv.download);
  SettleInterruptOutcome(conv);
  ResumeInterrupts();
}

void KeepRunFiles(Conversion& conv) {
  conv.output.sink->KeepWritten(conv);
  CloseDownloadFile(conv.download);
}

PathKind TestPath(const RunSettings& settings, std::string_view path) { return settings.paths.Test(path); }

void AppendBackslash(std::string& path) {
  if (path.empty() || path.back() != '\\') path.push_back('\\');
}

}  // namespace qrfx
