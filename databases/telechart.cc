#include "databases/telechart.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/conversion.h"
#include "core/value_parsers.h"
#include "databases/mbf.h"
#include "databases/period_selection.h"
#include "platform/binary_file.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

constexpr std::size_t kDataDirChars = 127;   // the data directory's 128-byte buffer
constexpr std::size_t kTextLineChars = 127;  // TELEFILE, BASENAME and TickData lines
constexpr std::size_t kSymbolChars = 40;
constexpr std::size_t kTeleFileDirLine = 10;
constexpr off_t kNdxHeaderBytes = 24;
constexpr std::size_t kNdxRecordBytes = 24;
constexpr std::size_t kNdxBlockRecords = 2730;  // about 64 KiB per read

std::string UpperCased(std::string text) {
  for (char& c : text) c = ToUpperAscii(c);
  return text;
}

// Opens TELEFILE or BASENAME: only a regular file, so that a pipe in its
// place cannot stop the run waiting for a writer.
bool OpenTextFile(Conversion& conv, TextFileReader& file, const std::string& dos_path) {
  if (TestPath(conv, dos_path) == kPathFile && file.Open(conv.paths.Resolve(dos_path))) return true;
  NoteFileError(conv, "open", dos_path, TestPath(conv, dos_path) == kPathMissing ? ENOENT : file.error());
  return false;
}

// One line of a text file, trimmed and unquoted; empty at the end of the file.
std::string_view ReadTrimmedLine(TextFileReader& file, char (&buffer)[kTextLineChars + 1], bool& at_end) {
  long n = ReadTextLine(file, buffer, kTextLineChars);
  at_end = n < 0;
  if (at_end) return {};
  return TrimAndUnquote(std::string_view(buffer, static_cast<std::size_t>(n)));
}

// The TickData symbols, read once: the lines before the first empty one (or
// the end of the file), upper-cased.
class TickerList {
 public:
  void Read(TextFileReader& file) {
    char buffer[kTextLineChars + 1];
    for (bool at_end = false;;) {
      std::string_view line = ReadTrimmedLine(file, buffer, at_end);
      if (line.empty()) break;
      symbols_.emplace(UpperCased(std::string(line)), false);
    }
  }
  /// True when the list holds the symbol, which then counts as matched.
  bool Contains(std::string_view symbol) {
    auto it = symbols_.find(std::string(symbol));
    if (it == symbols_.end()) return false;
    it->second = true;
    return true;
  }
  /// The symbols that no Contains matched, sorted.
  std::vector<std::string> Unmatched() const {
    std::vector<std::string> out;
    for (const auto& [symbol, matched] : symbols_)
      if (!matched) out.push_back(symbol);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::unordered_map<std::string, bool> symbols_;  // symbol, matched
};

// A symbol that would take its NDX path out of its letter directory.
bool LeavesLetterDirectory(std::string_view symbol) {
  return symbol.find_first_of("\\/") != std::string_view::npos;
}

void ShowSymbolStatus(Conversion& conv, std::int32_t entry, std::int32_t count) {
  char text[96];
  char* p = text;
  char* end = text + sizeof text;
  auto put = [&](std::string_view s) {
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(end - p));
    p = std::copy_n(s.data(), n, p);
  };
  auto number = [&](std::int64_t v) { p = std::to_chars(p, end, v).ptr; };
  put("Symbol ");
  number(entry);
  put(" of ");
  number(count);
  put(", ");
  number(conv.emitted_count);
  put(conv.emitted_count == 1 ? " price line" : " price lines");
  conv.window.ShowStatusLine(std::string_view(text, static_cast<std::size_t>(p - text)));
}

// Reads whole NDX records into buffer; their count, 0 at the end (a trailing
// part of a record is dropped).
std::size_t ReadNdxRecords(BinaryFile& file, std::uint8_t* buffer, std::size_t capacity_records) {
  return file.Read(buffer, capacity_records * kNdxRecordBytes) / kNdxRecordBytes;
}

// The record's prices into conv.price; false when the record is passed over:
// a value stored as zero, a date out of range or outside the window, a value
// that is not finite or a volume beyond the 32-bit range.
bool ConvertNdxRecord(Conversion& conv, const std::uint8_t* record, float begin_bound, float end_bound) {
  MbfValue date = MbfToSingle(record);
  if (date.zero || !std::isfinite(date.value) || date.value > kLastDatabaseDate) return false;
  if (date.value < begin_bound || date.value > end_bound) return false;
  MbfValue high = MbfToSingle(record + 4);
  MbfValue low = MbfToSingle(record + 8);
  MbfValue close = MbfToSingle(record + 12);
  MbfValue volume = MbfToSingle(record + 16);
  MbfValue open = MbfToSingle(record + 20);
  for (const MbfValue& v : {high, low, close, volume, open})
    if (v.zero || !std::isfinite(v.value)) return false;
  float shares = volume.value + 50.0f;
  if (!(shares >= -2147483648.0f && shares < 2147483648.0f)) return false;

  PriceRecord& price = conv.price;
  SetDatabaseDate(date.value, price);
  price.High = high.value;
  price.Low = low.value;
  price.Close = close.value;
  std::int32_t divisor = conv.params.VolumeDiv > 0 ? conv.params.VolumeDiv : 100;
  price.Volume = static_cast<std::int32_t>(shares) / divisor;
  price.Open = open.value;
  return true;
}

}  // namespace

