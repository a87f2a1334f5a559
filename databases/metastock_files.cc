#include "databases/metastock_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "core/conversion.h"
#include "core/value_parsers.h"
#include "databases/mbf.h"

namespace qrfx {
namespace {

// Price files are read in blocks of this size.
constexpr std::size_t kPriceBlock = 64 * 1024;

// Messages of the MetaStock files are cut to the 255 characters of their buffer.
using ErrorLine = BoundedText<255>;

void PrintContextLine(Conversion& conv, std::string_view label, std::string_view value) {
  ErrorLine line(label);
  line.append(value);
  line.append("\n");
  conv.PrintText(line.view());
}

void PrintContextNumber(Conversion& conv, std::string_view label, long value) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PrintContextLine(conv, label, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

bool IsWhiteSpace(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::uint16_t Little16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::size_t RecordSize(const IssueInfo& info) {
  return 4u * static_cast<std::size_t>(std::popcount(info.field_bits));
}

std::uint32_t Little32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// An XMASTER date yyyymmdd as the price files store dates (yyymmdd).
float XMasterDate(std::uint32_t yyyymmdd) {
  return yyyymmdd == 0 ? 0.0f : static_cast<float>(static_cast<double>(yyyymmdd) - 19000000.0);
}

// Report lines are 16-bit and must stay above 0 to be shown only.
std::int16_t ReportLine(long n) { return static_cast<std::int16_t>(std::clamp(n, 1L, 32767L)); }

// The issue loop's form of a ticker: trimmed and unquoted.
bool SameTicker(std::string_view stored, std::string_view ticker) {
  return EqualsIgnoreCase(TrimAndUnquote(stored), ticker);
}

}  // namespace

const char* MetaStockErrorText(int code) {
  static const char* const kTexts[] = {
      "can't write record to file",
      "can't replace MASTER file issue information",
      "can't read issue record",
      "can't create new DAT file",
      "can't create new DOP file",
      "can't read MASTER file number data",
      "invalid file number",
      "can't open MASTER file",
      "can't find ticker in directory",
      "can't set pointer location in DATA file",
      "can't set pointer location in MASTER file",
      "can't read number of records",
      "can't write new number of records",
      "attempt to read past end of file",
      "can't find DOP file",
      "can't find DAT file",
      "record number is out of range",
      "can't locate current file position",
      "can't delete .dop file",
      "can't delete .dat file",
      "can't set file size",
      "can't get file size",
      "can't read from file",
  };
  if (code < 1 || code > static_cast<int>(std::size(kTexts))) return "Unknown error code";
  return kTexts[code - 1];
}

void RaiseMetaStockError(Conversion& conv, int code) {
  const char* text = MetaStockErrorText(code);
  PrintContextLine(conv, "ERROR: ", text);
  throw MetaStockError{code, text};
}

std::uint8_t FieldBitsOfCount(int number_of_fields) {
  if (number_of_fields <= 0 || number_of_fields > 8) return 0;
  return static_cast<std::uint8_t>((1u << number_of_fields) - 1u);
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

BinaryFile OpenMasterFile(Conversion& conv, std::string_view dir) {
  BinaryFile master;
  if (!master.Open(conv.paths.Resolve(DataFileName(dir, "MASTER")))) RaiseMetaStockError(conv, 8);
  return master;
}

std::uint16_t ReadIssueCount(Conversion& conv, const BinaryFile& master) {
  std::uint8_t count[2];
  if (master.ReadAt(0, count, sizeof count) != sizeof count) RaiseMetaStockError(conv, 6);
  return Little16(count);
}

void ParseIssueRecord(const std::uint8_t record[kMasterRecordSize], IssueInfo& info) {
  info.file_number = record[0];
  info.number_of_fields = record[4];
  info.field_bits = FieldBitsOfCount(record[4]);
  info.name = StoredText(record + 7, 16);
  info.start_date = DecodeMbf(record + 25);
  info.end_date = DecodeMbf(record + 29);
  info.period = static_cast<char>(record[33]);
  info.date_code = info.period == 'D' ? 0 : (info.period == 'W' ? 1 : 2);
  info.ticker = StoredText(record + 36, 15);
  info.auto_select = record[51] == '*';
  info.index_name = "MASTER";
  info.data_extension = "DAT";
}

void ParseXMasterRecord(const std::uint8_t record[kXMasterRecordSize], IssueInfo& info) {
  info.ticker = StoredText(record + 1, 14);
  info.name = StoredText(record + 16, 45);
  info.period = static_cast<char>(record[62]);
  info.date_code = info.period == 'D' ? 0 : (info.period == 'W' ? 1 : 2);
  info.file_number = Little16(record + 65);
  info.field_bits = record[70];
  info.number_of_fields = static_cast<std::int16_t>(std::popcount(info.field_bits));
  info.start_date = XMasterDate(Little32(record + 108));
  info.end_date = XMasterDate(Little32(record + 116));
  info.auto_select = false;
  info.number_of_records = 0;
  info.index_name = "XMASTER";
  info.data_extension = "MWD";
}

std::int16_t VisitIssues(Conversion& conv, std::string_view dir, const BinaryFile& master, int master_count,
                         const IssueVisitor& visit) {
  // XMASTER is looked at first only for the number of entries it announces.
  const std::string xmaster_name = DataFileName(dir, "XMASTER");
  BinaryFile xmaster;
  const bool have_xmaster = TestPath(conv, xmaster_name) == kPathFile;
  std::uint8_t record[kXMasterRecordSize];
  bool usable = false;
  std::uint64_t present = 0;
  int xmaster_count = 0;
  if (have_xmaster && xmaster.Open(conv.paths.Resolve(xmaster_name))) {
    static const std::uint8_t kSignature[4] = {0x5D, 0xFE, 0x58, 0x4D};
    usable = xmaster.ReadAt(0, record, sizeof record) == sizeof record &&
             std::memcmp(record, kSignature, sizeof kSignature) == 0;
    if (usable) {
      xmaster_count = Little16(record + 10);
      present = xmaster.Size() / kXMasterRecordSize - 1;
    }
  }
  const int total = std::max(master_count, 0) + xmaster_count;

  for (int n = 1; n <= master_count; ++n) {
    IssueInfo entry;
    ReadIssueRecord(conv, master, n, entry);
    if (std::int16_t result = visit(entry, n, total); result != 0) return result;
  }
  if (!have_xmaster) return 0;
  if (!usable) {
    // A broken header makes the first record unreadable.
    ReportError(conv, kFileError, xmaster_name, 1);
    return 0;
  }
  for (int n = 1; n <= xmaster_count; ++n) {
    if (static_cast<std::uint64_t>(n) > present ||
        xmaster.ReadAt(kXMasterRecordSize * static_cast<std::uint64_t>(n), record, sizeof record) !=
            sizeof record) {
      ReportError(conv, kFileError, xmaster_name, ReportLine(n));
      return 0;
    }
    IssueInfo entry;
    ParseXMasterRecord(record, entry);
    entry.issue_number = ReportLine(n);
    // Numbers up to 255 belong to MASTER's F<n>.DAT files.
    if (entry.file_number <= 255) {
      ReportError(conv, kFileError, xmaster_name, ReportLine(n));
      continue;
    }
    if (std::int16_t result = visit(entry, master_count + n, total); result != 0) return result;
  }
  return 0;
}

void ReadIssueRecord(Conversion& conv, const BinaryFile& master, int n, IssueInfo& info) {
  std::uint8_t record[kMasterRecordSize];
  std::uint64_t offset = kMasterRecordSize * static_cast<std::uint64_t>(n < 0 ? 0 : n);
  if (n < 0 || master.ReadAt(offset, record, sizeof record) != sizeof record) RaiseMetaStockError(conv, 3);
  ParseIssueRecord(record, info);
  info.issue_number = static_cast<std::int16_t>(n);
  info.number_of_records = 0;
  info.path.clear();
}

bool FindIssueByTicker(Conversion& conv, const BinaryFile& master, std::string_view ticker, IssueInfo& info,
                       int first_guess) {
  int count = ReadIssueCount(conv, master);
  std::uint8_t record[kMasterRecordSize];
  auto matches = [&](int n) {
    if (master.ReadAt(kMasterRecordSize * static_cast<std::uint64_t>(n), record, sizeof record) !=
        sizeof record)
      RaiseMetaStockError(conv, 3);
    if (!SameTicker(StoredText(record + 36, 15), ticker)) return false;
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

void OpenIssue(Conversion& conv, std::string_view dir, std::string_view ticker, IssueInfo& info,
               int first_guess) {
  info.master = OpenMasterFile(conv, dir);
  BoundedText<79> upper(ticker);
  UpperCaseInPlace(upper);
  if (!FindIssueByTicker(conv, info.master, upper.view(), info, first_guess)) {
    PrintContextLine(conv, "Ticker: ", upper.view());
    RaiseMetaStockError(conv, 9);
  }
  info.path = dir;
  OpenIssueData(conv, info);
}

void OpenIssueData(Conversion& conv, IssueInfo& info) {
  if (info.file_number == 0) {
    PrintContextNumber(conv, "File number: ", info.file_number);
    RaiseMetaStockError(conv, 7);
  }
  char digits[8];
  char* end = std::to_chars(digits, digits + sizeof digits, info.file_number).ptr;
  std::string name = "F";
  name.append(digits, end);
  name += '.';
  name += info.data_extension;
  std::string file_name = DataFileName(info.path, name);
  // Read-only: a price file that may not be written converts all the same.
  if (!info.data.file.Open(conv.paths.Resolve(file_name))) {
    PrintContextLine(conv, "File: ", file_name);
    RaiseMetaStockError(conv, 16);
  }
  std::uint8_t header[4];
  if (info.data.file.ReadAt(0, header, sizeof header) != sizeof header) RaiseMetaStockError(conv, 12);
  std::uint16_t last = Little16(header + 2);
  info.number_of_records = last == 0 ? 0 : static_cast<std::uint16_t>(last - 1);
  if (!info.data.buffer) info.data.buffer = std::make_unique<std::uint8_t[]>(kPriceBlock);
  info.data.record_size = RecordSize(info);
  SeekPriceRecord(conv, info, 1);
}

void SeekPriceRecord(Conversion& conv, IssueInfo& info, int k) {
  if (k < 1 || k > info.number_of_records + 1) {
    PrintContextNumber(conv, "Record number: ", k);
    RaiseMetaStockError(conv, 17);
  }
  info.data.begin = info.data.end = 0;
  if (k == info.number_of_records + 1) {
    (void)info.data.file.SeekToEnd();  // the next read finds the end
  } else {
    (void)info.data.file.Seek(static_cast<std::uint64_t>(k) * RecordSize(info));  // a failed seek reads short
  }
}

void ReadNextPriceRecord(Conversion& conv, IssueInfo& info, DatRecord& record) {
  PriceFile& f = info.data;
  const std::size_t size = f.record_size;
  if (f.end - f.begin < size) {
    std::size_t left = f.end - f.begin;
    std::memmove(f.buffer.get(), f.buffer.get() + f.begin, left);
    f.begin = 0;
    f.end = left + f.file.Read(f.buffer.get() + left, kPriceBlock - left);
    if (f.end < size) RaiseMetaStockError(conv, 14);
  }
  const std::uint8_t* p = f.buffer.get() + f.begin;
  f.begin += size;
  // The values present, in their stored order.
  struct Slot {
    std::uint8_t bit;
    float DatRecord::*value;
  };
  static constexpr Slot kOrder[] = {
      {kDateField, &DatRecord::date},     {kTimeField, &DatRecord::time},
      {kOpenField, &DatRecord::open},     {kHighField, &DatRecord::high},
      {kLowField, &DatRecord::low},       {kCloseField, &DatRecord::close},
      {kVolumeField, &DatRecord::volume}, {kOpenInterestField, &DatRecord::open_interest},
  };
  for (const Slot& slot : kOrder) {
    if (info.field_bits & slot.bit) {
      record.*slot.value = DecodeMbf(p);
      p += 4;
    } else {
      record.*slot.value = 0.0f;
    }
  }
}

void CloseIssue(IssueInfo& info) {
  info.data.file.Close();
  info.master.Close();
}

}  // namespace qrfx
