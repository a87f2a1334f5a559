/*
 * Builds a MetaStock data directory in a staging folder beside the target and puts it in place on
 * Commit. Prices collect in bars_ for one security at a time; when the symbol changes, Select has
 * FinishSecurity sort, encode and stage them as a price file, and ReadBack loads them again if the
 * symbol returns. Commit then writes the index files, from scratch or, in an update, as patched
 * copies of those in held_. Open comes first, then names and prices, then Commit or Discard.
 */
#include "databases/metastock_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/price_record.h"
#include "databases/mbf.h"
#include "databases/metastock_layout.h"
#include "platform/ascii.h"
#include "platform/binary_file.h"
#include "platform/file_status.h"
#include "platform/output_file.h"
#include "platform/text_file.h"

namespace qrfx {
namespace {

namespace ms = metastock;

// A new security's ticker is cut to this width when its entry is made; PutText then cuts it to the
// width of each index's own field.
constexpr std::size_t kTickerWidth = ms::kEMasterTickerWidth;
// The highest file number MASTER can list, since it stores the number in one byte. Higher numbers
// go to XMASTER and get the other price file extension.
constexpr std::size_t kMasterEntries = ms::kFirstXMasterFileNumber - 1;

// Low byte first: 300 (0x012C) is written as 2C 01. Bits above the sixteenth are dropped, so
// callers must keep counts and file numbers within 65535.
void PutLittle16(std::string& out, std::size_t at, unsigned value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutLittle32(std::string& out, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutMbf(std::string& out, std::size_t at, float value) {
  std::uint8_t bytes[4];
  EncodeMbf(value, bytes);
  std::memcpy(out.data() + at, bytes, sizeof bytes);
}

// Text cut to width, the rest of the field filled with pad.
void PutText(std::string& out, std::size_t at, std::size_t width, std::string_view text, char pad) {
  for (std::size_t i = 0; i < width; ++i) out[at + i] = i < text.size() ? text[i] : pad;
}

// Each set bit stands for one value of a price record, so this count times kValueSize is the
// length of a record.
std::size_t FieldCount(const MetaStockEntry& e) { return static_cast<std::size_t>(std::popcount(e.bits)); }

// yyymmdd as yyyymmdd.
std::uint32_t FullDate(long stored) {
  // 1240315 becomes 20240315. Zero means no date and must stay zero rather than turn into
  // 19000000.
  return stored == 0 ? 0 : static_cast<std::uint32_t>(stored + 19000000L);
}

// The smallest layout of as many values as an index entry without value bits
// implies (FieldBitsOf) that holds every value needed, so that a reader of
// MASTER alone lays the records out as EMASTER's bits say.
std::uint8_t LayoutHolding(std::uint8_t needed, char period) {
  // Tries the smaller layouts first, so the first that covers the needed bits is the shortest.
  // When none does, the needed bits themselves become the layout.
  for (int n = 5; n <= 8; ++n) {
    const std::uint8_t bits = ms::FieldBitsOf(n, period);
    if ((bits & needed) == needed) return bits;
  }
  return needed;
}

// The value bits a security's prices need: date, high, low and close, and
// the time, open, volume and open interest where the input holds them.
std::uint8_t NeededBits(std::uint8_t held, bool has_time) {
  std::uint8_t bits = ms::kDateField | ms::kHighField | ms::kLowField | ms::kCloseField;
  if (has_time) bits |= ms::kTimeField;
  if (held & kHeldOpen) bits |= ms::kOpenField;
  if (held & kHeldVolume) bits |= ms::kVolumeField;
  if (held & kHeldOpenInt) bits |= ms::kOpenInterestField;
  return bits;
}

// The date of a record as the price files store it, yyymmdd; 0 when its
// text is no date.
long StoredDate(const PriceRecord& record) {
  const std::string_view text = record.Date.view();
  // The text must be two digits, slash, two digits, slash, two digits, month first. The century is
  // not in it, so the year comes from FullYear: 03/15/24 with the year 2024 gives 124 * 10000 + 3
  // * 100 + 15 = 1240315.
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return 0;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!IsAsciiDigit(text[i])) return 0;
  const long month = (text[0] - '0') * 10 + (text[1] - '0');
  const long day = (text[3] - '0') * 10 + (text[4] - '0');
  const long year = FullYear(record);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900) return 0;
  return (year - 1900) * 10000 + month * 100 + day;
}

}  // namespace

namespace {

// An index file: its header record, holding the count and the highest file
// number at count_at and last_at, then a record per entry that put fills
// (put(out, offset of the record, entry)).
template <typename Put>
std::string IndexBytes(const std::vector<MetaStockEntry>& entries, std::size_t record, std::size_t count_at,
                       std::size_t last_at, Put put) {
  // Record 0 is the header, so entry i lies at (i + 1) * record and the size is one record more
  // than the entries. Bytes that put leaves alone stay zero, and an empty list gives a bare header
  // with count 0.
  std::string out((entries.size() + 1) * record, '\0');
  int last_file = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    put(out, (i + 1) * record, entries[i]);
    last_file = std::max(last_file, entries[i].file_number);
  }
  PutLittle16(out, count_at, static_cast<unsigned>(entries.size()));
  PutLittle16(out, last_at, static_cast<unsigned>(last_file));
  return out;
}

}  // namespace

