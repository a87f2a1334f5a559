/*
 * Turns a MetaStock or TeleChart directory into display rows, and reads one security's prices on
 * request. Open tries the MetaStock index first and falls back to TeleChart's BASENAME, filling
 * rows_ in step with directory_.issues or symbols_. That common order lets Symbol and Prices use a
 * row number as an index into either vector, with metastock_ telling which. Prices opens the price
 * file anew at each call and stores nothing it read from an NDX file.
 */
#include "databases/security_browser.h"

#include <algorithm>
#include <cctype>

#include "core/conversion.h"
#include "core/run_files.h"
#include "core/value_parsers.h"
#include "databases/database_context.h"
#include "databases/metastock_conversion.h"
#include "databases/period_selection.h"
#include "databases/text_encoding.h"
#include "platform/binary_file.h"
#include "platform/directory_listing.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

// Dates are stored as (year - 1900) * 10000 + month * 100 + day.
std::int32_t CalendarDate(float stored) { return static_cast<std::int32_t>(stored) + 19000000; }

// A directory listing no securities still counts as MetaStock when has_xmaster is set: Open then
// returns a database without rows instead of trying TeleChart.
bool HoldsIndex(const MetaStockDirectory& dir) { return !dir.issues.empty() || dir.has_xmaster; }

// The price file's state as two columns: its records, and what is wrong.
void SetState(BrowserRow& row, const std::string& state) {
  // Text starting with a digit is a plain count: "250" gives 250 records and leaves the state
  // column empty. The cast keeps bytes above 127 from reaching isdigit as negative values, which
  // is undefined.
  if (!state.empty() && std::isdigit(static_cast<unsigned char>(state[0]))) {
    row.records = std::stol(state);
    return;
  }
  row.state = state;
  // "short 120" fills both columns: the whole text as the state, and 120 records.
  if (state.rfind("short ", 0) == 0) row.records = std::stol(state.substr(6));
}

// A TeleChart NDX file's row: its record count, first and last dates, and
// whether it is missing or ends in a piece of a record.
void ReadNdxSummary(const std::string& path, BrowserRow& row) {
  // Set before the early returns, so that a missing or short file shows its fields too.
  row.fields = "DOHLCV";
  BinaryFile file;
  if (path.empty() || !file.Open(path)) {
    row.state = "missing";
    return;
  }
  const std::uint64_t size = file.Size();
  // Must come before the subtraction below, which is unsigned and would wrap to a huge record
  // count.
  if (size < kNdxHeaderSize) {
    row.state = "short";
    return;
  }
  // With a 24-byte header and 24-byte records, a file of 100 bytes has 76 left: 3 whole records
  // and 4 bytes over, so it is listed with 3 records and as short.
  const std::uint64_t records = (size - kNdxHeaderSize) / kNdxRecordSize;
  row.records = static_cast<long>(records);
  if ((size - kNdxHeaderSize) % kNdxRecordSize != 0) row.state = "short";
  std::uint8_t record[kNdxRecordSize];
  NdxValues values;
  // Only the two end records are read, not the whole file. One that does not decode, such as one
  // with a value stored as zero, leaves its date column as the caller set it.
  if (records > 0 && file.ReadAt(kNdxHeaderSize, record, sizeof record) == sizeof record &&
      DecodeNdxRecord(record, values))
    row.first_date = ListedDate(values.date);
  if (records > 0 &&
      file.ReadAt(kNdxHeaderSize + (records - 1) * kNdxRecordSize, record, sizeof record) == sizeof record &&
      DecodeNdxRecord(record, values))
    row.last_date = ListedDate(values.date);
}

}  // namespace

