#pragma once
// A MetaStock directory that an update adds to, read once: its index files
// as they stand, each security they list (its entry, where it is listed,
// its price file as the directory spells it) and, the first time it is
// asked for, how many prices a security's file holds and when its newest
// one falls (its last record: the files hold their prices in date and
// time order). The writer keeps all of it byte for byte and adds only the
// run's newer prices.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "databases/metastock_entry.h"
#include "databases/metastock_files.h"
#include "platform/directory_listing.h"

namespace qrfx {

/// One security of the directory, as its index files list it.
struct HeldSecurity {
  MetaStockEntry entry;
  IndexFile index = IndexFile::kMaster;  ///< MASTER or XMASTER.
  std::size_t record = 0;                ///< Its record in that index file, from 1.
  std::size_t emaster_record = 0;        ///< Its EMASTER record; 0 when none.
  std::string file_name;                 ///< Its price file, as the directory spells it.
  std::size_t record_size = 0;           ///< The bytes of one price record.
};

class HeldDirectory {
 public:
  /// Reads the index files of real_dir (a real path). True, holding
  /// nothing, when there is no such folder or it has no index file; false
  /// with error() when an index file cannot be read whole or MASTER is missing
  /// beside another index file.
  [[nodiscard]] bool Read(const std::string& real_dir);
  /// True when the directory lists nothing and has no index file.
  bool empty() const { return master_.empty() && xmaster_.empty(); }
  void Clear();

  std::size_t size() const { return securities_.size(); }
  const HeldSecurity& security(std::size_t i) const { return securities_[i]; }
  /// The security whose ticker is symbol cut to the ticker field, compared
  /// without regard to case (the first of two that share one); -1 when none.
  int Find(std::string_view symbol) const;
  /// True when security i holds a price at or after date (yyymmdd) and time
  /// (hhmmss; -1 when the price has none); a file without times holds its
  /// newest day whole. False also when its file cannot be read: error() says so.
  bool Holds(std::size_t i, long date, std::int32_t time) const;
  /// The prices security i's file holds; -1 when it cannot be read (error()).
  long Records(std::size_t i) const;
  /// Security i's price file as stored: its header record and Records(i)
  /// price records (what may follow them is left out).
  [[nodiscard]] bool ReadPriceFile(std::size_t i, std::string& bytes) const;
  /// True when the directory holds a price file of this number (F<n>.DAT
  /// or F<n>.MWD), listed or not.
  bool HasPriceFile(int file_number) const;
  /// An index file's name as the directory spells it (name itself when it has none).
  std::string Spelling(std::string_view name) const;

  /// The index files' bytes as read; empty when there is none.
  const std::string& master() const { return master_; }
  const std::string& emaster() const { return emaster_; }
  const std::string& xmaster() const { return xmaster_; }
  const std::string& error() const { return error_; }

 private:
  struct Stored {
    long records = -2;         ///< -2 until read, -1 when it cannot be.
    std::int64_t newest = -1;  ///< When (see Holds) its newest price falls; -1 when it has none.
  };
  const Stored& Load(std::size_t i) const;
  /// Reads security i's price file into loaded_bytes_, as far as its header counts.
  bool ReadWhole(std::size_t i) const;
  bool Fail(std::string why);

  std::string dir_;
  DirectoryListing listing_;
  std::string master_, emaster_, xmaster_;
  std::vector<HeldSecurity> securities_;
  std::unordered_map<std::string, std::size_t> by_ticker_;  ///< Upper-cased, cut to the ticker field.
  // Filled as the run asks; a MetaStock target takes no blocks of other threads.
  mutable std::vector<Stored> stored_;
  mutable std::string loaded_bytes_;  ///< The price file read last,
  mutable long loaded_ = -1;          ///< of this security.
  mutable std::string error_;
};

}  // namespace qrfx