std::string MasterBytes(const std::vector<MetaStockEntry>& entries) {
  return IndexBytes(entries, ms::kMasterRecordSize, ms::kMasterCount, ms::kMasterLastFile,
                    [](std::string& out, std::size_t at, const MetaStockEntry& e) {
                      // One byte holds the number, which is why callers list only securities
                      // numbered up to kMasterEntries here.
                      out[at + ms::kMasterFileNumber] = static_cast<char>(e.file_number);
                      out[at + ms::kMasterRecordLength] = static_cast<char>(FieldCount(e) * ms::kValueSize);
                      out[at + ms::kMasterFieldCount] = static_cast<char>(FieldCount(e));
                      PutText(out, at + ms::kMasterName, ms::kMasterNameWidth, e.name, ' ');
                      // The three indexes store the same date differently: MASTER as a Microsoft
                      // Binary Format float, EMASTER as an IEEE float, XMASTER as a whole number
                      // with the full year. Code that patches dates must take the bytes from the
                      // matching function.
                      PutMbf(out, at + ms::kMasterFirstDate, static_cast<float>(e.first_date));
                      PutMbf(out, at + ms::kMasterLastDate, static_cast<float>(e.last_date));
                      out[at + ms::kMasterPeriod] = e.period;
                      PutText(out, at + ms::kMasterTicker, ms::kMasterTickerWidth, e.ticker, ' ');
                      out[at + ms::kMasterAutoSelect] = ' ';
                    });
}

std::string EMasterBytes(const std::vector<MetaStockEntry>& entries) {
  return IndexBytes(entries, ms::kEMasterRecordSize, ms::kEMasterCount, ms::kEMasterLastFile,
                    [](std::string& out, std::size_t at, const MetaStockEntry& e) {
                      out[at + ms::kEMasterId] = '6';
                      out[at + ms::kEMasterId + 1] = '6';
                      out[at + ms::kEMasterFileNumber] = static_cast<char>(e.file_number);
                      out[at + ms::kEMasterFieldCount] = static_cast<char>(FieldCount(e));
                      out[at + ms::kEMasterFieldBits] = static_cast<char>(e.bits);
                      PutText(out, at + ms::kEMasterTicker, ms::kEMasterTickerWidth, e.ticker, '\0');
                      PutText(out, at + ms::kEMasterName, ms::kEMasterNameWidth, e.name, '\0');
                      out[at + ms::kEMasterPeriod] = e.period;
                      // The float's bit pattern is written low byte first, whatever the byte order
                      // of the machine. A date such as 1240315 is below 2^24, so a float holds it
                      // exactly.
                      PutLittle32(out, at + ms::kEMasterFirstDate,
                                  std::bit_cast<std::uint32_t>(static_cast<float>(e.first_date)));
                      PutLittle32(out, at + ms::kEMasterLastDate,
                                  std::bit_cast<std::uint32_t>(static_cast<float>(e.last_date)));
                      PutText(out, at + ms::kEMasterLongName, ms::kEMasterLongNameWidth, e.name, '\0');
                    });
}

