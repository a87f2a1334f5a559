#pragma once
// Reading a MetaStock data directory: its index files (MASTER, EMASTER,
// XMASTER) and the price file of each issue. A failure prints its message
// and throws a MetaStockError; the conversion catches it and goes on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounded_text.h"
#include "databases/database_files.h"
#include "databases/metastock_error.h"
#include "databases/metastock_layout.h"

namespace qrfx {

class DatabaseOutput;
struct DatabaseContext;

using metastock::FieldBitsOf;
using metastock::kCloseField;
using metastock::kDateField;
using metastock::kHighField;
using metastock::kLowField;
using metastock::kOpenField;
using metastock::kOpenInterestField;
using metastock::kTimeField;
using metastock::kVolumeField;

/// The index file an issue is listed in.
enum class IndexFile : std::uint8_t { kMaster, kEMaster, kXMaster };

/// An issue's price file: its header count and a read buffer of large blocks.
struct PriceFile {
  std::unique_ptr<DatabaseFile> file;
  std::uint64_t offset = 0;  ///< Where the next block is read.
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t record_size = 0;    ///< 4 bytes per value present.
  bool at_end = false;            ///< The last read reached the end of the file.
  std::uint32_t next_record = 1;  ///< The record the next read delivers.
};

/// One issue, as an index entry describes it and, once opened, with its files.
struct IssueInfo {
  std::unique_ptr<DatabaseFile> master;  ///< The index file the issue was found in (OpenIssue).
  PriceFile data;                        ///< The price file, once opened.
  std::string path;                      ///< The data directory, ending in a backslash.
  /// Where the price file is, as DatabaseFiles::Locate gave it; empty when
  /// the directory holds none (LocatePriceFile) or it was not located yet.
  std::string located;
  std::int16_t issue_number = 0;  ///< 1-based position in its index file.
  std::uint16_t file_number = 0;  ///< The n of F<n>.DAT or F<n>.MWD.
  BoundedText<15> ticker;
  BoundedText<45> name;
  BoundedText<53> long_name;  ///< EMASTER's or XMASTER's name; empty when none.
  float start_date = 0.0f;
  float end_date = 0.0f;
  std::int16_t date_code = 0;  ///< 0 daily, 1 weekly, 2 monthly.
  char period = 0;             ///< The stored period byte ("I" intraday).
  bool auto_select = false;
  std::uint16_t number_of_records = 0;
  std::int16_t number_of_fields = 0;
  std::uint8_t field_bits = 0;  ///< Which values a price record holds (PriceField).
  IndexFile index = IndexFile::kMaster;

