/*
 * Loads a directory's index files into memory, turns their entries into one list of securities
 * with a ticker map, and answers questions about them. Read has to come first, and it clears
 * whatever an earlier directory left. Price files are opened only when asked for: Load keeps each
 * security's count and newest time in stored_, which runs parallel to securities_, while ReadWhole
 * holds the bytes of one price file at a time. Failures return false or -1 and leave their text in
 * error_.
 */
#include "databases/metastock_held.h"

#include <algorithm>
#include <bit>

#include "databases/mbf.h"
#include "databases/metastock_layout.h"
#include "platform/ascii.h"
#include "platform/binary_file.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

namespace ms = metastock;

// Low byte first: bytes 2C 01 give 300. The unsigned char casts keep bytes from 80 up from turning
// negative. The caller must make sure at + 1 is inside the string.
unsigned Little16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// Record 0 is the header, so entries start at n = 1. Nothing is bounds-checked, and the pointer
// lasts only until the string changes.
const std::uint8_t* RecordAt(const std::string& bytes, std::size_t size, std::size_t n) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data()) + size * n;
}

// A ticker as the map holds it: cut to the ticker field, upper-cased.
std::string TickerKey(std::string_view ticker) {
  // Stored tickers and looked-up symbols both pass through here, so a 15-character MASTER ticker
  // still matches by its first 14 characters.
  std::string key(ticker.substr(0, ms::kEMasterTickerWidth));
  for (char& c : key) c = ToUpperAscii(c);
  return key;
}

// yyyymmdd * 10^7 + hhmmss + 1: a time that is not there comes before every
// time of the day.
std::int64_t When(long date, std::int32_t time) {
  // Date 1240105 at 093000 gives 202401050093001; without a time it gives 202401050000000, and
  // midnight ends in 1. The cast comes before the multiplication because long may have only 32
  // bits.
  return (static_cast<std::int64_t>(date) + 19000000) * 10000000 + (time >= 0 ? time + 1 : 0);
}

// The entry an issue read from an index record describes.
MetaStockEntry EntryOf(const IssueInfo& info) {
  MetaStockEntry e;
  e.ticker = info.ticker.view();
  e.name = info.long_name.empty() ? info.name.view() : info.long_name.view();
  e.file_number = info.file_number;
  e.bits = info.field_bits;
  e.period = info.period;
  e.first_date = static_cast<long>(info.start_date);
  e.last_date = static_cast<long>(info.end_date);
  return e;
}

}  // namespace

bool HeldDirectory::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

void HeldDirectory::Clear() {
  // The strings have to be emptied because empty() and Read take an empty index string to mean
  // that there is no such file.
  dir_.clear();
  listing_ = DirectoryListing();
  master_.clear();
  emaster_.clear();
  xmaster_.clear();
  securities_.clear();
  by_ticker_.clear();
  stored_.clear();
  loaded_bytes_.clear();
  // Without this, ReadPriceFile could take the old directory's bytes for the security now at the
  // same position.
  loaded_ = -1;
  error_.clear();
}