std::int16_t FindTeleChartDataDir(Conversion& conv, std::string& data_dir) {
  RunParameters& p = conv.params;
  if (p.ServiceDir.empty()) p.ServiceDir = "\\TC2000";
  data_dir.assign(p.ServiceDir.view().substr(0, kDataDirChars));
  std::string dir = data_dir;
  AppendBackslash(dir);
  if (TestPath(conv, dir + "BASENAME") == kPathFile) return 0;

  std::string telefile_path = UpperCased(dir + "TELEFILE");
  TextFileReader telefile;
  if (!OpenTextFile(conv, telefile, telefile_path)) {
    return ReportError(conv, kFileError, telefile_path, -1);
  }
  char buffer[kTextLineChars + 1];
  std::string_view line;
  bool at_end = false;
  for (std::size_t i = 0; i < kTeleFileDirLine && !at_end; ++i)
    line = ReadTrimmedLine(telefile, buffer, at_end);
  if (at_end || line.empty()) {
    // Only shown: the search goes on in ServiceDir itself.
    ReportError(conv, kFileError, telefile_path, static_cast<std::int16_t>(kTeleFileDirLine));
    return 0;
  }
  std::string named(line);
  if (p.ServiceDir.size() >= 2 && p.ServiceDir[1] == ':' && !(named.size() >= 2 && named[1] == ':')) {
    named.insert(0, std::string{p.ServiceDir[0], ':'});
  }
  data_dir.assign(named.substr(0, kDataDirChars));
  return 0;
}

std::int16_t ReadTeleChartSymbols(Conversion& conv, std::string data_dir) {
  AppendBackslash(data_dir);
  std::string basename_path = UpperCased(data_dir + "BASENAME");
  TextFileReader basename;
  if (!OpenTextFile(conv, basename, basename_path)) {
    return ReportError(conv, kFileError, basename_path, -1);
  }
  char buffer[kTextLineChars + 1];
  bool at_end = false;
  std::int32_t count = ParseInteger(ReadTrimmedLine(basename, buffer, at_end));
  if (count <= 0) {
    ReportError(conv, kFileError, basename_path, 1);
    return 0;
  }

  const RunParameters& p = conv.params;
  std::unique_ptr<TickerList> tickers;
  if (!p.TickData.empty() && TestPath(conv, p.TickData.view()) == kPathFile) {
    TextFileReader file;
    if (!file.Open(p.TickData.Resolve(conv.paths))) {
      NoteFileError(conv, "open", p.TickData.written(), file.error());
      return ReportError(conv, kFileError, p.TickData.view(), -1);
    }
    tickers = std::make_unique<TickerList>();
    tickers->Read(file);
  }

  std::string ndx_path;
  for (std::int32_t entry = 1; entry <= count; ++entry) {
    std::string_view line = ReadTrimmedLine(basename, buffer, at_end);
    if (line.empty()) {
      ReportError(conv, kFileError, basename_path, static_cast<std::int16_t>(std::min(entry, 32767)));
      return 0;
    }
    BoundedText<kSymbolChars> symbol(line);
    UpperCaseInPlace(symbol);
    if (tickers && !tickers->Contains(symbol.view())) continue;
    if (LeavesLetterDirectory(symbol.view())) continue;
    ShowSymbolStatus(conv, entry, count);
    // "%s%c\%s.NDX", upper-cased.
    ndx_path = data_dir;
    ndx_path += symbol[0];
    ndx_path += '\\';
    ndx_path += symbol.view();
    ndx_path += ".NDX";
    for (char& c : ndx_path) c = ToUpperAscii(c);
    if (std::int16_t result = ReadNdxFile(conv, ndx_path, symbol.view()); result != 0) return result;
  }
  if (tickers) NoteUnmatchedTickers(conv, tickers->Unmatched());
  return 0;
}

std::int16_t ReadNdxFile(Conversion& conv, std::string_view ndx_path, std::string_view symbol) {
  BinaryFile file;
  const std::string real_path = conv.paths.Resolve(ndx_path);
  if (!file.Open(real_path)) {
    // A FIFO or a device in its place has no records to seek to; a folder
    // counts as no file at all.
    if (TestRealPath(real_path) == kPathOther && !IsDirectory(real_path))
      ReportError(conv, kFileError, ndx_path, 1);
    return 0;
  }
  if (!file.Seek(kNdxHeaderBytes)) {
    ReportError(conv, kFileError, ndx_path, 1);
    return 0;
  }
  const float begin_bound =
      static_cast<float>(DatabaseDateBound(conv.params.BegDate.view(), conv.params.BegYear));
  const float end_bound =
      static_cast<float>(DatabaseDateBound(conv.params.EndDate.view(), conv.params.EndYear));
  PeriodSelection selection(conv, conv.params.Frequency);
  ResetPriceRecord(conv);
  conv.price.Symbol = symbol;  // set once: a passed-over record leaves it

  std::uint8_t block[kNdxBlockRecords * kNdxRecordBytes];
  std::int16_t result = 0;
  while (std::size_t records = ReadNdxRecords(file, block, kNdxBlockRecords)) {
    for (std::size_t i = 0; i < records; ++i) {
      if (!ConvertNdxRecord(conv, block + i * kNdxRecordBytes, begin_bound, end_bound)) continue;
      result = selection.Offer(conv.price);
      if (result != 0) return result;
    }
    if (records < kNdxBlockRecords) break;
  }
  return selection.Finish();
}

std::int16_t ReadTeleChartDatabase(Conversion& conv) {
  std::string data_dir;
  std::int16_t result = FindTeleChartDataDir(conv, data_dir);
  if (result == 0) result = ReadTeleChartSymbols(conv, data_dir);
  conv.window.ShowStatusLine("");
  return result;
}

}  // namespace qrfx
