/*
 * Maps the service name of a run to its reader and fixed settings through one constant table. The
 * lookup scans the rows in order, and the two kind tests are built on it, so an unknown name is
 * neither a database nor a file set. The run uses those tests to decide how to treat DnldData
 * before it calls the reader of the row found.
 */
#include "run/service_table.h"

#include "databases/database_context.h"
#include "databases/metastock_conversion.h"
#include "databases/telechart.h"
#include "platform/ascii.h"
#include "run/run_reader_context.h"
#include "services/aol.h"
#include "services/compuserve.h"
#include "services/csv_prices.h"
#include "services/delphi.h"
#include "services/genie.h"
#include "services/prodigy.h"

namespace qrfx {
namespace {

// The kind steers ConvertData and OpenRunFiles: for a database DnldData is cleared, for a file set
// the reader opens each file itself, and for a text service the run opens the download beforehand.
constexpr ServiceKind kText = ServiceKind::kTextService;
constexpr ServiceKind kDatabase = ServiceKind::kDatabase;
constexpr ServiceKind kFileSet = ServiceKind::kFileSet;
// AOL's portfolio display shows no volume: there is nothing to divide.
constexpr std::int32_t kAolVolumeDivisor = 1;

// One row per service, kept apart so each can be added on its own.
constexpr ServiceInfo kServices[] = {
    {"COMPUSERVE", ReadInRun<ReadCompuServeFile>, kText, nullptr, kCompuServeVolumeDivisor, "&CompuServe", 18,
     &kCompuServeHelp},

    {"PRODIGY", ReadInRun<ReadProdigyFile>, kText, nullptr, kProdigyVolumeDivisor, "P&rodigy", 19,
     &kProdigyHelp},

    {"TELECHART", ReadDatabaseInRun<ReadTeleChartDatabase>, kDatabase, kTeleChartDefaultDir,
     kTeleChartVolumeDivisor, "&Telechart", 23, &kTeleChartHelp},

    {"METASTOCK", ReadDatabaseInRun<ReadMetaStockDatabase>, kDatabase, kMetaStockDefaultDir,
     kMetaStockVolumeDivisor, "&Metastock", 24, &kMetaStockHelp},

    {"DELPHI", ReadInRun<ReadDelphiCapture>, kText, nullptr, kDelphiVolumeDivisor, "D&elphi", 21,
     &kDelphiHelp},

    {"GENIE", ReadInRun<ReadGenieCapture>, kText, nullptr, kGenieVolumeDivisor, "&GEnie", 20, &kGenieHelp},

    {"AOL", ReadInRun<ReadAolCapture>, kText, nullptr, kAolVolumeDivisor, "A&OL", 22, &kAolHelp},

    {"CSV", ReadInRun<ReadCsvPrices>, kFileSet, nullptr, kCsvVolumeDivisor, "C&SV", 25, &kCsvHelp},
};

}  // namespace

std::span<const ServiceInfo> Services() { return kServices; }

// Case does not matter, so "csv" finds the "CSV" row. The pointer refers to the static table and
// stays valid for the whole program; it is null when no row matches, which ConvertData reports as
// a "Service Name" error.
const ServiceInfo* FindService(std::string_view name) {
  for (const ServiceInfo& s : kServices)
    if (EqualsIgnoreCase(name, s.name)) return &s;
  return nullptr;
}

// An unknown name gives false, so ConvertData asks for DnldData first: with that empty too, the
// error names "Dnld Data", not the service.
bool IsDatabaseService(std::string_view name) {
  const ServiceInfo* service = FindService(name);
  return service != nullptr && service->kind == ServiceKind::kDatabase;
}

bool ReadsFileSet(std::string_view name) {
  const ServiceInfo* service = FindService(name);
  return service != nullptr && service->kind == ServiceKind::kFileSet;
}

}  // namespace qrfx