std::unique_ptr<BrowsedDatabase> BrowsedDatabase::Open(Conversion& conv, std::string_view dir,
                                                       std::string* why) {
  std::unique_ptr<BrowsedDatabase> db(new BrowsedDatabase());
  db->dir_ = dir;
  if (!IsDirectory(conv.paths.Resolve(dir))) {
    *why = std::string(dir) + " is not a folder";
    return nullptr;
  }
  ConversionDatabaseContext reading(conv);
  DatabaseFiles& files = reading.context().files;
  ReadMetaStockDirectory(reading.context(), MetaStockDataDirOf(reading.context(), dir), db->directory_);
  if (HoldsIndex(db->directory_)) {
    db->metastock_ = true;
    for (IssueInfo& entry : db->directory_.issues) {
      if (!HasMasterFileNumber(entry) && entry.file_number != 0)
        LocatePriceFile(files, db->directory_, entry);
      BrowserRow row;
      row.symbol = Cp1252ToUtf8(IssueSymbol(entry));
      row.name =
          Cp1252ToUtf8(TrimAndUnquote(entry.long_name.empty() ? entry.name.view() : entry.long_name.view()));
      // Only printable ASCII is shown as it is; a zero byte or a space becomes "?".
      row.period = entry.period >= 33 && entry.period < 127 ? entry.period : '?';
      row.fields = FieldLetters(entry.field_bits);
      row.first_date = ListedDate(entry.start_date);
      row.last_date = ListedDate(entry.end_date);
      SetState(row, ReadPriceFileState(files, db->directory_, entry).text);
      db->rows_.push_back(std::move(row));
    }
    return db;
  }
  // TeleChart: the data directory is dir itself or the one its TELEFILE names.
  std::string data_dir(dir);
  AppendBackslash(data_dir);
  if (TestPath(conv, data_dir + "BASENAME") != kPathFile) {
    if (TestPath(conv, data_dir + "TELEFILE") != kPathFile) {
      *why = std::string(dir) + " holds no MetaStock or TeleChart database";
      return nullptr;
    }
    // FindTeleChartDataDir starts from ServiceDir, not from an argument, so dir has to be stored
    // there first. It stays set after Open returns.
    conv.params.ServiceDir = dir;
    if (!FindTeleChartDataDir(reading.context(), data_dir).ok()) {
      *why = "the TELEFILE of " + std::string(dir) + " cannot be read";
      return nullptr;
    }
  }
  // Also fails when TELEFILE names no directory: FindTeleChartDataDir then succeeds with dir
  // itself, where BASENAME was already found absent.
  if (!ListTeleChartSymbols(files, data_dir, db->symbols_)) {
    *why = "the BASENAME of " + data_dir + " cannot be read";
    return nullptr;
  }
  for (const TeleChartSymbol& symbol : db->symbols_) {
    BrowserRow row;
    row.symbol = Cp1252ToUtf8(symbol.symbol);
    // The dash remains for a date ReadNdxSummary cannot fill.
    row.first_date = row.last_date = "-";
    ReadNdxSummary(symbol.ndx_path, row);
    db->rows_.push_back(std::move(row));
  }
  return db;
}

std::vector<BrowserRow> BrowsedDatabase::Rows() const { return rows_; }

// row must be an index into Rows(); it is not checked. The symbol keeps the encoding of the
// database, unlike the UTF-8 one in the row.
std::string BrowsedDatabase::Symbol(int row) const {
  const auto at = static_cast<std::size_t>(row);
  return metastock_ ? IssueSymbol(directory_.issues[at]) : symbols_[at].symbol;
}

std::vector<ChartPrice> BrowsedDatabase::Prices(Conversion& conv, int row, bool& closes_only) {
  std::vector<ChartPrice> prices;
  const auto at = static_cast<std::size_t>(row);
  if (!metastock_) {
    closes_only = false;
    BinaryFile file;
    if (symbols_[at].ndx_path.empty() || !file.Open(symbols_[at].ndx_path)) return prices;
    const std::uint64_t size = file.Size();
    if (size < kNdxHeaderSize) return prices;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size - kNdxHeaderSize));
    const std::size_t read = file.ReadAt(kNdxHeaderSize, bytes.data(), bytes.size());
    prices.reserve(read / kNdxRecordSize);
    // Bounded by the bytes actually read, not by the size asked for, so a short read or a trailing
    // piece of a record yields no false price.
    for (std::size_t offset = 0; offset + kNdxRecordSize <= read; offset += kNdxRecordSize) {
      NdxValues v;
      if (!DecodeNdxRecord(bytes.data() + offset, v)) continue;
      prices.push_back({CalendarDate(v.date), v.open, v.high, v.low, v.close, v.volume});
    }
    return prices;
  }
  IssueInfo& issue = directory_.issues[at];
  const std::uint8_t bits = issue.field_bits;
  // Set before the return below, so the caller has it even when no prices come back. One of the
  // three fields is enough to clear it.
  closes_only = (bits & (kOpenField | kHighField | kLowField)) == 0;
  if (!CanConvert(issue)) return prices;
  ConversionDatabaseContext reading(conv);
  try {
    OpenDirectoryIssue(reading.context(), directory_, issue);
    prices.reserve(issue.number_of_records);
    DatRecord record;
    for (unsigned k = 0; k < issue.number_of_records; ++k) {
      ReadNextPriceRecord(reading.context(), issue, record);
      // The negated test also drops a date that is not a number, since every comparison with one
      // is false.
      if (!(record.date > 0.0f) || record.date > kLastDatabaseDate) continue;
      // A value a record does not hold stands in from the close.
      const float open = (bits & kOpenField) ? record.open : record.close;
      // A missing open is already the close here. With open 10, close 12 and neither high nor low
      // held, the bar spans 10 to 12; with only the close held, all four are 12.
      const float high = (bits & kHighField) ? record.high : std::max(open, record.close);
      const float low = (bits & kLowField) ? record.low : std::min(open, record.close);
      prices.push_back({CalendarDate(record.date), open, high, low, record.close, record.volume});
    }
  } catch (const MetaStockError&) {
    // The prices before the damage are shown; the error's message is in the window.
  }
  // Reached after a MetaStockError too, because the handler above falls through to it.
  CloseIssue(issue);
  return prices;
}

}  // namespace qrfx
