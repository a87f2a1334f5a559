#pragma once
// Writes a run's prices as a MetaStock data directory: MASTER and EMASTER
// for the first 255 securities (F1.DAT to F255.DAT), XMASTER for the rest
// (F256.MWD on), each price file holding the values its security's input
// holds, in date and time order. The directory is built in a hidden folder
// beside the target and swapped in when the run ends, so that the previous
// directory stays readable as it was until then. Only the open security's
// prices are kept in memory: a security whose symbol comes back after
// another's is read again from the file written for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "databases/metastock_files.h"
#include "platform/staging_folder.h"

namespace qrfx {

/// One security as the index files describe it.
struct MetaStockEntry {
  std::string ticker;     ///< Cut to the 14 characters EMASTER and XMASTER take.
  std::string name;       ///< Cut to each index file's width (MASTER's 16, EMASTER's 53, XMASTER's 45).
  int file_number = 1;    ///< 1 to 255 in MASTER, from 256 in XMASTER.
  std::uint8_t bits = 0;  ///< The values of a price record (PriceField).
  char period = 'D';
  long first_date = 0;  ///< yyymmdd (yyy = year - 1900); 0 when it has no price.
  long last_date = 0;
};

/// The bytes of an index file listing entries in order: MASTER and EMASTER
/// take up to 255 entries, XMASTER any number.
std::string MasterBytes(const std::vector<MetaStockEntry>& entries);
std::string EMasterBytes(const std::vector<MetaStockEntry>& entries);
std::string XMasterBytes(const std::vector<MetaStockEntry>& entries);

/// True for the names of a MetaStock directory's own files (MASTER,
/// EMASTER, XMASTER, F<n>.DAT, F<n>.MWD, F<n>.DOP), without regard to case.
bool IsMetaStockFileName(std::string_view name);

struct PriceRecord;

class MetaStockWriter {
 public:
  /// The price file's header counts its records in 16 bits, the first of them the header.
  static constexpr std::size_t kMaxRecords = 65534;
  /// XMASTER numbers its price files in 16 bits.
  static constexpr std::size_t kMaxSecurities = 65535;

  /// frequency: the run's Frequency; W or M is the period of every security.
  explicit MetaStockWriter(char frequency);
  ~MetaStockWriter();

  /// Readies the directory at folder (a real path); nothing there changes
  /// before Commit. False with the reason in error().
  [[nodiscard]] bool Open(const std::string& folder);
  /// The name of a security (its symbol as its prices carry it), given
  /// before its prices where the source names its securities.
  void NameSecurity(std::string_view symbol, std::string_view name);
  /// Takes one price as the output line would have written it.
  [[nodiscard]] bool Write(const PriceRecord& record);
  /// Puts everything written in place of the directory at once.
  [[nodiscard]] bool Commit();
  /// Leaves the directory as it was before Open.
  void Discard();
  /// Why the last step failed, for a note.
  const std::string& error() const { return error_; }

 private:
  struct Security {
    MetaStockEntry entry;
    std::uint8_t held = 0;  ///< HeldValue bits of any of its prices.
    bool has_time = false;
    std::size_t records = 0;
  };

  bool Select(std::string_view symbol, const PriceRecord& record);
  bool FinishSecurity();
  bool ReadBack(const Security& security);
  bool WriteFile(const std::string& name, const std::string& bytes);
  bool Fail(std::string why);

  char frequency_;
  std::string target_;
  StagingFolder staged_;
  std::vector<Security> securities_;
  std::unordered_map<std::string, std::size_t> by_symbol_;
  std::unordered_map<std::string, std::string> names_;  ///< Given before their prices.
  std::string open_symbol_;
  std::size_t open_ = 0;         ///< Index of the open security while open_symbol_ is set.
  std::vector<DatRecord> bars_;  ///< The open security's prices.
  std::string error_;
};

}  // namespace qrfx
