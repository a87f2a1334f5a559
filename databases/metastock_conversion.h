#pragma once
// MetaStock data directories: the issues of MASTER (or EMASTER) and XMASTER,
// by ticker list, dates and frequency.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;
struct IssueInfo;
struct MetaStockDirectory;

/// Reads the whole input and emits its prices; the reader's result.
Status ReadMetaStockDatabase(Conversion& conv);
/// Volumes are written as stored (rounded) unless VolumeDiv is above 0.
inline constexpr std::int32_t kMetaStockVolumeDivisor = 1;
/// The directory read when ServiceDir is empty.
inline constexpr const char* kMetaStockDefaultDir = "\\MSTOCK";

/// The data directory: ServiceDir (or "\MSTOCK") when it holds MASTER, else
/// its DATA subdirectory.
std::string FindMetaStockDataDir(const Conversion& conv);

/// The data directory of a MetaStock directory: dir itself when it holds
/// MASTER (or, without one, EMASTER), else its DATA subdirectory.
std::string MetaStockDataDirOf(const Conversion& conv, std::string_view dir);

/// Converts the issues of the directory that the ticker list takes. A file
/// problem of one issue or index is reported and the next goes on; the
/// first MetaStock error becomes the run's status. 0, 2 after a ticker-list
/// report, or EmitPriceRecord's first non-zero result.
std::int16_t ReadMetaStockIssues(Conversion& conv, const std::string& dir);

/// Opens an issue of dir and writes its prices within the date window and
/// at the run's frequency, under symbol, then closes it. A price file that
/// is missing or damaged raises its MetaStockError after the prices before
/// the damage have been written. 0, or EmitPriceRecord's first non-zero result.
std::int16_t ConvertIssue(Conversion& conv, const MetaStockDirectory& dir, IssueInfo& issue,
                          std::string_view symbol);

/// Writes the prices of an issue whose price file is open; as ConvertIssue.
std::int16_t ConvertOpenIssue(Conversion& conv, IssueInfo& issue, std::string_view symbol);

/// True when an issue of the run's data directory holds intraday bars (a
/// time of day, or the period I).
bool MetaStockHoldsIntraday(const Conversion& conv);

/// The symbol an index entry is converted under: its ticker, or, when that
/// is blank, the first word of its long name (or name); upper-cased. Empty
/// when both are blank.
std::string IssueSymbol(const IssueInfo& entry);

/// Whether the reader knows how to arrange the issue's price records.
bool CanConvert(const IssueInfo& issue);

/// A stored date yyymmdd as yyyy-mm-dd; "-" when there is none.
std::string ListedDate(float stored);

/// The values a price record holds, one letter each in their stored order:
/// Date, Time, Open, High, Low, Close, Volume, open Interest; "-" for none.
std::string FieldLetters(std::uint8_t bits);

/// A price file's state as the listing shows it.
struct PriceFileState {
  /// Its record count, "short <present>/<announced>", "missing" or "bad number".
  std::string text;
  std::optional<std::uint64_t> records;  ///< The records it holds; none when it cannot be read.
};
PriceFileState ReadPriceFileState(const MetaStockDirectory& dir, const IssueInfo& entry);

/// Prints one line per issue of a MetaStock directory (symbol, price file
/// and its state, value letters, dates, long name in UTF-8) and their
/// number, converting nothing; the first MetaStock error met, or 0.
int ListMetaStockDatabase(Conversion& conv, std::string_view dir);

/// The Help menu's topic on what the reader reads.
extern const HelpText kMetaStockHelp;

}  // namespace qrfx
