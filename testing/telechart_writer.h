#pragma once
// Writing TeleChart 2000 data directories, for test and sample databases.

#include <string>
#include <vector>

namespace qrfx {

/// One NDX record's values, as the file stores them (a value of 0 is stored as zero).
struct NdxPrice {
  float date = 0.0f;  ///< (year - 1900) * 10000 + month * 100 + day
  float high = 0.0f;
  float low = 0.0f;
  float close = 0.0f;
  float volume = 0.0f;  ///< shares
  float open = 0.0f;
};

/// The stored date of a calendar date.
float NdxDate(int year, int month, int day);

/// The bytes of an NDX file: a 24-byte header, then 24 bytes of MBF values per price.
std::string NdxFileBytes(const std::vector<NdxPrice>& prices);

struct TeleChartSecurity {
  std::string symbol;
  std::vector<NdxPrice> prices;
};

/// One file of a data directory: its path below the directory ("A\\AB.NDX") and bytes.
struct TeleChartFile {
  std::string path;
  std::string bytes;
};

/// The files of a data directory: BASENAME with the count and one symbol
/// per line (CR LF), and each symbol's NDX file in the directory of its first letter.
std::vector<TeleChartFile> TeleChartDirectoryFiles(const std::vector<TeleChartSecurity>& securities);

/// Writes a data directory below real_dir (which must exist): BASENAME with
/// the count and one symbol per line, and each symbol's NDX file in the
/// directory of its first letter. False when a file cannot be written.
bool WriteTeleChartDirectory(const std::string& real_dir, const std::vector<TeleChartSecurity>& securities);

}  // namespace qrfx