bool HeldDirectory::Read(const std::string& real_dir) {
  Clear();
  if (!IsDirectory(real_dir)) return true;
  dir_ = real_dir;
  if (!listing_.Read(real_dir)) return Fail("cannot list it");
  // Reads an index file whole: its header says how many records follow.
  auto read_index = [&](const char* name, std::size_t record, std::size_t count_at, std::string& bytes) {
    const std::string* spelled = listing_.Find(name);
    if (spelled == nullptr) return true;
    std::string path = dir_ + "/" + *spelled;
    BinaryFile file;
    if (!file.Open(path)) return Fail(std::string("cannot read ") + name);
    bytes.resize(static_cast<std::size_t>(file.Size()));
    // A file shorter than its header record is refused here, before the count is taken from it.
    if (file.ReadAt(0, bytes.data(), bytes.size()) != bytes.size() || bytes.size() < record)
      return Fail(std::string("cannot read ") + name);
    const std::size_t count = Little16(bytes, count_at);
    // The header fills a record too: a MASTER listing 2 securities needs 53 * 3 = 159 bytes.
    if (bytes.size() < record * (count + 1))
      return Fail(std::string(name) + " is cut: it lists " + std::to_string(count) + " securities");
    // Cutting the tail lets the loops below use the string's size as their bound and visit exactly
    // count entries.
    bytes.resize(record * (count + 1));
    return true;
  };
  if (!read_index("MASTER", ms::kMasterRecordSize, ms::kMasterCount, master_) ||
      !read_index("EMASTER", ms::kEMasterRecordSize, ms::kEMasterCount, emaster_) ||
      !read_index("XMASTER", ms::kXMasterRecordSize, ms::kXMasterCount, xmaster_))
    return false;
  if (master_.empty() && (!emaster_.empty() || !xmaster_.empty()))
    return Fail("it has no MASTER file beside its other index files");

  // EMASTER's record of each file number, for MASTER's entries of the same number and ticker.
  std::unordered_map<int, std::size_t> emaster_of;
  for (std::size_t n = 1; n * ms::kEMasterRecordSize < emaster_.size(); ++n) {
    IssueInfo info;
    ParseEMasterRecord(RecordAt(emaster_, ms::kEMasterRecordSize, n), info);
    // When a file number repeats, the first record stays.
    emaster_of.try_emplace(info.file_number, n);
  }
  auto add = [&](const IssueInfo& info, std::size_t n) {
    // An entry without values would have a record size of 0, by which Load divides.
    if (info.file_number == 0 || info.number_of_fields <= 0) return;
    HeldSecurity s;
    s.entry = EntryOf(info);
    s.index = info.index;
    s.record = n;
    s.record_size = static_cast<std::size_t>(info.number_of_fields) * ms::kValueSize;
    const std::string name = info.price_file_name();
    const std::string* spelled = listing_.Find(name);
    // A price file absent from the directory doesn't fail Read; its security keeps the standard
    // name.
    s.file_name = spelled != nullptr ? *spelled : name;
    // The size before push_back is the position the security is about to get. MASTER's entries are
    // added first, so they win a ticker shared with XMASTER.
    by_ticker_.try_emplace(TickerKey(s.entry.ticker), securities_.size());
    securities_.push_back(std::move(s));
  };
  for (std::size_t n = 1; n * ms::kMasterRecordSize < master_.size(); ++n) {
    IssueInfo info;
    ParseIssueRecord(RecordAt(master_, ms::kMasterRecordSize, n), info);
    std::size_t emaster_record = 0;
    if (auto e = emaster_of.find(info.file_number); e != emaster_of.end()) {
      IssueInfo extended;
      ParseEMasterRecord(RecordAt(emaster_, ms::kEMasterRecordSize, e->second), extended);
      // The file number alone isn't enough: with another ticker, the EMASTER record lends neither
      // name nor bits.
      if (EqualsIgnoreCase(extended.ticker.view(), info.ticker.view())) {
        emaster_record = e->second;
        info.long_name = extended.long_name.view();
        // EMASTER's value bits where they agree with MASTER's count, as the reader takes them.
        if ((extended.field_bits & ms::kDateField) != 0 &&
            std::popcount(extended.field_bits) == info.number_of_fields)
          info.field_bits = extended.field_bits;
      }
    }
    // add may skip the entry, and back() would then be an earlier security.
    const std::size_t before = securities_.size();
    add(info, n);
    if (securities_.size() > before) securities_.back().emaster_record = emaster_record;
  }
  for (std::size_t n = 1; n * ms::kXMasterRecordSize < xmaster_.size(); ++n) {
    IssueInfo info;
    ParseXMasterRecord(RecordAt(xmaster_, ms::kXMasterRecordSize, n), info);
    add(info, n);
  }
  // A fresh Stored has records at -2, which makes Load read the file on first use.
  stored_.assign(securities_.size(), Stored{});
  return true;
}

int HeldDirectory::Find(std::string_view symbol) const {
  if (securities_.empty()) return -1;
  const auto found = by_ticker_.find(TickerKey(symbol));
  return found == by_ticker_.end() ? -1 : static_cast<int>(found->second);
}