  const char* index_name() const;
  const char* data_extension() const { return index == IndexFile::kXMaster ? "MWD" : "DAT"; }
  /// F<n>.DAT or F<n>.MWD.
  std::string price_file_name() const;
};

/// One price record converted; values a record lacks are 0.
struct DatRecord {
  float date = 0.0f;
  float time = 0.0f;
  float open = 0.0f;
  float high = 0.0f;
  float low = 0.0f;
  float close = 0.0f;
  float volume = 0.0f;
  float open_interest = 0.0f;
};

using metastock::kMasterRecordSize;
using metastock::kXMasterRecordSize;

/// Prints "ERROR: " and the code's text and returns the error, for a caller
/// that goes on.
MetaStockError ShowMetaStockError(DatabaseOutput& out, int code);
/// Prints as ShowMetaStockError does, then throws the error.
[[noreturn]] void RaiseMetaStockError(DatabaseOutput& out, int code);

/// Prints the lines of a missing price file (its name, then "ERROR: " and
/// the text of 16) and returns the error, for a caller that goes on.
MetaStockError ShowMissingPriceFile(DatabaseOutput& out, std::string_view file_name);

/// dir (a DOS path ending in a backslash) followed by name.
std::string DataFileName(std::string_view dir, std::string_view name);

/// Opens dir's MASTER (dir ends in a backslash); raises 8 when it cannot.
std::unique_ptr<DatabaseFile> OpenMasterFile(DatabaseContext& ctx, std::string_view dir);

/// The issue count of MASTER's header; raises 6 on a short read.
std::uint16_t ReadIssueCount(DatabaseContext& ctx, const DatabaseFile& master);

/// Fills info from issue record n of MASTER; raises 3 on a short read.
void ReadIssueRecord(DatabaseContext& ctx, const DatabaseFile& master, int n, IssueInfo& info);

/// Fills info from the 53 bytes of a MASTER issue record.
void ParseIssueRecord(const std::uint8_t* record, IssueInfo& info);

/// Fills info from the 192 bytes of an EMASTER issue record.
void ParseEMasterRecord(const std::uint8_t* record, IssueInfo& info);

/// Fills info from the 150 bytes of an XMASTER issue record.
void ParseXMasterRecord(const std::uint8_t* record, IssueInfo& info);

/// The index entry whose ticker equals ticker (both trimmed and unquoted,
/// compared without regard to case): record first_guess is tried before the
/// others. Raises 6 or 3 when MASTER cannot be read.
bool FindIssueByTicker(DatabaseContext& ctx, const DatabaseFile& master, std::string_view ticker,
                       IssueInfo& info, int first_guess = 0);

/// Opens MASTER and the price file of the issue with this ticker (compared
/// upper-cased); raises 8, 9 or an error of OpenIssueData. The price file
/// then stands at price record 1.
void OpenIssue(DatabaseContext& ctx, std::string_view dir, std::string_view ticker, IssueInfo& info,
               int first_guess = 0);

/// Opens the issue's price file (info.located, in info.path for messages)
/// and reads its record count; raises 7, 16 or 12.
void OpenIssueData(DatabaseContext& ctx, IssueInfo& info);

/// Positions the price file at record k (1 up to the count + 1, which is the
/// end of the file); raises 17 outside that range.
void SeekPriceRecord(DatabaseContext& ctx, IssueInfo& info, int k);

/// Reads and converts the next price record; raises 14 on a short read.
void ReadNextPriceRecord(DatabaseContext& ctx, IssueInfo& info, DatRecord& record);

/// Closes the price file and the index file.
void CloseIssue(IssueInfo& info);

/// A ticker or name field: up to its first NUL, without trailing white space.
std::string_view StoredText(const std::uint8_t* field, std::size_t width);

/// A data directory read once: its entries, and the issues of its index
/// files in the order they are converted (MASTER's or EMASTER's, then
/// XMASTER's).
struct MetaStockDirectory {
  std::string path;  ///< DOS path, ending in a backslash.
  /// path spelled as ServiceDir was written where it begins with it: the
  /// directory its files are located in.
  std::string written_path;
  std::string real_dir;  ///< Where the directory is, as DatabaseFiles::Locate gives it.
  std::vector<IssueInfo> issues;
  /// The first issues.size() entries that MASTER listed, or EMASTER when it
  /// stood in for a MASTER that could not be used.
  int master_issues = 0;
  /// The error MASTER raises after its readable entries (8, 6 or 3; 0 none).
  int master_error = 0;
  /// EMASTER stood in for MASTER; the line of the MASTER notice.
  int emaster_notice_line = 0;
  bool has_emaster = false;
  bool has_xmaster = false;
  /// The record of XMASTER where reading stopped (1 for its header); 0 when
  /// it was read to its end or there is none.
  int xmaster_stop_line = 0;

  /// Where one of its files is, as DatabaseFiles::Locate gives it.
  std::string Locate(DatabaseFiles& files, std::string_view name) const;
  /// The DOS path of one of its files, for messages.
  std::string DosPath(std::string_view name) const { return DataFileName(path, name); }
};

/// A DOS directory path spelled as ServiceDir was written when it begins with it.
std::string WrittenDirectory(const DatabaseContext& ctx, std::string_view dos_dir);

/// Lists dir (a DOS path) once and reads each index file once: MASTER up to
/// its first entry that cannot be read (the error kept in master_error), or
/// EMASTER's entries instead when MASTER cannot be used and EMASTER is whole;
/// EMASTER's long names for MASTER's entries of the same file number and
/// ticker; XMASTER as far as it can be read. Prints nothing.
void ReadMetaStockDirectory(DatabaseContext& ctx, std::string_view dir, MetaStockDirectory& out);

/// Locates the issue's price file among the directory's entries (on the
/// reader's thread); false, located left empty, when it holds none.
bool LocatePriceFile(DatabaseFiles& files, const MetaStockDirectory& dir, IssueInfo& issue);

/// An XMASTER entry whose file number belongs to MASTER's price files.
bool HasMasterFileNumber(const IssueInfo& issue);

/// Opens an issue of a directory read with ReadMetaStockDirectory, its price
/// file located with LocatePriceFile; raises 7, 16 or 12 as OpenIssueData does.
void OpenDirectoryIssue(DatabaseContext& ctx, const MetaStockDirectory& dir, IssueInfo& issue);

}  // namespace qrfx
