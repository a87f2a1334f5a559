#pragma once
// Builds MetaStock data directories for tests, benchmarks and the bundled
// example: MASTER, EMASTER and XMASTER, F<n>.DAT and F<n>.MWD files from
// plain values.

#include <cstdint>
#include <string>
#include <vector>

namespace qrfx {

/// One stored price; the date is yyymmdd with yyy = year - 1900.
struct SamplePrice {
  long date = 0;
  float open = 0.0f;
  float high = 0.0f;
  float low = 0.0f;
  float close = 0.0f;
  float volume = 0.0f;
  float open_interest = 0.0f;
  float time = 0.0f;
};

struct SampleIssue {
  std::string ticker;  ///< Stored as given (case kept), blank-padded.
  std::string name;
  int file_number = 1;
  int fields = 7;  ///< Values per price record, laid out as FieldBitsOf says.
  char period = 'D';
  std::vector<SamplePrice> prices;
  bool extended = false;        ///< Listed in XMASTER, prices in F<n>.MWD.
  std::uint8_t field_bits = 0;  ///< EMASTER's and XMASTER's value bits; 0: FieldBitsOf.
};

/// How the files of a written directory are spelled.
enum class SampleNames {
  kUpper,  ///< MASTER, XMASTER, EMASTER, F1.DAT, F256.MWD
  kLower,  ///< master, xmaster, emaster, f1.dat, f256.mwd (copied from a DOS disk)
  kMixed,  ///< Master, Xmaster, Emaster, F1.DAT, F256.MWD
};

/// The bytes of a MASTER file listing the issues in order.
std::string MasterFileBytes(const std::vector<SampleIssue>& issues);

/// The bytes of an XMASTER file listing the extended issues in order.
std::string XMasterFileBytes(const std::vector<SampleIssue>& issues);

/// The bytes of an EMASTER file for the issues of MASTER: the long name is
/// the issue's name.
std::string EMasterFileBytes(const std::vector<SampleIssue>& issues);

/// The bytes of an issue's F<n>.DAT or F<n>.MWD.
std::string PriceFileBytes(const SampleIssue& issue);

/// One file of a data directory: its name and bytes.
struct MetaStockFile {
  std::string name;
  std::string bytes;
};

/// The files of a data directory: MASTER, every price file and, when any
/// issue is extended, EMASTER and XMASTER, named as names says.
std::vector<MetaStockFile> MetaStockDirectoryFiles(const std::vector<SampleIssue>& issues,
                                                   SampleNames names = SampleNames::kUpper);

/// Writes MASTER, every price file and, when any issue is extended, EMASTER
/// and XMASTER into dir (which must exist).
void WriteMetaStockDirectory(const std::string& dir, const std::vector<SampleIssue>& issues,
                             SampleNames names = SampleNames::kUpper);

/// A regular daily series: count prices on the weekdays from first_date on,
/// prices drifting from base.
std::vector<SamplePrice> DailySeries(long first_date, int count, float base);

/// The database of examples/metastock: daily issues of 5, 6 and 7 fields in
/// 1996, one stored with a lower-case ticker, one in 2025 and 2026, and one
/// in XMASTER.
std::vector<SampleIssue> ExampleDatabase();

/// A large database for timing: issues of records daily prices each.
std::vector<SampleIssue> LargeDatabase(int issues, int records);

}  // namespace qrfx
