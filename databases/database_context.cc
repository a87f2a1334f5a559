/*
 * Gives a database reader its view of one conversion, as a DatabaseContext made mostly of
 * references. What the reader emits, notes or shows passes through Output to the conversion it was
 * built on. Securities wraps each task so that it can run on another Conversion: the wrapper
 * builds a fresh context there over the same files, and the task's prices and notes land in that
 * conversion. The context must not be used once its ConversionDatabaseContext is gone.
 */
#include "databases/database_context.h"

#include "core/conversion.h"
#include "core/price_output.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "databases/security_reading.h"

namespace qrfx {

// Members are built in the order the header declares them; folders_ has to come first because
// securities_ and context_ keep references to the files in it.
ConversionDatabaseContext::ConversionDatabaseContext(Conversion& conv)
    : folders_(std::in_place, conv.paths),
      output_(conv),
      securities_(conv, *folders_),
      context_{*folders_, conv.price, output_, conv.params, conv.clock, securities_} {}

// folders_ stays empty here; files belongs to the caller and must outlive this object.
ConversionDatabaseContext::ConversionDatabaseContext(Conversion& conv, DatabaseFiles& files)
    : output_(conv), securities_(conv, files), context_{files,       conv.price, output_,
                                                        conv.params, conv.clock, securities_} {}

Status ConversionDatabaseContext::Output::Emit(PriceRecord& record) { return EmitPriceRecord(conv_, record); }

void ConversionDatabaseContext::Output::Note(std::string text) { AddNote(conv_, std::move(text)); }

Status ConversionDatabaseContext::Output::ReportError(ReportKind kind, std::string_view name) {
  return ReportRunError(conv_, kind, name);
}

void ConversionDatabaseContext::Output::FileNotice(std::string_view name, long line) {
  ReportFileNotice(conv_, name, line);
}

void ConversionDatabaseContext::Output::NoteFileError(std::string_view doing, std::string_view written_name,
                                                      int error) {
  qrfx::NoteFileError(conv_, doing, written_name, error);
}

void ConversionDatabaseContext::Output::NoteUnmatchedTickers(const std::vector<std::string>& tickers) {
  qrfx::NoteUnmatchedTickers(conv_, tickers);
}

void ConversionDatabaseContext::Output::PrintText(std::string_view text) { conv_.PrintText(text); }

void ConversionDatabaseContext::Output::ShowProgress(const ProgressEvent& event) {
  conv_.window.ShowProgress(event);
}

std::int64_t ConversionDatabaseContext::Output::Emitted() const { return conv_.emitted_count; }

void ConversionDatabaseContext::Output::ReserveSecurityNames(std::string_view symbol, std::string_view name) {
  qrfx::ReserveSecurityNames(conv_, symbol, name);
}

// A later call replaces the status and message of an earlier one. The number is narrowed to 16
// bits, and StatusCode is kFileError whatever the number.
void ConversionDatabaseContext::Output::NoteDatabaseError(int number, std::string_view text) {
  conv_.report.StatusCode = kFileError;
  conv_.report.StatusMessage = "ERROR: ";
  conv_.report.StatusMessage.append(text);
  conv_.report.error_number = static_cast<std::int16_t>(number);
}

void ConversionDatabaseContext::Securities::Plan(std::size_t securities) {
  PlanSecurities(conv_, securities);
}

Status ConversionDatabaseContext::Securities::Convert(DatabaseTask task,
                                                      std::function<void(bool ended)> written, bool last) {
  // A security converted on another core reads into a conversion of its own.
  DatabaseFiles& files = files_;
  // The capture binds to the files object itself, not to the local name, so the function may still
  // run after Convert has returned.
  auto convert = [&files, task = std::move(task)](Conversion& into) {
    ConversionDatabaseContext reading(into, files);
    return task(reading.context());
  };
  return ConvertSecurity(conv_, std::move(convert), std::move(written), last);
}

Status ConversionDatabaseContext::Securities::Finish() { return FinishSecurities(conv_); }

}  // namespace qrfx
