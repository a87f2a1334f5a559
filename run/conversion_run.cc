#include "run/conversion_run.h"

#include "core/conversion.h"
#include "core/output_form.h"
#include "core/parameter_file.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "core/value_parsers.h"
#include "databases/database_context.h"
#include "databases/metastock_conversion.h"
#include "databases/metastock_sink.h"
#include "databases/period_selection.h"
#include "platform/file_status.h"
#include "platform/output_file.h"
#include "run/block_pipeline.h"
#include "run/run_reader_context.h"
#include "run/service_table.h"
#include "services/csv_prices.h"

namespace qrfx {
namespace {

// The price sinks of the layers above core, which a run's output asks
// before core's own (core/run_files.cc). A new one is one row here.
constexpr SinkChoice kAddedSinks[] = {
    MetaStockSink::For,  // a MetaStock form: OutputData is the directory
};

// True when two DOS paths name one existing file, whatever their texts.
template <std::size_t A, std::size_t B>
bool SameExistingFile(const Conversion& conv, const PathText<A>& a, const PathText<B>& b) {
  if (a.empty() || b.empty()) return false;
  return IsSameFile(a.Resolve(conv.paths), b.Resolve(conv.paths));
}

// The output would overwrite an input: the same text, or another path to the same file.
bool OutputIsInput(const Conversion& conv, const PathText<254>& input) {
  const auto& output = conv.params.OutputData;
  if (input.empty() || output.empty()) return false;
  return input.view() == output.view() || SameExistingFile(conv, input, output);
}

// A date bound as the database readers take it: mm/dd/yy, or mm/dd/yyyy
// where the parameter file gave the century ("01/01/00" alone would read as 2000).
std::string BoundText(std::string_view date, std::string_view written) {
  if (FourDigitYear(written) < 0 || date.size() < 6) return std::string(date);
  const long month_day = ParseInteger(date.substr(0, 2)) * 100 + ParseInteger(date.substr(3, 2));
  const long year = (DatabaseDateBound(date, written) - month_day) / 10000 + 1900;
  return std::string(date.substr(0, 6)) + std::to_string(year);
}

// A run that wrote not one price says why it may have found none: the dates
// bound what a database gives, the layout what a download gives.
void NoteNoPrice(Conversion& conv) {
  const RunParameters& p = conv.params;
  if (IsDatabaseService(p.Service.view())) {
    AddNote(conv, "no price between BegDate and EndDate: " + BoundText(p.BegDate.view(), p.beg_date_written) +
                      " to " + BoundText(p.EndDate.view(), p.end_date_written) +
                      (p.Update ? " newer than \"" + p.OutputData.written() + "\" holds" : ""));
  } else {
    AddNote(conv, "no price in \"" + p.DnldData.written() + "\"" +
                      (p.Update ? " newer than \"" + p.OutputData.written() + "\" holds" : ""));
  }
}

// A run stopped before its reader: the completion notice, and the result.
Status EndEarly(Conversion& conv, Status result) {
  FinishRun(conv);
  return result;
}

}  // namespace

Status RunConversion(Conversion& conv) {
  if (conv.run_in_progress) return {};
  // Cleared however the run ends, a MetaStock error's exception included.
  struct InProgress {
    Conversion& conv;
    explicit InProgress(Conversion& c) : conv(c) { conv.run_in_progress = true; }
    ~InProgress() {
      conv.run_in_progress = false;
      conv.window.ShowNotes(conv.report.notes);
      conv.window.Flush();
    }
  } guard(conv);
  conv.paths.ForgetListings();
  conv.report.notes.clear();
  conv.window.ShowNotes({});  // the last run's count goes as this one starts
  const Status parsed = ParseParameterFile(conv);
  // Nothing is written, the status file included, before it is known that
  // the status file is one this program may replace.
  if (!ClaimStatusFile(conv)) return Status::Error(kFileError);
  // 1 tells the caller that the parameter file could not be read.
  if (!parsed.ok()) return Status::Error(kParameterError);
  // Any other outcome is in the report and the status.
  if (Status converted = ConvertData(conv); converted.fatal()) return converted;
  CloseRunFiles(conv);
  return {};
}

Status OpenRunFiles(Conversion& conv) {
  RunParameters& p = conv.params;
  conv.emitted_count = 0;
  Status result;
  UseSinks(conv.output, kAddedSinks);
  if (int error = OpenRunOutput(conv); error != 0) {
    // A database that cannot be written has said why already.
    if (error > 0) NoteFileError(conv, "create", p.OutputData.written(), error);
    result = ReportRunError(conv, kFileError, p.OutputData.view());
  }
  // A reader of a set of files opens each itself.
  if (!p.DnldData.empty() && !ReadsFileSet(p.Service.view()) &&
      !OpenDownloadFile(conv.download, conv.paths, p.DnldData.view(), p.DnldData.written())) {
    NoteFileError(conv, "open", p.DnldData.written(), conv.download.file.error());
    result = ReportRunError(conv, kFileError, p.DnldData.view());
  }
  return result;
}

void EndInterruptedRun(Conversion& conv) {
  conv.output.sink->Abandon();  // the securities' files already in place stay
  CloseRunFiles(conv);          // nothing is left to put in place
  conv.report.StatusCode = kFileError;
  conv.report.StatusMessage = "Conversion interrupted.";
  conv.report.error_number = 0;
  WriteStatusFile(conv);
}

Status ConvertData(Conversion& conv) {
  RunParameters& p = conv.params;
  PrintBanner(conv);
  // Opening the output empties it: it must not be the run's own parameter file either.
  if (OutputIsInput(conv, p.DnldData) || OutputIsInput(conv, p.TickData) ||
      SameExistingFile(conv, conv.ParameterFileName, p.OutputData)) {
    return EndEarly(conv, ReportRunError(conv, kParameterError, "Output Data"));
  }
  if (const char* fault = OutputParameterFault(p); fault != nullptr) {
    return EndEarly(conv, ReportRunError(conv, kParameterError, fault));
  }
  NormalizeDate(p.BegDate, "", conv.clock);
  NormalizeDate(p.EndDate, "", conv.clock);
  if (IsDatabaseService(p.Service.view())) {
    p.DnldData.clear();
  } else if (p.DnldData.empty()) {
    return EndEarly(conv, ReportRunError(conv, kParameterError, "Dnld Data"));
  }
  if (IsDatabaseService(p.Service.view()) && !p.TickData.empty() && p.TickData.Test(conv.paths) != kPathFile)
    AddNote(conv, "TickData \"" + p.TickData.written() + "\" names no file: every security is converted");
  // A form that shows times where the run holds intraday bars decides its
  // columns before the header is written.
  RunInputFiles inputs(conv);
  if (p.form.time_when_intraday && ((EqualsIgnoreCase(p.Service.view(), "METASTOCK") &&
                                     MetaStockHoldsIntraday(ConversionDatabaseContext(conv).context())) ||
                                    (ReadsFileSet(p.Service.view()) && CsvHoldsTimes(inputs, p)))) {
    AddTimeColumn(p.OutputFmt);
  }
  if (Status opened = OpenRunFiles(conv); !opened.ok()) return EndEarly(conv, opened);
  ResetPriceRecord(conv.price);
  ShowServiceProgress(conv);

  Status result;
  if (const ServiceInfo* chosen = FindService(p.Service.view())) {
    ParallelReading blocks(conv);  // a reader of one-line quotes may use every core
    result = chosen->reader(conv);
    // The program ends on a database error: nothing more of the run is shown.
    if (result.fatal()) return result;
    if (result.ok() && conv.emitted_count == 0) NoteNoPrice(conv);
  } else {
    static_cast<void>(ReportRunError(conv, kParameterError, "Service Name"));  // the result stays 0
  }

  CloseRunFiles(conv);
  FinishRun(conv);
  if (!conv.check_only)
    static_cast<void>(RemoveFile("QRTMP.DNL"));  // a leftover of the old download step; usually absent
  return result;
}

}  // namespace qrfx
