#include "run/conversion_run.h"

#include "core/conversion.h"
#include "databases/metastock_conversion.h"
#include "databases/telechart.h"
#include "platform/file_status.h"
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
bool SameExistingFile(const Conversion& conv, std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  return IsSameFile(conv.paths.Resolve(a), conv.paths.Resolve(b));
}

// The output would overwrite an input: the same text, or another path to the same file.
bool OutputIsInput(const Conversion& conv, std::string_view input) {
  const auto& output = conv.params.OutputData;
  if (input.empty() || output.empty()) return false;
  return input == output.view() || SameExistingFile(conv, input, output.view());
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
      conv.window.Flush();
    }
  } guard(conv);
  if (ParseParameterFile(conv) != 0) return 1;
  ConvertData(conv);
  return CloseRunFiles(conv);
}

std::int16_t OpenRunFiles(Conversion& conv) {
  RunParameters& p = conv.params;
  conv.emitted_count = 0;
  std::int16_t result = 0;
  if (!OpenRunOutput(conv)) {
    ReportError(conv, kFileError, p.OutputData.view(), -1);
    result = 2;
  }
  if (!p.DnldData.empty() && OpenDownloadFile(conv, p.DnldData.view(), p.DnldDataWritten) != 0) {
    ReportError(conv, kFileError, p.DnldData.view(), -1);
    result = 2;
  }
  return result;
}

std::int16_t ConvertData(Conversion& conv) {
  RunParameters& p = conv.params;
  PrintBanner(conv);
  // Opening the output empties it: it must not be the run's own parameter file either.
  if (OutputIsInput(conv, p.DnldData.view()) || OutputIsInput(conv, p.TickData.view()) ||
      SameExistingFile(conv, conv.ParameterFileName.view(), p.OutputData.view())) {
    ReportError(conv, kParameterError, "Output Data", -1);
    FinishRun(conv);
    return 1;
  }
  if (const char* fault = OutputParameterFault(p); fault != nullptr) {
    ReportError(conv, kParameterError, fault, -1);
    FinishRun(conv);
    return 1;
  }
  NormalizeDate(p.BegDate, "", conv.clock);
  NormalizeDate(p.EndDate, "", conv.clock);
  if (IsDatabaseService(p.Service.view())) {
    p.DnldData.clear();
  } else if (p.DnldData.empty()) {
    ReportError(conv, kParameterError, "Dnld Data", -1);
    FinishRun(conv);
    return 1;
  }
  if (std::int16_t opened = OpenRunFiles(conv); opened != 0) {
    FinishRun(conv);
    return opened;
  }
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
    result = chosen->reader(conv);
  } else {
    ReportError(conv, kParameterError, "Service Name", -1);
  }

  ShowProgress(conv, -1);
  CloseRunFiles(conv);
  FinishRun(conv);
  RemoveFile("QRTMP.DNL");  // a leftover of the old download step; usually absent
  return result;
}

}  // namespace qrfx