std::string XMasterBytes(const std::vector<MetaStockEntry>& entries) {
  std::string out =
      IndexBytes(entries, ms::kXMasterRecordSize, ms::kXMasterCount, ms::kXMasterLastFile,
                 [](std::string& bytes, std::size_t at, const MetaStockEntry& e) {
                   bytes[at + ms::kXMasterMark] = 1;
                   PutText(bytes, at + ms::kXMasterTicker, ms::kXMasterTickerWidth, e.ticker, '\0');
                   PutText(bytes, at + ms::kXMasterName, ms::kXMasterNameWidth, e.name, '\0');
                   bytes[at + ms::kXMasterPeriod] = e.period;
                   PutLittle16(bytes, at + ms::kXMasterFileNumber, static_cast<unsigned>(e.file_number));
                   bytes[at + ms::kXMasterFieldBits] = static_cast<char>(e.bits);
                   PutLittle32(bytes, at + ms::kXMasterFirstDate, FullDate(e.first_date));
                   PutLittle32(bytes, at + ms::kXMasterLastDate, FullDate(e.last_date));
                 });
  // Laid over the start of the header once IndexBytes has built the records.
  std::memcpy(out.data(), ms::kXMasterSignature, sizeof ms::kXMasterSignature);
  return out;
}

// Tells the files a full rewrite replaces from those it leaves in the folder. Letter case doesn't
// matter: f12.dat matches, while FOO.DAT fails on its letters and F1.2.DAT on its extension, which
// runs from the first dot.
bool IsMetaStockFileName(std::string_view name) {
  if (EqualsIgnoreCase(name, "MASTER") || EqualsIgnoreCase(name, "EMASTER") ||
      EqualsIgnoreCase(name, "XMASTER"))
    return true;
  const std::size_t dot = name.find('.');
  // A dot before position 2 would leave no digit after the F, and all_of accepts an empty range,
  // so F.DAT has to be turned away here.
  if (dot == std::string_view::npos || dot < 2 || ToUpperAscii(name[0]) != 'F') return false;
  const std::string_view number = name.substr(1, dot - 1);
  const std::string_view extension = name.substr(dot + 1);
  return std::all_of(number.begin(), number.end(), IsAsciiDigit) &&
         (EqualsIgnoreCase(extension, "DAT") || EqualsIgnoreCase(extension, "MWD") ||
          EqualsIgnoreCase(extension, "DOP"));
}

MetaStockWriter::MetaStockWriter(char frequency) : frequency_(frequency) {}

MetaStockWriter::~MetaStockWriter() { Discard(); }

// Returns false so that a caller can record the reason and leave in one statement.
bool MetaStockWriter::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

bool MetaStockWriter::Open(const std::string& folder, bool update) {
  // Clears what an earlier run left, names included, so that one writer can be opened again.
  // Discard keeps the notes, hence the separate clear. update_ is set only afterwards because
  // Discard resets it.
  Discard();
  notes_.clear();
  // A link to a directory: the directory it leads to is replaced.
  target_ = FollowLinks(folder);
  if (IsDirectory(target_) || !PathExists(target_)) {
    update_ = update;
    if (update_ && !held_.Read(target_)) return Fail("cannot read it to update it: " + held_.error());
    // For each stored security, its index in securities_ once the run has touched it; kNone until
    // then.
    owner_.assign(held_.size(), kNone);
    number_used_.assign(kMaxSecurities + 1, false);
    // Numbers of stored securities are taken before any new one is handed out, and those listed in
    // MASTER count towards its limit.
    for (std::size_t i = 0; i < held_.size(); ++i) {
      const HeldSecurity& h = held_.security(i);
      number_used_[static_cast<std::size_t>(h.entry.file_number)] = true;
      if (h.index == IndexFile::kMaster) ++master_count_;
    }
    RemoveStaleTemporaries(FolderOf(target_));
    if (staged_.Open(FolderOf(target_), kStagedDirectoryName)) return true;
    return Fail("cannot make a folder beside it: " + SystemErrorText(staged_.error()));
  }
  return Fail("it is a file, not a folder");
}