bool HeldDirectory::ReadWhole(std::size_t i) const {
  const HeldSecurity& h = securities_[i];
  // Reset first, so that a failed read leaves no security claiming the buffer.
  loaded_ = -1;
  BinaryFile file;
  if (!file.Open(dir_ + "/" + h.file_name)) {
    error_ = "cannot read " + h.file_name + ", the price file of " + h.entry.ticker;
    return false;
  }
  loaded_bytes_.resize(static_cast<std::size_t>(file.Size()));
  if (file.ReadAt(0, loaded_bytes_.data(), loaded_bytes_.size()) != loaded_bytes_.size() ||
      loaded_bytes_.size() < std::max<std::size_t>(h.record_size, ms::kPriceHeaderRead)) {
    error_ = "cannot read " + h.file_name + ", the price file of " + h.entry.ticker;
    return false;
  }
  // The header stores the count plus one: 251 means 250 prices, and with 28-byte records the file
  // needs 28 * 251 = 7028 bytes. Both 0 and 1 mean no prices.
  const long last = Little16(loaded_bytes_, ms::kPriceLastRecord);
  const long records = last > 0 ? last - 1 : 0;
  if (loaded_bytes_.size() < h.record_size * static_cast<std::size_t>(records + 1)) {
    error_ = h.file_name + ", the price file of " + h.entry.ticker + ", is cut: it counts " +
             std::to_string(records) + " prices";
    return false;
  }
  // What may follow the counted records is no part of it.
  loaded_bytes_.resize(h.record_size * static_cast<std::size_t>(records + 1));
  loaded_ = static_cast<long>(i);
  return true;
}

const HeldDirectory::Stored& HeldDirectory::Load(std::size_t i) const {
  Stored& s = stored_[i];
  if (s.records != -2) return s;
  // Marked as failed up front, so each early return leaves -1 and later calls don't try the file
  // again.
  s.records = -1;
  if (!ReadWhole(i)) return s;
  const HeldSecurity& h = securities_[i];
  // ReadWhole cut the buffer to the header plus the counted records, so the count follows from its
  // size.
  const long records = static_cast<long>(loaded_bytes_.size() / h.record_size) - 1;
  if (records > 0) {
    // A time would be read from the second value, so a record must have room for two.
    if (h.record_size < 2 * ms::kValueSize) {
      error_ = "cannot read " + h.file_name + ", the price file of " + h.entry.ticker;
      return s;
    }
    // With the header as record 0, the last price is at index records.
    const std::uint8_t* record = RecordAt(loaded_bytes_, h.record_size, static_cast<std::size_t>(records));
    const bool has_time = (h.entry.bits & ms::kTimeField) != 0;
    const long date = static_cast<long>(DecodeMbf(record));
    // Without times the newest day is held whole.
    s.newest = has_time ? When(date, static_cast<std::int32_t>(DecodeMbf(record + ms::kValueSize)))
                        : When(date, 999999);
  }
  s.records = records;
  return s;
}

bool HeldDirectory::Holds(std::size_t i, long date, std::int32_t time) const {
  const Stored& s = Load(i);
  // An unreadable file (-1) and one without prices (0) both hold nothing. For a file without
  // times, newest ends in 1000000, above any time of that day.
  return s.records > 0 && When(date, time) <= s.newest;
}

long HeldDirectory::Records(std::size_t i) const { return Load(i).records; }

bool HeldDirectory::ReadPriceFile(std::size_t i, std::string& bytes) const {
  // Records may answer from stored_ without touching the file, so the buffer can belong to another
  // security.
  if (Records(i) < 0) return false;
  // Read once more only when another file was read since.
  if (loaded_ != static_cast<long>(i) && !ReadWhole(i)) return false;
  bytes = loaded_bytes_;
  return true;
}

bool HeldDirectory::HasPriceFile(int file_number) const {
  const std::string name = "F" + std::to_string(file_number);
  return listing_.Find(name + ".DAT") != nullptr || listing_.Find(name + ".MWD") != nullptr;
}

std::string HeldDirectory::Spelling(std::string_view name) const {
  const std::string* spelled = listing_.Find(name);
  return spelled != nullptr ? *spelled : std::string(name);
}

}  // namespace qrfx
