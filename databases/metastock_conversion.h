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

class DatabaseFiles;
class DatabaseOutput;
struct DatabaseContext;
struct IssueInfo;
struct MetaStockDirectory;

/// Reads the whole input and emits its prices; the reader's result.
Status ReadMetaStockDatabase(DatabaseContext& ctx);
/// Volumes are written as stored (rounded) unless VolumeDiv is above 0.
inline constexpr std::int32_t kMetaStockVolumeDivisor = 1;
/// The directory read when ServiceDir is empty.
inline constexpr const char* kMetaStockDefaultDir = "\\MSTOCK";

/// The data directory: ServiceDir (or "\MSTOCK") when it holds MASTER, else
/// its DATA subdirectory.
std::string FindMetaStockDataDir(DatabaseContext& ctx);

/// The data directory of a MetaStock directory: dir itself when it holds
/// MASTER (or, without one, EMASTER), else its DATA subdirectory.
std::string MetaStockDataDirOf(DatabaseContext& ctx, std::string_view dir);

/// Converts the issues of the directory that the ticker list takes. A file
/// problem of one issue or index is reported and the next goes on; the
/// first MetaStock error becomes the run's status. Not ok after a
/// ticker-list report or a failed write.
Status ReadMetaStockIssues(DatabaseContext& ctx, const std::string& dir);

/// Opens an issue of dir and writes its prices within the date window and
/// at the run's frequency, under symbol, then closes it. A price file that
/// is missing or damaged raises its MetaStockError after the prices before
/// the damage have been written. Not ok when a write failed.
Status ConvertIssue(DatabaseContext& ctx, const MetaStockDirectory& dir, IssueInfo& issue,
                    std::string_view symbol);

/// Writes the prices of an issue whose price file is open; as ConvertIssue.
Status ConvertOpenIssue(DatabaseContext& ctx, IssueInfo& issue, std::string_view symbol);

/// True when an issue of the run's data directory holds intraday bars (a
/// time of day, or the period I).
bool MetaStockHoldsIntraday(DatabaseContext& ctx);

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
PriceFileState ReadPriceFileState(DatabaseFiles& files, const MetaStockDirectory& dir,
                                  const IssueInfo& entry);

/// Gives every security of the directory its names in the run's output, in
/// the directory's order, as the listing names them.
void ReserveIssueNames(DatabaseOutput& out, const MetaStockDirectory& dir);

/// The Help menu's topic on what the reader reads.
extern const HelpText kMetaStockHelp;

}  // namespace qrfx