bool MetaStockWriter::WriteFile(const std::string& name, const std::string& bytes) {
  // Each file waits under its number in the staging folder, which syncs it
  // before the folder takes the target's place.
  FileWriter file;
  if (file.Create(staged_.Add(target_ + "/" + name))) {
    file.Write(bytes);
    if (file.Close()) return true;
  }
  return Fail("cannot write " + name + ": " + SystemErrorText(file.error()));
}

// Remembers the last symbol asked for, since Holds and Select ask about the same one for price
// after price. The result is an index into held_, or negative when the symbol isn't stored;
// Discard must reset it together with held_.
int MetaStockWriter::StoredSecurity(std::string_view symbol) const {
  if (symbol != looked_up_) {
    looked_up_ = symbol;
    looked_up_as_ = held_.Find(symbol);
  }
  return looked_up_as_;
}

bool MetaStockWriter::Holds(const PriceRecord& record) const {
  if (!update_) return false;
  const int stored = StoredSecurity(record.Symbol.view());
  // A date no price file can hold is not held either: writing it fails.
  const long date = StoredDate(record);
  return stored >= 0 && date != 0 && held_.Holds(static_cast<std::size_t>(stored), date, record.Time);
}

// Hands out the lowest free file number from next_number_ on, or 0 when none is left up to
// kMaxSecurities. With MASTER full, a search standing at 40 jumps to 256.
int MetaStockWriter::NextFileNumber() {
  for (std::size_t n = static_cast<std::size_t>(next_number_); n <= kMaxSecurities; ++n) {
    // MASTER takes the numbers up to 255 while it lists fewer than 255 securities.
    if (n <= kMasterEntries && master_count_ >= kMasterEntries) n = kMasterEntries + 1;
    // A price file no index lists keeps its number too.
    if (number_used_[n] || held_.HasPriceFile(static_cast<int>(n))) continue;
    number_used_[n] = true;
    // Numbers passed over are taken or barred for good, so the next search needn't look at them
    // again.
    next_number_ = static_cast<int>(n) + 1;
    if (n <= kMasterEntries) ++master_count_;
    return static_cast<int>(n);
  }
  return 0;
}

// Makes symbol's security the open one, in one of three ways: reading back what this run has
// staged for it, taking over a stored security, or starting a new one with its own file number.
bool MetaStockWriter::Select(std::string_view symbol, const PriceRecord& record) {
  // bars_ holds the prices of one security only, so those of the previous one must be staged
  // before it is reused.
  if (!open_symbol_.empty() && !FinishSecurity()) return false;
  const int stored = update_ ? StoredSecurity(symbol) : -1;
  // The value offered is the index that the emplace_back below will give a new security, so
  // nothing may be added to securities_ in between.
  auto [it, added] = by_symbol_.try_emplace(std::string(symbol), securities_.size());
  // Two symbols of one ticker are one stored security.
  if (added && stored >= 0 && owner_[static_cast<std::size_t>(stored)] != kNone) {
    it->second = owner_[static_cast<std::size_t>(stored)];
    added = false;
  }
  open_ = it->second;
  open_symbol_ = symbol;
  // Already staged in this run: its prices come back into bars_, and FinishSecurity will write the
  // file again with the old and new ones together.
  if (!added) return ReadBack(securities_[open_]);
  if (stored >= 0) {
    const long records = held_.Records(static_cast<std::size_t>(stored));
    // A negative count is how held_ reports that the price file could not be read.
    if (records < 0) return Fail(held_.error());
    const HeldSecurity& h = held_.security(static_cast<std::size_t>(stored));
    Security& s = securities_.emplace_back();
    s.entry = h.entry;
    s.stored = stored;
    // The count of stored prices. The run's prices are written after them, and zero later tells
    // that the first date has to be set as well.
    s.kept = static_cast<std::size_t>(records);
    s.file_name = h.file_name;
    owner_[static_cast<std::size_t>(stored)] = open_;
    return true;
  }
  const int number = NextFileNumber();
  if (number == 0)
    return Fail("a MetaStock directory holds at most " + std::to_string(kMaxSecurities) + " securities");
  Security& s = securities_.emplace_back();
  s.entry.ticker = symbol.substr(0, kTickerWidth);
  // Sets the symbol as the name and looks it up in one step, so a security without a given name
  // keeps its symbol. The whole symbol is the key, not the cut ticker.
  const auto named = names_.find(s.entry.name = symbol);
  if (named != names_.end()) s.entry.name = named->second;
  s.entry.file_number = number;
  // Number 12 gives F12.DAT, number 256 gives F256.MWD.
  s.file_name =
      "F" + std::to_string(number) + (static_cast<std::size_t>(number) > kMasterEntries ? ".MWD" : ".DAT");
  // A weekly or monthly run decides the period; otherwise the letter of the first price does, with
  // D for none. FinishSecurity replaces it when a new security's prices have times.
  s.entry.period = frequency_ == 'W' || frequency_ == 'M' ? frequency_
                   : IsAsciiLetter(record.Period)         ? ToUpperAscii(record.Period)
                                                          : 'D';
  return true;
}

