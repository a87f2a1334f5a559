#pragma once
// Reading a MetaStock data directory: the MASTER index of issues and the
// price file of each issue. Every failure prints its message and throws a
// MetaStockError, which ends the program with the error's code.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/bounded_text.h"
#include "databases/metastock_error.h"
#include "platform/binary_file.h"

namespace qrfx {

struct Conversion;

/// Value bits of a price record, as XMASTER stores them; the values present
/// come in the order date, time, open, high, low, close, volume, open interest.
enum PriceField : std::uint8_t {
  kDateField = 1,
  kHighField = 2,
  kLowField = 4,
  kCloseField = 8,
  kVolumeField = 16,
  kOpenField = 32,
  kOpenInterestField = 64,
  kTimeField = 128,
};

/// The value bits of a MASTER entry of n fields: its lowest n bits (0 when
/// n is 0 or more than 8).
std::uint8_t FieldBitsOfCount(int number_of_fields);

/// An issue's price file: its header count and a read buffer of large blocks.
struct PriceFile {
  BinaryFile file;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t record_size = 0;  ///< 4 bytes per value present.
};

/// One issue, as an index entry describes it and, once opened, with its files.
struct IssueInfo {
  BinaryFile master;              ///< The index file the issue was found in.
  PriceFile data;                 ///< The price file, once opened.
  std::string path;               ///< The data directory, ending in a backslash.
  std::int16_t issue_number = 0;  ///< 1-based position in the index.
  std::uint16_t file_number = 0;  ///< The n of F<n>.DAT or F<n>.MWD.
  BoundedText<15> ticker;
  BoundedText<45> name;
  float start_date = 0.0f;
  float end_date = 0.0f;
  std::int16_t date_code = 0;  ///< 0 daily, 1 weekly, 2 monthly.
  char period = 0;             ///< The stored period byte ("I" intraday).
  bool auto_select = false;
  std::uint16_t number_of_records = 0;
  std::int16_t number_of_fields = 0;
  std::uint8_t field_bits = 0;         ///< Which values a price record holds (PriceField).
  const char* index_name = "MASTER";   ///< The index file: MASTER or XMASTER.
  const char* data_extension = "DAT";  ///< DAT, or MWD for XMASTER's issues.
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

/// Size of a MASTER record, header and issues alike.
constexpr std::size_t kMasterRecordSize = 53;
/// Size of an XMASTER record, header and issues alike.
constexpr std::size_t kXMasterRecordSize = 150;

/// Prints "ERROR: " and the code's text, then throws MetaStockError.
[[noreturn]] void RaiseMetaStockError(Conversion& conv, int code);

/// dir (a DOS path ending in a backslash) followed by name.
std::string DataFileName(std::string_view dir, std::string_view name);

/// Opens dir's MASTER (dir ends in a backslash); raises 8 when it cannot.
BinaryFile OpenMasterFile(Conversion& conv, std::string_view dir);

/// The issue count of MASTER's header; raises 6 on a short read.
std::uint16_t ReadIssueCount(Conversion& conv, const BinaryFile& master);

/// Fills info from issue record n of MASTER; raises 3 on a short read.
void ReadIssueRecord(Conversion& conv, const BinaryFile& master, int n, IssueInfo& info);

/// Fills info from the 53 bytes of a MASTER issue record.
void ParseIssueRecord(const std::uint8_t record[kMasterRecordSize], IssueInfo& info);

/// The index entry whose ticker equals ticker (both taken as the issue loop
/// takes them, and without regard to case): record first_guess is tried
/// before the others. Raises 6 or 3 when MASTER cannot be read.
bool FindIssueByTicker(Conversion& conv, const BinaryFile& master, std::string_view ticker, IssueInfo& info,
                       int first_guess = 0);

/// Opens MASTER and the price file of the issue with this ticker (compared
/// upper-cased); raises 8, 9 or an error of OpenIssueData. The price file
/// then stands at price record 1.
void OpenIssue(Conversion& conv, std::string_view dir, std::string_view ticker, IssueInfo& info,
               int first_guess = 0);

/// Opens the issue's F<n>.DAT from info.path and reads its record count;
/// raises 7, 16 or 12.
void OpenIssueData(Conversion& conv, IssueInfo& info);

/// Positions the price file at record k (1 up to the count + 1, which is the
/// end of the file); raises 17 outside that range.
void SeekPriceRecord(Conversion& conv, IssueInfo& info, int k);

/// Reads and converts the next price record; raises 14 on a short read.
void ReadNextPriceRecord(Conversion& conv, IssueInfo& info, DatRecord& record);

/// Closes the price file and the index file.
void CloseIssue(IssueInfo& info);

/// Fills info from the 150 bytes of an XMASTER issue record.
void ParseXMasterRecord(const std::uint8_t record[kXMasterRecordSize], IssueInfo& info);

/// Called for each index entry in turn with its place among all entries;
/// a non-zero result stops the walk and is returned.
using IssueVisitor = std::function<std::int16_t(IssueInfo& entry, int position, int total)>;

/// Walks the entries of MASTER (open, with its count), then those of the
/// directory's XMASTER when there is one. An XMASTER that cannot be used, or
/// an entry of it that cannot be, is reported as an "Error in File" with its
/// record number and left out.
std::int16_t VisitIssues(Conversion& conv, std::string_view dir, const BinaryFile& master, int master_count,
                         const IssueVisitor& visit);

/// A ticker or name field: up to its first NUL, without trailing white space.
std::string_view StoredText(const std::uint8_t* field, std::size_t width);

}  // namespace qrfx
