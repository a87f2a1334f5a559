#pragma once
// The database browser's commands: File > Browse Database..., --browse DIR,
// and the conversion of the securities marked there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_window.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;
class BrowsedDatabase;

/// File > Browse Database...
constexpr int kBrowseDatabaseId = 11;

/// File > Browse Database...: the open-file dialog (a MASTER, EMASTER,
/// XMASTER, BASENAME or TELEFILE chooses its folder), then the browser.
Status ChooseDatabase(Conversion& conv, WindowHandle owner, int id);

/// Opens a database directory in the browser; an F5 there converts the
/// marked securities. Ok, or the result of that run (as RunGuarded's).
Status BrowseDatabase(Conversion& conv, std::string_view dir);

/// What a conversion of marked securities is asked for.
struct MarkedConversion {
  std::string style;           ///< OutputStyle; empty for the plain price lines.
  std::string output;          ///< OutputData.
  std::string parameter_file;  ///< Where the parameter file is kept.
  std::string first_date;      ///< BegDate (yyyymmdd); empty for none.
  std::string last_date;       ///< EndDate.
};

/// The text of the parameter file that converts the tickers of the list
/// file from a database, as MarkedConversion asks.
std::string MarkedParameterText(const BrowsedDatabase& db, const MarkedConversion& how,
                                const std::string& ticker_file);

/// The ticker list beside a parameter file: its name with ".tkr" for its extension.
std::string TickerFileBeside(const std::string& parameter_file);

}  // namespace qrfx