// A later name for the same symbol wins, but Select reads the names only when it creates the
// security, so a name must arrive before the first price.
void MetaStockWriter::NameSecurity(std::string_view symbol, std::string_view name) {
  names_.insert_or_assign(std::string(symbol), std::string(name));
}

bool MetaStockWriter::Write(const PriceRecord& record) {
  const std::string_view symbol = record.Symbol.view();
  // Holds can only answer yes or no, so an error that held_ has recorded stops the run here, at
  // the next price.
  if (!held_.error().empty()) return Fail(held_.error());
  if ((open_symbol_.empty() || symbol != open_symbol_) && !Select(symbol, record)) return false;
  Security& s = securities_[open_];
  // Stored and new prices count together. Prices are added singly, so testing for equality is
  // enough to stop at the limit.
  if (s.kept + bars_.size() == kMaxRecords)
    return Fail(std::string(symbol) + " has more than " + std::to_string(kMaxRecords) +
                " prices, the most a MetaStock price file holds");
  DatRecord bar;
  const long date = StoredDate(record);
  if (date == 0)
    return Fail("a price of " + std::string(symbol) +
                " has no date a MetaStock file can hold: " + std::string(record.Date.view()));
  bar.date = static_cast<float>(date);
  // A negative time means the price has none; it is stored as 0 and leaves has_time alone.
  bar.time = static_cast<float>(record.Time >= 0 ? record.Time : 0);
  bar.open = static_cast<float>(record.Open);
  bar.close = static_cast<float>(record.Close);
  // A chart draws a bar from high to low: without them the bar is its close.
  bar.high = (record.Held & kHeldHigh) ? static_cast<float>(record.High) : bar.close;
  bar.low = (record.Held & kHeldLow) ? static_cast<float>(record.Low) : bar.close;
  bar.volume = static_cast<float>(record.Volume);
  bar.open_interest = static_cast<float>(record.OpenInt);
  // Gathered over all prices of the security: a single one with an open is enough to give the
  // layout an open field.
  s.held |= record.Held;
  s.has_time = s.has_time || record.Time >= 0;
  bars_.push_back(bar);
  return true;
}

