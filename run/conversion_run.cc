#include "run/conversion_run.h"

#include "core/conversion.h"
#include "databases/metastock_conversion.h"
#include "databases/telechart.h"
#include "platform/file_status.h"
#include "platform/output_file.h"
#include "run/block_pipeline.h"
#include "services/aol.h"
#include "services/compuserve.h"
#include "services/delphi.h"
#include "services/genie.h"
#include "services/prodigy.h"

namespace qrfx {
namespace {

using Reader = std::int16_t (*)(Conversion&);

struct ServiceEntry {
  const char* name;
  Reader reader;
};

// Compared in this order, without regard to case; the first match runs.
// One line per service, kept apart so each can be added on its own.
constexpr ServiceEntry kServices[] = {
    {"COMPUSERVE", ReadCompuServeFile},

    {"PRODIGY", ReadProdigyFile},

    {"TELECHART", ReadTeleChartDatabase},

    {"DELPHI", ReadDelphiCapture},

    {"GENIE", ReadGenieCapture},

    {"AOL", ReadAolCapture},

    {"METASTOCK", ReadMetaStockDatabase},
};

bool IsDatabaseService(std::string_view service) {
  return EqualsIgnoreCase(service, "TELECHART") || EqualsIgnoreCase(service, "METASTOCK");
}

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

// A run stopped before its reader: the completion notice, and the result.
std::int16_t EndEarly(Conversion& conv, std::int16_t result) {
  FinishRun(conv);
  return result;
}

}  // namespace

std::int16_t RunConversion(Conversion& conv) {
  if (conv.run_in_progress) return 0;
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
  std::int16_t parsed = ParseParameterFile(conv);
  // Nothing is written, the status file included, before it is known that
  // the status file is one this program may replace.
  if (!ClaimStatusFile(conv)) return 2;
  if (parsed != 0) return 1;
  static_cast<void>(ConvertData(conv));  // its outcome is in the report and the status
  return CloseRunFiles(conv);
}

std::int16_t OpenRunFiles(Conversion& conv) {
  RunParameters& p = conv.params;
  conv.emitted_count = 0;
  std::int16_t result = 0;
  if (int error = OpenRunOutput(conv); error != 0) {
    // A database that cannot be written has said why already.
    if (error > 0) NoteFileError(conv, "create", p.OutputData.written(), error);
    result = ReportRunError(conv, kFileError, p.OutputData.view());
  }
  if (!p.DnldData.empty() && OpenDownloadFile(conv, p.DnldData.view(), p.DnldData.written()) != 0) {
    NoteFileError(conv, "open", p.DnldData.written(), conv.download.file.error());
    result = ReportRunError(conv, kFileError, p.DnldData.view());
  }
  return result;
}

std::int16_t ConvertData(Conversion& conv) {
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
  if (std::int16_t opened = OpenRunFiles(conv); opened != 0) return EndEarly(conv, opened);
  ResetPriceRecord(conv);
  ShowProgress(conv, 1);

  std::int16_t result = 0;
  const ServiceEntry* chosen = nullptr;
  for (const ServiceEntry& s : kServices) {
    if (EqualsIgnoreCase(p.Service.view(), s.name)) {
      chosen = &s;
      break;
    }
  }
  if (chosen) {
    ParallelReading blocks(conv);  // a reader of one-line quotes may use every core
    result = chosen->reader(conv);
  } else {
    static_cast<void>(ReportRunError(conv, kParameterError, "Service Name"));  // the result stays 0
  }

  ShowProgress(conv, -1);
  CloseRunFiles(conv);
  FinishRun(conv);
  if (!conv.check_only)
    static_cast<void>(RemoveFile("QRTMP.DNL"));  // a leftover of the old download step; usually absent
  return result;
}

}  // namespace qrfx
