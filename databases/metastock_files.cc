#include "databases/metastock_files.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "core/run_files.h"
#include "core/value_parsers.h"
#include "databases/database_context.h"
#include "databases/mbf.h"

namespace qrfx {
namespace {

namespace ms = metastock;

// Price files are read in blocks of this size.
constexpr std::size_t kPriceBlock = 64 * 1024;

// Messages of the MetaStock files are cut to the 255 characters of their buffer.
using ErrorLine = BoundedText<255>;

void PrintContextLine(DatabaseOutput& out, std::string_view label, std::string_view value) {
  ErrorLine line(label);
  line.append(value);
  line.append("\n");
  out.PrintText(line.view());
}

void PrintContextNumber(DatabaseOutput& out, std::string_view label, long value) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PrintContextLine(out, label, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

bool IsWhiteSpace(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::uint16_t Little16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Little32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float LittleFloat(const std::uint8_t* p) { return std::bit_cast<float>(Little32(p)); }

std::size_t RecordSize(const IssueInfo& info) {
  return ms::kValueSize * static_cast<std::size_t>(std::popcount(info.field_bits));
}

// An XMASTER date yyyymmdd as the price files store dates (yyymmdd).
float XMasterDate(std::uint32_t yyyymmdd) {
  return yyyymmdd == 0 ? 0.0f : static_cast<float>(static_cast<double>(yyyymmdd) - 19000000.0);
}

// EMASTER's dates are IEEE singles; anything that is not a date reads as none.
float EMasterDate(const std::uint8_t* p) {
  float date = LittleFloat(p);
  return date > 0.0f && date < 99991232.0f ? date : 0.0f;
}

// The layout of an issue's price records, from what its index entries store:
// - XMASTER stores the value bits alone, and they are taken as they are;
// - MASTER stores the number of values and the period: the bits follow from
//   both (FieldBitsOf: an intraday record holds the time after the date);
// - EMASTER stores the number, the bits and the period. The bits name the
//   values when they hold the date and there are as many as the number says,
//   which fixes the size of a record; bits that disagree with it (or are left
//   empty, as older files do) give way to the number and the period.
// A MASTER entry that EMASTER lists as well (same file number and ticker)
// takes EMASTER's layout when it has as many values as MASTER's own number.
std::uint8_t AgreedFieldBits(int number_of_fields, char period, std::uint8_t stored_bits) {
  if ((stored_bits & kDateField) != 0 && std::popcount(stored_bits) == number_of_fields) return stored_bits;
  return ms::FieldBitsOf(number_of_fields, period);
}

std::int16_t DateCode(char period) { return period == 'D' ? 0 : (period == 'W' ? 1 : 2); }

// The issue loop's form of a ticker: trimmed and unquoted.
bool SameTicker(std::string_view stored, std::string_view ticker) {
  return EqualsIgnoreCase(TrimAndUnquote(stored), ticker);
}

// Positions in an index file are 16-bit.
std::int16_t IssueNumber(std::size_t n) { return static_cast<std::int16_t>(std::min<std::size_t>(n, 32767)); }

// The whole of a small index file; empty when it cannot be opened.
std::vector<std::uint8_t> ReadIndexFile(const DatabaseFiles& files, const std::string& located,
                                        bool& opened) {
  const std::unique_ptr<DatabaseFile> file = files.Open(located);
  opened = file != nullptr;
  std::vector<std::uint8_t> bytes;
  if (!opened) return bytes;
  bytes.resize(static_cast<std::size_t>(file->Size()));
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// MASTER's entries up to the first that cannot be read; the error of what
// stopped it (0 when it was read whole).
int ReadMasterIssues(DatabaseFiles& files, const MetaStockDirectory& dir, std::vector<IssueInfo>& issues) {
  bool opened = false;
  std::vector<std::uint8_t> bytes = ReadIndexFile(files, dir.Locate(files, "MASTER"), opened);
  if (!opened) return kCantOpenMaster;
  if (bytes.size() < 2) return kCantReadIssueCount;
  // The count is a signed 16-bit number: above 32767 there are no issues.
  const auto count = static_cast<std::int16_t>(Little16(bytes.data() + ms::kMasterCount));
  for (std::size_t n = 1; static_cast<long>(n) <= count; ++n) {
    if ((n + 1) * kMasterRecordSize > bytes.size()) return kCantReadIssueRecord;
    IssueInfo& issue = issues.emplace_back();
    ParseIssueRecord(bytes.data() + n * kMasterRecordSize, issue);
    issue.issue_number = IssueNumber(n);
  }
  return 0;
}

// EMASTER's entries; true when it lists at least one issue and holds every
// record it announces.
bool ReadEMasterIssues(DatabaseFiles& files, const MetaStockDirectory& dir, std::vector<IssueInfo>& issues,
                       bool& present) {
  std::vector<std::uint8_t> bytes = ReadIndexFile(files, dir.Locate(files, "EMASTER"), present);
  if (bytes.size() < ms::kEMasterRecordSize) return false;
  const auto count = static_cast<std::int16_t>(Little16(bytes.data() + ms::kEMasterCount));
  std::size_t whole = 0;
  for (std::size_t n = 1; static_cast<long>(n) <= count; ++n) {
    if ((n + 1) * ms::kEMasterRecordSize > bytes.size()) break;
    IssueInfo& issue = issues.emplace_back();
    ParseEMasterRecord(bytes.data() + n * ms::kEMasterRecordSize, issue);
    issue.issue_number = IssueNumber(n);
    whole = n;
  }
  return count >= 1 && static_cast<long>(whole) == count;
}

// EMASTER's long names and value bits for MASTER's entries that it lists as
// well: the entry of the same file number and ticker, of any that share the
// number in a damaged file.
void TakeEMasterDetails(std::vector<IssueInfo>& master, const std::vector<IssueInfo>& emaster) {
  std::unordered_multimap<std::uint16_t, const IssueInfo*> by_file;
  for (const IssueInfo& e : emaster) by_file.emplace(e.file_number, &e);
  for (IssueInfo& m : master) {
    auto [from, to] = by_file.equal_range(m.file_number);
    const std::string_view ticker = TrimAndUnquote(m.ticker.view());
    auto same =
        std::find_if(from, to, [&](const auto& e) { return SameTicker(e.second->ticker.view(), ticker); });
    if (same == to) continue;
    const IssueInfo& e = *same->second;
    m.long_name = e.long_name.view();
    m.field_bits = AgreedFieldBits(m.number_of_fields, m.period, e.field_bits);
  }
}

// XMASTER's entries, as far as they can be read; the record where reading
// stopped (1 for a header that cannot be used), 0 when it was read whole.
int ReadXMasterIssues(DatabaseFiles& files, const MetaStockDirectory& dir, std::vector<IssueInfo>& issues) {
  bool opened = false;
  std::vector<std::uint8_t> bytes = ReadIndexFile(files, dir.Locate(files, "XMASTER"), opened);
  if (bytes.size() < kXMasterRecordSize ||
      std::memcmp(bytes.data(), ms::kXMasterSignature, sizeof ms::kXMasterSignature) != 0)
    return 1;
  const std::uint16_t count = Little16(bytes.data() + ms::kXMasterCount);
  for (std::size_t n = 1; n <= count; ++n) {
    if ((n + 1) * kXMasterRecordSize > bytes.size()) return IssueNumber(n);
    IssueInfo& issue = issues.emplace_back();
    ParseXMasterRecord(bytes.data() + n * kXMasterRecordSize, issue);
    issue.issue_number = IssueNumber(n);
  }
  return 0;
}

}  // namespace

const char* MetaStockErrorText(int code) {
  struct Entry {
    MetaStockErrorCode code;
    const char* text;
  };
  static constexpr Entry kTexts[] = {
      {kCantWriteRecord, "can't write record to file"},
      {kCantReplaceIssue, "can't replace MASTER file issue information"},
      {kCantReadIssueRecord, "can't read issue record"},
      {kCantCreateDat, "can't create new DAT file"},
      {kCantCreateDop, "can't create new DOP file"},
      {kCantReadIssueCount, "can't read MASTER file number data"},
      {kInvalidFileNumber, "invalid file number"},
      {kCantOpenMaster, "can't open MASTER file"},
      {kCantFindTicker, "can't find ticker in directory"},
      {kCantSeekData, "can't set pointer location in DATA file"},
      {kCantSeekMaster, "can't set pointer location in MASTER file"},
      {kCantReadRecordCount, "can't read number of records"},
      {kCantWriteRecordCount, "can't write new number of records"},
      {kReadPastEnd, "attempt to read past end of file"},
      {kCantFindDop, "can't find DOP file"},
      {kCantFindDat, "can't find DAT file"},
      {kRecordOutOfRange, "record number is out of range"},
      {kCantLocatePosition, "can't locate current file position"},
      {kCantDeleteDop, "can't delete .dop file"},
      {kCantDeleteDat, "can't delete .dat file"},
      {kCantSetFileSize, "can't set file size"},
      {kCantGetFileSize, "can't get file size"},
      {kCantReadFromFile, "can't read from file"},
  };
  for (const Entry& e : kTexts)
    if (e.code == code) return e.text;
  return "Unknown error code";
}

MetaStockError ShowMetaStockError(DatabaseOutput& out, int code) {
  const char* text = MetaStockErrorText(code);
  PrintContextLine(out, "ERROR: ", text);
  return MetaStockError{code, text};
}

void RaiseMetaStockError(DatabaseOutput& out, int code) { throw ShowMetaStockError(out, code); }

MetaStockError ShowMissingPriceFile(DatabaseOutput& out, std::string_view file_name) {
  PrintContextLine(out, "File: ", file_name);
  return ShowMetaStockError(out, kCantFindDat);
}

bool LocatePriceFile(DatabaseFiles& files, const MetaStockDirectory& dir, IssueInfo& issue) {
  // The directory is looked at once: a name it does not hold is not there.
  const std::string name = issue.price_file_name();
  issue.located.clear();
  if (!files.Holds(dir.written_path, name)) return false;
  issue.located = dir.Locate(files, name);
  return true;
}

const char* IssueInfo::index_name() const {
  switch (index) {
    case IndexFile::kEMaster:
      return "EMASTER";
    case IndexFile::kXMaster:
      return "XMASTER";
    case IndexFile::kMaster:
    default:
      return "MASTER";
  }
}

std::string IssueInfo::price_file_name() const {
  char digits[8];
  char* end = std::to_chars(digits, digits + sizeof digits, file_number).ptr;
  std::string file = "F";
  file.append(digits, end);
  file += '.';
  file += data_extension();
  return file;
}

std::string_view StoredText(const std::uint8_t* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  while (n > 0 && IsWhiteSpace(field[n - 1])) --n;
  return {reinterpret_cast<const char*>(field), n};
}

std::string DataFileName(std::string_view dir, std::string_view name) {
  std::string path(dir);
  AppendBackslash(path);
  path.append(name);
  return path;
}

std::unique_ptr<DatabaseFile> OpenMasterFile(DatabaseContext& ctx, std::string_view dir) {
  std::unique_ptr<DatabaseFile> master = ctx.files.Open(ctx.files.Locate(dir, "MASTER"));
  if (!master) RaiseMetaStockError(ctx.output, kCantOpenMaster);
  return master;
}

std::uint16_t ReadIssueCount(DatabaseContext& ctx, const DatabaseFile& master) {
  std::uint8_t count[2];
  if (master.ReadAt(ms::kMasterCount, count, sizeof count) != sizeof count)
    RaiseMetaStockError(ctx.output, kCantReadIssueCount);
  return Little16(count);
}

void ParseIssueRecord(const std::uint8_t* record, IssueInfo& info) {
  info.file_number = record[ms::kMasterFileNumber];
  info.number_of_fields = record[ms::kMasterFieldCount];
  info.name = StoredText(record + ms::kMasterName, ms::kMasterNameWidth);
  info.long_name.clear();
  info.start_date = DecodeMbf(record + ms::kMasterFirstDate);
  info.end_date = DecodeMbf(record + ms::kMasterLastDate);
  info.period = static_cast<char>(record[ms::kMasterPeriod]);
  info.field_bits = ms::FieldBitsOf(info.number_of_fields, info.period);
  info.date_code = DateCode(info.period);
  info.ticker = StoredText(record + ms::kMasterTicker, ms::kMasterTickerWidth);
  info.auto_select = record[ms::kMasterAutoSelect] == '*';
  info.index = IndexFile::kMaster;
}

void ParseEMasterRecord(const std::uint8_t* record, IssueInfo& info) {
  info.file_number = record[ms::kEMasterFileNumber];
  info.number_of_fields = record[ms::kEMasterFieldCount];
  info.ticker = StoredText(record + ms::kEMasterTicker, ms::kEMasterTickerWidth);
  info.name = StoredText(record + ms::kEMasterName, ms::kEMasterNameWidth);
  info.long_name = StoredText(record + ms::kEMasterLongName, ms::kEMasterLongNameWidth);
  if (info.long_name.empty()) info.long_name = info.name.view();
  info.period = static_cast<char>(record[ms::kEMasterPeriod]);
  info.field_bits = AgreedFieldBits(info.number_of_fields, info.period, record[ms::kEMasterFieldBits]);
  info.date_code = DateCode(info.period);
  info.start_date = EMasterDate(record + ms::kEMasterFirstDate);
  info.end_date = EMasterDate(record + ms::kEMasterLastDate);
  info.auto_select = record[ms::kEMasterAutoSelect] == '*';
  info.number_of_records = 0;
  info.index = IndexFile::kEMaster;
}

void ParseXMasterRecord(const std::uint8_t* record, IssueInfo& info) {
  info.ticker = StoredText(record + ms::kXMasterTicker, ms::kXMasterTickerWidth);
  info.name = StoredText(record + ms::kXMasterName, ms::kXMasterNameWidth);
  info.long_name = info.name.view();
  info.period = static_cast<char>(record[ms::kXMasterPeriod]);
  info.date_code = DateCode(info.period);
  info.file_number = Little16(record + ms::kXMasterFileNumber);
  info.field_bits = record[ms::kXMasterFieldBits];
  info.number_of_fields = static_cast<std::int16_t>(std::popcount(info.field_bits));
  info.start_date = XMasterDate(Little32(record + ms::kXMasterFirstDate));
  info.end_date = XMasterDate(Little32(record + ms::kXMasterLastDate));
  info.auto_select = false;
  info.number_of_records = 0;
  info.index = IndexFile::kXMaster;
}

bool HasMasterFileNumber(const IssueInfo& issue) {
  return issue.index == IndexFile::kXMaster && issue.file_number < ms::kFirstXMasterFileNumber;
}

std::string MetaStockDirectory::Locate(DatabaseFiles& files, std::string_view name) const {
  return files.Locate(written_path, name);
}

std::string WrittenDirectory(const DatabaseContext& ctx, std::string_view dos_dir) {
  const std::string& written = ctx.params.ServiceDir.written();
  std::string as_written(dos_dir);
  if (!written.empty() && StartsWithIgnoreCase(dos_dir, written))
    as_written.replace(0, written.size(), written);
  return as_written;
}

void ReadMetaStockDirectory(DatabaseContext& ctx, std::string_view dir, MetaStockDirectory& out) {
  DatabaseFiles& files = ctx.files;
  out.path = dir;
  AppendBackslash(out.path);
  out.written_path = WrittenDirectory(ctx, out.path);
  out.real_dir = files.Locate(out.written_path, {});
  out.issues.clear();

  std::vector<IssueInfo> emaster;
  const int master_error = ReadMasterIssues(files, out, out.issues);
  const bool emaster_whole = ReadEMasterIssues(files, out, emaster, out.has_emaster);
  out.master_error = 0;
  out.emaster_notice_line = 0;
  if (master_error != 0 && emaster_whole) {
    out.emaster_notice_line = master_error == kCantReadIssueRecord ? IssueNumber(out.issues.size() + 1) : 1;
    out.issues = std::move(emaster);
  } else {
    out.master_error = master_error;
    TakeEMasterDetails(out.issues, emaster);
  }
  out.master_issues = static_cast<int>(out.issues.size());

  out.has_xmaster = files.Holds(out.written_path, "XMASTER");
  out.xmaster_stop_line = out.has_xmaster ? ReadXMasterIssues(files, out, out.issues) : 0;
}

void ReadIssueRecord(DatabaseContext& ctx, const DatabaseFile& master, int n, IssueInfo& info) {
  std::uint8_t record[kMasterRecordSize];
  std::uint64_t offset = kMasterRecordSize * static_cast<std::uint64_t>(n < 0 ? 0 : n);
  if (n < 0 || master.ReadAt(offset, record, sizeof record) != sizeof record)
    RaiseMetaStockError(ctx.output, kCantReadIssueRecord);
  ParseIssueRecord(record, info);
  info.issue_number = static_cast<std::int16_t>(n);
  info.number_of_records = 0;
  info.path.clear();
}

bool FindIssueByTicker(DatabaseContext& ctx, const DatabaseFile& master, std::string_view ticker,
                       IssueInfo& info, int first_guess) {
  int count = ReadIssueCount(ctx, master);
  std::uint8_t record[kMasterRecordSize];
  auto matches = [&](int n) {
    if (master.ReadAt(kMasterRecordSize * static_cast<std::uint64_t>(n), record, sizeof record) !=
        sizeof record)
      RaiseMetaStockError(ctx.output, kCantReadIssueRecord);
    if (!SameTicker(StoredText(record + ms::kMasterTicker, ms::kMasterTickerWidth), ticker)) return false;
    ParseIssueRecord(record, info);
    info.issue_number = static_cast<std::int16_t>(n);
    return true;
  };
  // The record the caller just read comes first: with two issues of one
  // ticker, each is found as itself.
  if (first_guess >= 1 && first_guess <= count && matches(first_guess)) return true;
  for (int n = 1; n <= count; ++n) {
    if (n != first_guess && matches(n)) return true;
  }
  return false;
}

void OpenIssue(DatabaseContext& ctx, std::string_view dir, std::string_view ticker, IssueInfo& info,
               int first_guess) {
  info.master = OpenMasterFile(ctx, dir);
  BoundedText<79> upper(ticker);
  UpperCaseInPlace(upper);
  if (!FindIssueByTicker(ctx, *info.master, upper.view(), info, first_guess)) {
    PrintContextLine(ctx.output, "Ticker: ", upper.view());
    RaiseMetaStockError(ctx.output, kCantFindTicker);
  }
  info.path = dir;
  info.located = info.file_number == 0 ? std::string() : ctx.files.Locate(dir, info.price_file_name());
  OpenIssueData(ctx, info);
}

void OpenDirectoryIssue(DatabaseContext& ctx, const MetaStockDirectory& dir, IssueInfo& issue) {
  issue.path = dir.path;
  OpenIssueData(ctx, issue);
}

void OpenIssueData(DatabaseContext& ctx, IssueInfo& info) {
  if (info.file_number == 0) {
    PrintContextNumber(ctx.output, "File number: ", info.file_number);
    RaiseMetaStockError(ctx.output, kInvalidFileNumber);
  }
  // Read-only: a price file that may not be written converts all the same.
  PriceFile& f = info.data;
  f.file = info.located.empty() ? nullptr : ctx.files.Open(info.located);
  if (!f.file) throw ShowMissingPriceFile(ctx.output, DataFileName(info.path, info.price_file_name()));
  // The first block holds the header and, in most files, every record.
  if (!f.buffer) f.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPriceBlock);
  f.end = f.file->ReadAt(0, f.buffer.get(), kPriceBlock);
  f.offset = f.end;
  f.at_end = f.end < kPriceBlock;
  if (f.end < ms::kPriceHeaderRead) RaiseMetaStockError(ctx.output, kCantReadRecordCount);
  std::uint16_t last = Little16(f.buffer.get() + ms::kPriceLastRecord);
  info.number_of_records = last == 0 ? 0 : static_cast<std::uint16_t>(last - 1);
  f.record_size = RecordSize(info);
  // Price record 1 follows the header record.
  f.begin = std::min(f.record_size, f.end);
  f.next_record = 1;
}

void SeekPriceRecord(DatabaseContext& ctx, IssueInfo& info, int k) {
  if (k < 1 || k > info.number_of_records + 1) {
    PrintContextNumber(ctx.output, "Record number: ", k);
    RaiseMetaStockError(ctx.output, kRecordOutOfRange);
  }
  PriceFile& f = info.data;
  f.begin = f.end = 0;
  f.at_end = false;
  f.next_record = static_cast<std::uint32_t>(k);
  // Record count + 1 is the end of the file, where the next read finds nothing.
  f.offset =
      k == info.number_of_records + 1 ? f.file->Size() : static_cast<std::uint64_t>(k) * RecordSize(info);
}

void ReadNextPriceRecord(DatabaseContext& ctx, IssueInfo& info, DatRecord& record) {
  PriceFile& f = info.data;
  const std::size_t size = f.record_size;
  // Past the records the header counts the file ends, whatever follows.
  if (f.next_record > info.number_of_records) RaiseMetaStockError(ctx.output, kReadPastEnd);
  ++f.next_record;
  if (f.end - f.begin < size) {
    if (f.at_end) RaiseMetaStockError(ctx.output, kReadPastEnd);
    std::size_t left = f.end - f.begin;
    std::memmove(f.buffer.get(), f.buffer.get() + f.begin, left);
    f.begin = 0;
    const std::size_t got = f.file->ReadAt(f.offset, f.buffer.get() + left, kPriceBlock - left);
    f.offset += got;
    f.at_end = got < kPriceBlock - left;
    f.end = left + got;
    if (f.end < size) RaiseMetaStockError(ctx.output, kReadPastEnd);
  }
  const std::uint8_t* p = f.buffer.get() + f.begin;
  f.begin += size;
  float* const values[] = {&record.date, &record.time,  &record.open,   &record.high,
                           &record.low,  &record.close, &record.volume, &record.open_interest};
  for (std::size_t i = 0; i < std::size(ms::kStoredOrder); ++i) {
    if (info.field_bits & ms::kStoredOrder[i]) {
      *values[i] = DecodeMbf(p);
      p += ms::kValueSize;
    } else {
      *values[i] = 0.0f;
    }
  }
}

void CloseIssue(IssueInfo& info) {
  info.data.file.reset();
  info.data.buffer.reset();
  info.data.begin = info.data.end = 0;
  info.data.offset = 0;
  info.master.reset();
}

}  // namespace qrfx
