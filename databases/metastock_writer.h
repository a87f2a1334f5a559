#pragma once
// Writes a run's prices as a MetaStock data directory: MASTER and EMASTER
// for the first 255 securities (F1.DAT to F255.DAT), XMASTER for the rest
// (F256.MWD on), each price file holding the values its security's input
// holds, in date and time order. The directory is built in a hidden folder
// beside the target and swapped in when the run ends, so that the previous
// directory stays readable as it was until then. Only the open security's
// prices are kept in memory: a security whose symbol comes back after
// another's is read again from the file written for it.
//
// An update adds to the directory there: each security it lists keeps its
// price file and index records byte for byte, and only gets the prices
// newer than its newest appended, in the layout it has; a security new to
// it takes the next free file number. What gets nothing new is linked
// into the new directory as it is, and an update that adds nothing leaves
// the directory untouched.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "databases/metastock_entry.h"
#include "databases/metastock_files.h"
#include "databases/metastock_held.h"
#include "platform/staging_folder.h"

namespace qrfx {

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
  /// before Commit. update: the prices are added to the directory there
  /// (read here). False with the reason in error().
  [[nodiscard]] bool Open(const std::string& folder, bool update = false);
  /// In an update, true when the directory holds the price already: its
  /// security has one of the same or a later date and time there.
  bool Holds(const PriceRecord& record) const;
  /// The name of a security (its symbol as its prices carry it), given
  /// before its prices where the source names its securities.
  void NameSecurity(std::string_view symbol, std::string_view name);
  /// Takes one price as the output line would have written it; in an
  /// update the caller passes over what Holds says the directory holds.
  [[nodiscard]] bool Write(const PriceRecord& record);
  /// Puts everything written in place of the directory at once.
  [[nodiscard]] bool Commit();
  /// Leaves the directory as it was before Open.
  void Discard();
  /// Why the last step failed, for a note.
  const std::string& error() const { return error_; }
  /// What the run should be told of the directory written (values the stored
  /// layout of a security cannot take); each once.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Security {
    MetaStockEntry entry;
    std::uint8_t held = 0;  ///< HeldValue bits of any of its prices.
    bool has_time = false;
    std::size_t records = 0;  ///< The run's prices in its file.
    int stored = -1;          ///< Its security in the directory updated; -1 when it is new.
    std::size_t kept = 0;     ///< The stored prices before the run's.
    std::string file_name;    ///< Its price file.
  };

  bool Select(std::string_view symbol, const PriceRecord& record);
  int StoredSecurity(std::string_view symbol) const;
  int NextFileNumber();
  void NoteLayout(const Security& security);
  bool CommitUpdate();
  bool FinishSecurity();
  bool ReadBack(const Security& security);
  bool WriteFile(const std::string& name, const std::string& bytes);
  bool Fail(std::string why);

  char frequency_;
  bool update_ = false;
  HeldDirectory held_;              ///< What the directory updated holds.
  std::vector<std::size_t> owner_;  ///< The security taking each of held_'s; kNone while none.
  std::vector<bool> number_used_;   ///< By file number.
  int next_number_ = 1;
  std::size_t master_count_ = 0;  ///< The entries MASTER lists.
  // The last symbol StoredSecurity looked up, and what it found.
  mutable std::string looked_up_;
  mutable int looked_up_as_ = -1;
  std::vector<std::string> notes_;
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