// Sorts the open security's bars, settles its layout and dates, and stages its whole price file.
// Afterwards no security is open and bars_ is empty, unless a step failed.
bool MetaStockWriter::FinishSecurity() {
  Security& s = securities_[open_];
  open_symbol_.clear();
  // Stable, so prices of the same date and time keep the order in which they came.
  std::stable_sort(bars_.begin(), bars_.end(), [](const DatRecord& a, const DatRecord& b) {
    return a.date != b.date ? a.date < b.date : a.time < b.time;
  });
  MetaStockEntry& e = s.entry;
  std::string bytes;  // the header record, and the stored records an update keeps
  std::size_t record_size = 0;
  if (s.stored >= 0) {
    // The security keeps its layout: the new prices are written as its stored ones are.
    NoteLayout(s);
    if (!held_.ReadPriceFile(static_cast<std::size_t>(s.stored), bytes)) return Fail(held_.error());
    record_size = held_.security(static_cast<std::size_t>(s.stored)).record_size;
    // The first date moves only when the stored file held no price; otherwise the stored one
    // stands.
    if (s.kept == 0 && !bars_.empty()) e.first_date = static_cast<long>(bars_.front().date);
    if (!bars_.empty()) e.last_date = static_cast<long>(bars_.back().date);
  } else {
    // Must come before the layout is chosen, because the bits that LayoutHolding tries depend on
    // the period.
    if (s.has_time) e.period = ms::kIntradayPeriod;
    e.bits = LayoutHolding(NeededBits(s.held, s.has_time), e.period);
    e.first_date = bars_.empty() ? 0 : static_cast<long>(bars_.front().date);
    e.last_date = bars_.empty() ? 0 : static_cast<long>(bars_.back().date);
    record_size = FieldCount(e) * ms::kValueSize;
    bytes.assign(record_size, '\0');
  }
  // Counts the run's prices only, without the kept ones; ReadBack relies on it to know how many to
  // load.
  s.records = bars_.size();

  const std::size_t before = bytes.size();
  bytes.resize(before + record_size * bars_.size(), '\0');
  // The header counts as record 1, so the last record is the number of prices plus 1. With 10 kept
  // and 2 new prices in 20-byte records, bytes grows from 220 to 260 and the field gets 13.
  PutLittle16(bytes, ms::kPriceLastRecord, static_cast<unsigned>(s.kept + bars_.size() + 1));
  // Taken after the resize, which may move the buffer.
  auto* out = reinterpret_cast<std::uint8_t*>(bytes.data()) + before;
  for (const DatRecord& b : bars_) {
    // The order must match kStoredOrder, whose entry i is the bit of values[i]. A value whose bit
    // the layout lacks is skipped and takes no room in the record.
    const float values[] = {b.date, b.time, b.open, b.high, b.low, b.close, b.volume, b.open_interest};
    for (std::size_t i = 0; i < std::size(ms::kStoredOrder); ++i) {
      if (!(e.bits & ms::kStoredOrder[i])) continue;
      EncodeMbf(values[i], out);
      out += ms::kValueSize;
    }
  }
  bars_.clear();
  return WriteFile(s.file_name, bytes);
}

void MetaStockWriter::NoteLayout(const Security& s) {
  // What the new prices hold and the stored layout has no place for. A file without volume that
  // receives prices with time and volume yields a note ending in "time, volume".
  const std::uint8_t missing = NeededBits(s.held, s.has_time) & static_cast<std::uint8_t>(~s.entry.bits);
  if (missing == 0) return;
  static constexpr std::pair<std::uint8_t, const char*> kValues[] = {
      {ms::kTimeField, "time"}, {ms::kOpenField, "open"},     {ms::kHighField, "high"},
      {ms::kLowField, "low"},   {ms::kVolumeField, "volume"}, {ms::kOpenInterestField, "open interest"}};
  std::string values;
  for (const auto& [bit, name] : kValues) {
    if ((missing & bit) == 0) continue;
    if (!values.empty()) values += ", ";
    values += name;
  }
  notes_.push_back(s.entry.ticker + ": " + s.file_name + " keeps its layout of " +
                   std::to_string(FieldCount(s.entry)) + " values a price, without the new prices' " +
                   values);
}

