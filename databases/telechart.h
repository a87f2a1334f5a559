#pragma once
// TeleChart 2000 data directories: BASENAME symbols and their NDX price files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

class DatabaseFiles;
struct DatabaseContext;

/// Reads the whole directory and emits its prices; the reader's result.
Status ReadTeleChartDatabase(DatabaseContext& ctx);
/// Volumes are shown in hundreds unless VolumeDiv is above 0.
inline constexpr std::int32_t kTeleChartVolumeDivisor = 100;
/// The directory read when ServiceDir is empty.
inline constexpr const char* kTeleChartDefaultDir = "\\TC2000";

/// The data directory (at most 127 characters) from ServiceDir ("\TC2000"
/// when empty): ServiceDir itself when it holds BASENAME, else the directory its
/// TELEFILE names on line 10. Not ok after a fatal error.
Status FindTeleChartDataDir(DatabaseContext& ctx, std::string& data_dir);

/// Converts every BASENAME symbol that the TickData list (when there is one)
/// names; not ok after a fatal error or a failed write.
Status ReadTeleChartSymbols(DatabaseContext& ctx, std::string data_dir);

/// Emits the prices of one NDX file (ndx_path for messages, located to
/// open, as DatabaseFiles::Locate gave it, empty when no file can be there) within the date window and
/// frequency. A file that is missing or shorter than its header is reported
/// as an "Error in File" of line 1 and passed over; a piece of a record at
/// its end is reported with the line of that record, after the records
/// before it. whole tells whether the file was read without either. Not ok
/// when a write failed.
Status ReadNdxFile(DatabaseContext& ctx, std::string_view ndx_path, const std::string& located,
                   std::string_view symbol, bool& whole);

/// A BASENAME symbol and where its NDX file is, as DatabaseFiles::Locate
/// gives it (empty when no file can be there).
struct TeleChartSymbol {
  std::string symbol;
  std::string ndx_path;
};

/// The symbols of the data directory's BASENAME, upper-cased, in its order,
/// up to its count or its first empty line; false, with nothing reported,
/// when BASENAME cannot be read or gives no count.
bool ListTeleChartSymbols(DatabaseFiles& files, std::string data_dir, std::vector<TeleChartSymbol>& out);

/// The bytes of an NDX file's header and of each record.
inline constexpr std::size_t kNdxHeaderSize = 24;
inline constexpr std::size_t kNdxRecordSize = 24;

/// The values of one NDX record as stored (the date yymmdd as the databases
/// keep it); false when the record is passed over as the conversion does: a
/// value stored as zero or not finite, or a date out of range.
struct NdxValues {
  float date = 0.0f, high = 0.0f, low = 0.0f, close = 0.0f, volume = 0.0f, open = 0.0f;
};
bool DecodeNdxRecord(const std::uint8_t* record, NdxValues& out);

/// The Help menu's topic on what the reader reads.
extern const HelpText kTeleChartHelp;

}  // namespace qrfx
