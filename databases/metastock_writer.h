#pragma once
// Builds MetaStock data directories for tests, benchmarks and the bundled
// example: MASTER and F<n>.DAT files from plain values.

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
  int fields = 7;      ///< Values per price record: the lowest `fields` value bits.
  char period = 'D';
  std::vector<SamplePrice> prices;
};

/// The bytes of a MASTER file listing the issues in order.
std::string MasterFileBytes(const std::vector<SampleIssue>& issues);

/// The bytes of an issue's F<n>.DAT.
std::string PriceFileBytes(const SampleIssue& issue);

/// Writes MASTER and every F<n>.DAT into dir (which must exist); with
/// lower_case the names are "master" and "f<n>.dat", as copied from a DOS disk.
void WriteMetaStockDirectory(const std::string& dir, const std::vector<SampleIssue>& issues,
                             bool lower_case = false);

/// A regular daily series: count prices on the weekdays from first_date on,
/// prices drifting from base.
std::vector<SamplePrice> DailySeries(long first_date, int count, float base);

/// The database of examples/metastock: daily issues of 5, 6 and 7 fields in
/// 1996, one stored with a lower-case ticker, one in 2025 and 2026.
std::vector<SampleIssue> ExampleDatabase();

/// A large database for timing: issues of records daily prices each.
std::vector<SampleIssue> LargeDatabase(int issues, int records);

}  // namespace qrfx