// Undoes FinishSecurity for a symbol that returns: loads the run's own prices from the staged file
// into bars_. Stored prices aren't loaded, as FinishSecurity takes them from held_ each time.
bool MetaStockWriter::ReadBack(const Security& s) {
  const MetaStockEntry& e = s.entry;
  BinaryFile file;
  // The run's prices follow the header and the stored prices.
  const std::size_t record_size = s.stored >= 0
                                      ? held_.security(static_cast<std::size_t>(s.stored)).record_size
                                      : FieldCount(e) * ms::kValueSize;
  std::string bytes(record_size * s.records, '\0');
  // The offset skips the header and the kept prices: with 10 kept, 2 of the run and 20-byte
  // records, it reads 40 bytes at 220. A short read is a failure.
  if (!file.Open(staged_.Latest(target_ + "/" + s.file_name)) ||
      file.ReadAt(record_size * (s.kept + 1), bytes.data(), bytes.size()) != bytes.size())
    return Fail("cannot read " + s.file_name + " again");
  bars_.clear();
  for (std::size_t k = 0; k < s.records; ++k) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + k * record_size);
    // Values the layout lacks stay 0. A new security's layout may still grow when it is finished
    // again, and its earlier prices then show 0 in the added fields.
    float values[std::size(ms::kStoredOrder)] = {};
    for (std::size_t i = 0; i < std::size(ms::kStoredOrder); ++i) {
      if (!(e.bits & ms::kStoredOrder[i])) continue;
      values[i] = DecodeMbf(p);
      p += ms::kValueSize;
    }
    bars_.push_back({values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]});
  }
  return true;
}

bool MetaStockWriter::Commit() {
  // The last security has no change of symbol after it, so its prices are staged here.
  if (!open_symbol_.empty() && !FinishSecurity()) return false;
  // An update of an empty or absent directory has nothing to patch and goes on to the full write
  // below.
  if (update_ && !held_.empty()) {
    // Nothing new: the directory stays as it is, not even written again.
    if (securities_.empty()) {
      Discard();
      return true;
    }
    return CommitUpdate();
  }
  std::vector<MetaStockEntry> master, xmaster;
  for (const Security& s : securities_)
    (static_cast<std::size_t>(s.entry.file_number) > kMasterEntries ? xmaster : master).push_back(s.entry);
  // XMASTER is written only when a number above kMasterEntries was used. An older one doesn't
  // linger, since the filter below lets no MetaStock file through.
  if (!WriteFile("MASTER", MasterBytes(master)) || !WriteFile("EMASTER", EMasterBytes(master)) ||
      (!xmaster.empty() && !WriteFile("XMASTER", XMasterBytes(xmaster))))
    return false;
  // What else the previous folder holds stays; its MetaStock files give way.
  if (!staged_.PutInPlaceAsFolder(target_, [](std::string_view name) { return !IsMetaStockFileName(name); }))
    return Fail(SystemErrorText(staged_.error()));
  securities_.clear();
  by_symbol_.clear();
  return true;
}

