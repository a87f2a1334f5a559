#include "databases/telechart.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "core/run_files.h"
#include "core/value_parsers.h"
#include "core/volume.h"
#include "databases/database_context.h"
#include "databases/database_progress.h"
#include "databases/mbf.h"
#include "databases/period_selection.h"
#include "databases/ticker_list.h"

namespace qrfx {
namespace {

constexpr std::size_t kDataDirChars = 127;   // the data directory's 128-byte buffer
constexpr std::size_t kTextLineChars = 127;  // TELEFILE, BASENAME and TickData lines
constexpr std::size_t kSymbolChars = 40;
constexpr std::size_t kTeleFileDirLine = 10;
constexpr std::uint64_t kNdxHeaderBytes = kNdxHeaderSize;
constexpr std::size_t kNdxRecordBytes = kNdxRecordSize;
constexpr std::size_t kNdxBlockRecords = 2730;  // about 64 KiB per read

std::string UpperCased(std::string text) {
  for (char& c : text) c = ToUpperAscii(c);
  return text;
}

// Opens TELEFILE or BASENAME: only a regular file, so that a pipe in its
// place cannot stop the run waiting for a writer.
bool OpenTextFile(DatabaseContext& ctx, TextFileReader& file, const std::string& dos_path) {
  int error = 0;
  if (ctx.files.OpenText(dos_path, {}, file, error)) return true;
  ctx.output.NoteFileError("open", dos_path, error);
  return false;
}

// One line of a text file, trimmed and unquoted; empty at the end of the file.
std::string_view ReadTrimmedLine(TextFileReader& file, char (&buffer)[kTextLineChars + 1], bool& at_end) {
  long n = ReadTextLine(file, buffer, kTextLineChars);
  at_end = n < 0;
  if (at_end) return {};
  return TrimAndUnquote(std::string_view(buffer, static_cast<std::size_t>(n)));
}

// Reads whole NDX records at offset into buffer; their count, 0 at the end
// (a trailing part of a record is dropped).
std::size_t ReadNdxRecords(const DatabaseFile& file, std::uint64_t offset, std::uint8_t* buffer,
                           std::size_t capacity_records) {
  return file.ReadAt(offset, buffer, capacity_records * kNdxRecordBytes) / kNdxRecordBytes;
}

// The record's prices into ctx.price; false when the record is passed over:
// a value stored as zero, a date out of range or outside the window, a value
// that is not finite or a volume beyond the 64-bit range.
bool ConvertNdxRecord(DatabaseContext& ctx, const std::uint8_t* record, float begin_bound, float end_bound) {
  NdxValues v;
  if (!DecodeNdxRecord(record, v) || v.date < begin_bound || v.date > end_bound) return false;
  PriceRecord& price = ctx.price;
  if (!RoundVolume(v.volume, VolumeDivisor(ctx.params, kTeleChartVolumeDivisor), price.Volume)) return false;
  SetDatabaseDate(v.date, price);
  price.High = v.high;
  price.Low = v.low;
  price.Close = v.close;
  price.Open = v.open;
  return true;
}

}  // namespace

Status FindTeleChartDataDir(DatabaseContext& ctx, std::string& data_dir) {
  const std::string_view service_dir =
      ctx.params.ServiceDir.empty() ? std::string_view(kTeleChartDefaultDir) : ctx.params.ServiceDir.view();
  data_dir.assign(service_dir.substr(0, kDataDirChars));
  std::string dir = data_dir;
  AppendBackslash(dir);
  if (ctx.files.Test(dir + "BASENAME", {}) == kPathFile) return {};

  std::string telefile_path = UpperCased(dir + "TELEFILE");
  TextFileReader telefile;
  if (!OpenTextFile(ctx, telefile, telefile_path)) return ctx.output.ReportError(kFileError, telefile_path);
  char buffer[kTextLineChars + 1];
  std::string_view line;
  bool at_end = false;
  for (std::size_t i = 0; i < kTeleFileDirLine && !at_end; ++i)
    line = ReadTrimmedLine(telefile, buffer, at_end);
  if (at_end || line.empty()) {
    // Only shown: the search goes on in ServiceDir itself.
    ctx.output.FileNotice(telefile_path, kTeleFileDirLine);
    return {};
  }
  std::string named(line);
  if (service_dir.size() >= 2 && service_dir[1] == ':' && !(named.size() >= 2 && named[1] == ':')) {
    named.insert(0, std::string{service_dir[0], ':'});
  }
  data_dir.assign(named.substr(0, kDataDirChars));
  return {};
}

namespace {

// Where the symbol's NDX file is, "<letter>\<symbol>.NDX" below the data
// directory: a symbol holding "\" or "/" names a file further down, which
// is followed; empty when one of the symbol's components is "." or "..",
// which could lead out of the letter directory (a letter "." is the data
// directory itself).
std::string LocateNdx(DatabaseFiles& files, const std::string& data_dir, std::string_view symbol) {
  std::string relative(1, symbol[0]);
  relative += '\\';
  relative.append(symbol);
  relative += ".NDX";
  for (std::size_t pos = 2; pos < relative.size();) {
    const std::size_t end = std::min(relative.find_first_of("\\/", pos), relative.size());
    const std::string_view part = std::string_view(relative).substr(pos, end - pos);
    if (part == "." || part == "..") return {};
    pos = end + 1;
  }
  return files.Locate(data_dir, relative);
}

}  // namespace

Status ReadTeleChartSymbols(DatabaseContext& ctx, std::string data_dir) {
  AppendBackslash(data_dir);
  std::string basename_path = UpperCased(data_dir + "BASENAME");
  TextFileReader basename;
  if (!OpenTextFile(ctx, basename, basename_path)) return ctx.output.ReportError(kFileError, basename_path);
  char buffer[kTextLineChars + 1];
  bool at_end = false;
  std::int32_t count = ParseInteger(ReadTrimmedLine(basename, buffer, at_end));
  if (count <= 0) {
    ctx.output.FileNotice(basename_path, 1);
    return {};
  }

  std::optional<TickerList> tickers;
  if (Status listed = ReadRunTickerList(ctx, tickers); !listed.ok()) return listed;

  DatabaseProgress progress(ctx.output, "Symbol");
  ctx.securities.Plan(static_cast<std::size_t>(count));
  std::string ndx_path;
  Status result;
  for (std::int32_t entry = 1; entry <= count && result.ok(); ++entry) {
    std::string_view line = ReadTrimmedLine(basename, buffer, at_end);
    if (line.empty()) {
      result = ctx.securities.Finish();
      if (result.ok()) ctx.output.FileNotice(basename_path, std::min(entry, 32767));
      break;
    }
    BoundedText<kSymbolChars> symbol(line);
    UpperCaseInPlace(symbol);
    if (tickers && !tickers->Contains(symbol.view())) continue;
    progress.Show(entry, count);
    // "%s%c\%s.NDX", upper-cased.
    ndx_path = data_dir;
    ndx_path += symbol[0];
    ndx_path += '\\';
    ndx_path += symbol.view();
    ndx_path += ".NDX";
    for (char& c : ndx_path) c = ToUpperAscii(c);
    // Each symbol's file stands on its own: symbols may be read side by side,
    // and each is counted once it is written out.
    auto whole = std::make_shared<bool>(false);
    auto read = [whole, shown = ndx_path, located = LocateNdx(ctx.files, data_dir, symbol.view()),
                 name = std::string(symbol.view())](DatabaseContext& c) {
      return ReadNdxFile(c, shown, located, name, *whole);
    };
    auto count_it = [whole, &progress](bool ended) {
      if (*whole && !ended) {
        progress.Converted();
      } else {
        progress.NotConverted();
      }
    };
    result = ctx.securities.Convert(std::move(read), std::move(count_it), entry == count);
  }
  if (Status finished = ctx.securities.Finish(); result.ok()) result = std::move(finished);
  if (tickers && result.ok()) ctx.output.NoteUnmatchedTickers(tickers->Unmatched());
  progress.PrintSummary();
  return result;
}

bool ListTeleChartSymbols(DatabaseFiles& files, std::string data_dir, std::vector<TeleChartSymbol>& out) {
  AppendBackslash(data_dir);
  const std::string basename_path = UpperCased(data_dir + "BASENAME");
  TextFileReader basename;
  int error = 0;
  if (!files.OpenText(basename_path, {}, basename, error)) return false;
  char buffer[kTextLineChars + 1];
  bool at_end = false;
  const std::int32_t count = ParseInteger(ReadTrimmedLine(basename, buffer, at_end));
  if (count <= 0) return false;
  for (std::int32_t entry = 1; entry <= count; ++entry) {
    std::string_view line = ReadTrimmedLine(basename, buffer, at_end);
    if (line.empty()) break;
    BoundedText<kSymbolChars> symbol(line);
    UpperCaseInPlace(symbol);
    out.push_back({std::string(symbol.view()), LocateNdx(files, data_dir, symbol.view())});
  }
  return true;
}

bool DecodeNdxRecord(const std::uint8_t* record, NdxValues& out) {
  MbfValue values[6];
  for (std::size_t i = 0; i < 6; ++i) {
    values[i] = MbfToSingle(record + 4 * i);
    if (values[i].zero || !std::isfinite(values[i].value)) return false;
  }
  if (values[0].value > kLastDatabaseDate) return false;
  out = {values[0].value, values[1].value, values[2].value,
         values[3].value, values[4].value, values[5].value};
  return true;
}

Status ReadNdxFile(DatabaseContext& ctx, std::string_view ndx_path, const std::string& located,
                   std::string_view symbol, bool& whole) {
  whole = false;
  const std::unique_ptr<DatabaseFile> file = located.empty() ? nullptr : ctx.files.Open(located);
  if (file == nullptr) {
    // Missing, a path that cannot name it, a folder, or a FIFO or device in
    // its place: no records.
    ctx.output.FileNotice(ndx_path, 1);
    return {};
  }
  const std::uint64_t size = file->Size();
  if (size < kNdxHeaderBytes) {
    ctx.output.FileNotice(ndx_path, 1);
    return {};
  }
  const RunParameters& p = ctx.params;
  const float begin_bound = static_cast<float>(DatabaseDateBound(p.BegDate.view(), p.beg_date_written));
  const float end_bound = static_cast<float>(DatabaseDateBound(p.EndDate.view(), p.end_date_written));
  PeriodSelection selection(ctx.output, p);
  ResetPriceRecord(ctx.price);
  ctx.price.Symbol = symbol;                // set once: a passed-over record leaves it
  ctx.price.Held = kHeldOpen | kHeldQuote;  // a record has all five values, or is passed over

  std::uint8_t block[kNdxBlockRecords * kNdxRecordBytes];
  std::uint64_t offset = kNdxHeaderBytes;
  while (std::size_t records = ReadNdxRecords(*file, offset, block, kNdxBlockRecords)) {
    offset += records * kNdxRecordBytes;
    for (std::size_t i = 0; i < records; ++i) {
      if (!ConvertNdxRecord(ctx, block + i * kNdxRecordBytes, begin_bound, end_bound)) continue;
      if (Status offered = selection.Offer(ctx.price); !offered.ok()) return offered;
    }
    if (records < kNdxBlockRecords) break;
  }
  Status result = selection.Finish();
  // A piece of a record at the end: the file was cut or grew wrongly.
  const std::uint64_t records = (size - kNdxHeaderBytes) / kNdxRecordBytes;
  if ((size - kNdxHeaderBytes) % kNdxRecordBytes != 0) {
    ctx.output.FileNotice(ndx_path, static_cast<long>(std::min<std::uint64_t>(records + 1, 32767)));
  } else {
    whole = true;
  }
  return result;
}

Status ReadTeleChartDatabase(DatabaseContext& ctx) {
  std::string data_dir;
  if (Status found = FindTeleChartDataDir(ctx, data_dir); !found.ok()) return found;
  return ReadTeleChartSymbols(ctx, data_dir);
}

// The Help menu's topic on what the reader reads.
constexpr const char* kTeleChartHelpLines[] = {
    "Telechart 2000 Format:",
    kUnderline,
    "",
    "\\TELEFILE_DIR\\DATA",
    "In the TELEFILE directory, the TELEFILE file contains the name of the",
    "data directory on Line #11. If TELEFILE does not exist in TELEFILE_DIR,",
    "then TELEFILE_DIR is assumed to be the DATA directory.",
    "In the DATA directory there's:",
    "    BASENAME A B C D E ...",
    "BASENAME lists available Ticker Symbols.",
    "Each subdir (A\\, B\\, etc) contains ticker symbol data files.",
    "Ticker symbol data files are SYMBOL.NDX, and have this binary format:",
    "    24 bytes of header",
    "    date, high, low, close, volume, open",
    "    date, high, low, close, volume, open",
    "...",
    "Notes:",
    "    - If ServiceDir not specified in Parameter file, \\TC2000 used.",
    "      This must be a quoted string.",
    "    - ServiceDir can be either the Telechart program or data directory.",
    "    - If HistFlg is not specified in Parameter file, then only those",
    "      prices between BegDate and EndDate in Parameter file retrieved.",
    "    - The Frequency value in the Parameter file can be used to limit",
    "      the output data to Weekly or Monthly values.",
    "    - The volume is assumed to be total, and thus is divided by 100.",
    "",
};

const HelpText kTeleChartHelp = kTeleChartHelpLines;

}  // namespace qrfx