namespace {

// Copies the last date, and the first where first says, of index record 1
// of fresh (the bytes of an index file of one entry) into record n of index.
void PatchDates(std::string& index, std::size_t n, const std::string& fresh, std::size_t record,
                std::size_t first_at, std::size_t last_at, bool first) {
  // Record 1 of fresh starts at offset record, after its header. Only the date bytes are copied,
  // so whatever else the stored record holds survives the update.
  for (std::size_t at : {first_at, last_at})
    if (at == last_at || first)
      std::memcpy(index.data() + n * record + at, fresh.data() + record + at, ms::kValueSize);
}

// Appends the entries of fresh (an index file's bytes) to index, whose
// header then counts them and names the highest file number of both.
void AppendEntries(std::string& index, const std::string& fresh, std::size_t record, std::size_t count_at,
                   std::size_t last_at) {
  // The casts matter where char is signed: a byte FF would otherwise widen to a negative number
  // instead of 255.
  const auto little16 = [](const std::string& bytes, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  // Only a header: index is left untouched, so the comparison in CommitUpdate sees no change and
  // writes nothing.
  if (fresh.size() <= record) return;
  index.append(fresh, record);
  // The header is taken off the count: 3 stored and 2 new entries make 6 records, and the count is
  // 5.
  PutLittle16(index, count_at, static_cast<unsigned>(index.size() / record - 1));
  PutLittle16(index, last_at, std::max(little16(index, last_at), little16(fresh, last_at)));
}

}  // namespace

// Works on copies of the stored index bytes: patches the dates of securities that got prices,
// appends the new ones, then stages only the indexes that differ. The originals stay in held_ for
// that comparison.
bool MetaStockWriter::CommitUpdate() {
  std::string master = held_.master();
  std::string emaster = held_.emaster();
  std::string xmaster = held_.xmaster();
  std::vector<MetaStockEntry> new_master, new_xmaster;
  for (const Security& s : securities_) {
    if (s.stored < 0) {
      (static_cast<std::size_t>(s.entry.file_number) > kMasterEntries ? new_xmaster : new_master)
          .push_back(s.entry);
      continue;
    }
    // A stored security's records change only where its dates do: the
    // last, and the first of one whose file held no price.
    const HeldSecurity& h = held_.security(static_cast<std::size_t>(s.stored));
    const bool first = s.kept == 0;
    if (h.index == IndexFile::kXMaster) {
      PatchDates(xmaster, h.record, XMasterBytes({s.entry}), ms::kXMasterRecordSize, ms::kXMasterFirstDate,
                 ms::kXMasterLastDate, first);
      continue;
    }
    PatchDates(master, h.record, MasterBytes({s.entry}), ms::kMasterRecordSize, ms::kMasterFirstDate,
               ms::kMasterLastDate, first);
    // Record 0 is the header, so 0 here means that EMASTER doesn't list the security.
    if (h.emaster_record != 0)
      PatchDates(emaster, h.emaster_record, EMasterBytes({s.entry}), ms::kEMasterRecordSize,
                 ms::kEMasterFirstDate, ms::kEMasterLastDate, first);
  }
  AppendEntries(master, MasterBytes(new_master), ms::kMasterRecordSize, ms::kMasterCount,
                ms::kMasterLastFile);
  // A directory without EMASTER is not given one, as it would list the new securities alone.
  if (!emaster.empty())
    AppendEntries(emaster, EMasterBytes(new_master), ms::kEMasterRecordSize, ms::kEMasterCount,
                  ms::kEMasterLastFile);
  if (!new_xmaster.empty()) {
    // A first security beyond MASTER's range needs an XMASTER: it starts as a bare header for
    // AppendEntries to extend.
    if (xmaster.empty()) xmaster = XMasterBytes({});
    AppendEntries(xmaster, XMasterBytes(new_xmaster), ms::kXMasterRecordSize, ms::kXMasterCount,
                  ms::kXMasterLastFile);
  }
  const std::pair<const char*, const std::string*> indexes[] = {
      {"MASTER", &master}, {"EMASTER", &emaster}, {"XMASTER", &xmaster}};
  const std::string* stored[] = {&held_.master(), &held_.emaster(), &held_.xmaster()};
  for (std::size_t i = 0; i < std::size(indexes); ++i) {
    const auto& [name, bytes] = indexes[i];
    // An index that was absent and is still empty compares equal, so no empty file is made.
    if (*bytes != *stored[i] && !WriteFile(held_.Spelling(name), *bytes)) return false;
  }
  // Every other file of the directory stays as it is.
  if (!staged_.PutInPlaceAsFolder(target_, [](std::string_view /*name*/) { return true; }))
    return Fail(SystemErrorText(staged_.error()));
  Discard();
  return true;
}

// Drops the staged files and returns the writer to its state before Open. notes_ and error_ are
// kept on purpose: the sink reads the notes after a commit that ends here.
void MetaStockWriter::Discard() {
  staged_.Discard();
  update_ = false;
  held_.Clear();
  owner_.clear();
  number_used_.assign(kMaxSecurities + 1, false);
  // File numbers start at 1; NextFileNumber uses 0 to say that none is free.
  next_number_ = 1;
  master_count_ = 0;
  looked_up_.clear();
  looked_up_as_ = -1;
  names_.clear();
  securities_.clear();
  by_symbol_.clear();
  open_symbol_.clear();
  bars_.clear();
}

}  // namespace qrfx
