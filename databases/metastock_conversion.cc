#include "databases/metastock_conversion.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/price_record.h"
#include "core/run_files.h"
#include "core/value_parsers.h"
#include "core/volume.h"
#include "databases/database_context.h"
#include "databases/database_progress.h"
#include "databases/metastock_files.h"
#include "databases/period_selection.h"
#include "databases/text_encoding.h"
#include "databases/ticker_list.h"

namespace qrfx {
namespace {

// Report lines are 16-bit and must stay above 0 to be shown only.
std::int16_t ReportLine(long n) { return static_cast<std::int16_t>(std::clamp(n, 1L, 32767L)); }

// A shown-only report about an index entry: its index file and record number.
void ReportEntry(DatabaseContext& ctx, const MetaStockDirectory& dir, const IssueInfo& entry) {
  ctx.output.FileNotice(dir.DosPath(entry.index_name()), ReportLine(entry.issue_number));
}

// The bar's time of day hhmmss, or -1 when the value is no time.
std::int32_t TimeOfDay(float stored) {
  if (!(stored >= 0.0f && stored < 240000.0f)) return -1;
  return static_cast<std::int32_t>(stored);
}

// The values beside date and close that an issue's records hold.
std::uint8_t HeldValues(std::uint8_t field_bits) {
  struct Pair {
    std::uint8_t field;
    std::uint8_t held;
  };
  static constexpr Pair kPairs[] = {{kOpenField, kHeldOpen},
                                    {kHighField, kHeldHigh},
                                    {kLowField, kHeldLow},
                                    {kVolumeField, kHeldVolume},
                                    {kOpenInterestField, kHeldOpenInt}};
  std::uint8_t held = 0;
  for (const Pair& p : kPairs)
    if (field_bits & p.field) held |= p.held;
  return held;
}

// The state of one MetaStock run: what it shows and the first error it met,
// which becomes the run's status and exit status.
class MetaStockRun {
 public:
  explicit MetaStockRun(DatabaseContext& ctx) : progress(ctx.output, "Issue"), ctx_(ctx) {}

  void Note(const MetaStockError& error) {
    if (noted_) return;
    noted_ = true;
    ctx_.output.NoteDatabaseError(error.code, error.text);
  }

  // Prints an error's lines and notes it.
  void Raise(int code) { Note(ShowMetaStockError(ctx_.output, code)); }

  DatabaseProgress progress;

 private:
  DatabaseContext& ctx_;
  bool noted_ = false;
};

// An entry that is not converted: written out after the securities before
// it, reported as its index entry, counted.
Status PassOver(DatabaseContext& ctx, MetaStockRun& run, const MetaStockDirectory& dir,
                const IssueInfo& entry) {
  if (Status finished = ctx.securities.Finish(); !finished.ok()) return finished;
  ReportEntry(ctx, dir, entry);
  run.progress.NotConverted();
  return {};
}

// Converts one entry of the directory at position (1-based) of total.
Status ConvertEntry(DatabaseContext& ctx, MetaStockRun& run, const MetaStockDirectory& dir, IssueInfo& entry,
                    std::optional<TickerList>& list, long position, long total) {
  // Numbers up to 255 in XMASTER belong to MASTER's F<n>.DAT files.
  if (HasMasterFileNumber(entry)) return PassOver(ctx, run, dir, entry);
  const std::string symbol = IssueSymbol(entry);
  if (symbol.empty()) return PassOver(ctx, run, dir, entry);
  if (list && !list->Contains(symbol)) return {};
  run.progress.Show(position, total);
  if (!CanConvert(entry)) return PassOver(ctx, run, dir, entry);
  if (entry.file_number != 0 && !LocatePriceFile(ctx.files, dir, entry)) {
    // Common in copied directories: reported without the cost of an exception.
    if (Status finished = ctx.securities.Finish(); !finished.ok()) return finished;
    run.Note(ShowMissingPriceFile(ctx.output, dir.DosPath(entry.price_file_name())));
    run.progress.NotConverted();
    return {};
  }
  // Each issue's price file stands on its own: issues may be converted side
  // by side. A damaged file costs only its own issue; its error is noted,
  // and the issue counted, once the issue is written out.
  auto damage = std::make_shared<std::optional<MetaStockError>>();
  auto convert = [damage, &dir, &entry, symbol](DatabaseContext& into) -> Status {
    try {
      return ConvertIssue(into, dir, entry, symbol);
    } catch (const MetaStockError& e) {
      CloseIssue(entry);
      *damage = e;
      return {};
    }
  };
  auto count = [damage, &run](bool ended) {
    // A write that failed stopped the issue before any damage after it.
    if (*damage && !ended) {
      run.Note(**damage);
      run.progress.NotConverted();
    } else {
      run.progress.Converted();
    }
  };
  return ctx.securities.Convert(std::move(convert), std::move(count), position == total);
}

}  // namespace

void ReserveIssueNames(DatabaseOutput& out, const MetaStockDirectory& dir) {
  for (const IssueInfo& entry : dir.issues) {
    if (HasMasterFileNumber(entry)) continue;
    if (const std::string symbol = IssueSymbol(entry); !symbol.empty())
      out.ReserveSecurityNames(symbol, entry.long_name.empty() ? entry.name.view() : entry.long_name.view());
  }
}

bool CanConvert(const IssueInfo& issue) { return (issue.field_bits & kDateField) != 0; }

std::string MetaStockDataDirOf(DatabaseContext& ctx, std::string_view service_dir) {
  std::string dir(service_dir);
  AppendBackslash(dir);
  const std::string written = WrittenDirectory(ctx, dir);
  for (const char* index : {"MASTER", "EMASTER"}) {
    if (ctx.files.Test(DataFileName(written, index), {}) == kPathFile) return std::string(service_dir);
  }
  return dir + "DATA";
}

std::string FindMetaStockDataDir(DatabaseContext& ctx) {
  const auto& service_dir = ctx.params.ServiceDir;
  return MetaStockDataDirOf(
      ctx, service_dir.empty() ? std::string_view(kMetaStockDefaultDir) : service_dir.view());
}

std::string IssueSymbol(const IssueInfo& entry) {
  std::string_view text = TrimAndUnquote(entry.ticker.view());
  if (text.empty()) {
    // Some vendors keep the symbol in the name field.
    text = TrimAndUnquote(entry.long_name.empty() ? entry.name.view() : entry.long_name.view());
    std::size_t blank = 0;
    while (blank < text.size() && !IsTrimmed(text[blank])) ++blank;
    text = text.substr(0, blank);
  }
  std::string symbol(text.substr(0, 39));
  for (char& c : symbol) c = ToUpperAscii(c);
  return symbol;
}

bool MetaStockHoldsIntraday(DatabaseContext& ctx) {
  MetaStockDirectory directory;
  ReadMetaStockDirectory(ctx, FindMetaStockDataDir(ctx), directory);
  return std::any_of(directory.issues.begin(), directory.issues.end(), [](const IssueInfo& issue) {
    return (issue.field_bits & kTimeField) != 0 || issue.period == 'I';
  });
}

Status ReadMetaStockDatabase(DatabaseContext& ctx) {
  // A MetaStock error, its "ERROR: " line shown, ends the reading here and
  // becomes the status that ends the program.
  try {
    return ReadMetaStockIssues(ctx, FindMetaStockDataDir(ctx));
  } catch (const MetaStockError& e) {
    return Status::Fatal(e.code, e.text);
  }
}

Status ReadMetaStockIssues(DatabaseContext& ctx, const std::string& dir) {
  MetaStockDirectory directory;
  ReadMetaStockDirectory(ctx, dir, directory);
  std::optional<TickerList> list;
  if (Status listed = ReadRunTickerList(ctx, list); !listed.ok()) return listed;

  if (directory.emaster_notice_line != 0) {
    // MASTER cannot be used; EMASTER lists the same issues.
    ctx.output.FileNotice(directory.DosPath("MASTER"), ReportLine(directory.emaster_notice_line));
  }
  ReserveIssueNames(ctx.output, directory);
  ctx.securities.Plan(directory.issues.size());
  MetaStockRun run(ctx);
  const long total = static_cast<long>(directory.issues.size());
  Status result;
  for (long i = 0; i <= total && result.ok(); ++i) {
    // MASTER's own problem, after the entries it could give.
    if (i == directory.master_issues && directory.master_error != 0) {
      result = ctx.securities.Finish();
      if (!result.ok()) break;
      run.Raise(directory.master_error);
    }
    if (i == total) break;
    result =
        ConvertEntry(ctx, run, directory, directory.issues[static_cast<std::size_t>(i)], list, i + 1, total);
  }
  if (Status finished = ctx.securities.Finish(); result.ok()) result = std::move(finished);
  if (result.ok() && directory.xmaster_stop_line != 0) {
    ctx.output.FileNotice(directory.DosPath("XMASTER"), ReportLine(directory.xmaster_stop_line));
  }
  if (list && result.ok()) ctx.output.NoteUnmatchedTickers(list->Unmatched());
  run.progress.PrintSummary();
  return result;
}

Status ConvertIssue(DatabaseContext& ctx, const MetaStockDirectory& dir, IssueInfo& issue,
                    std::string_view symbol) {
  OpenDirectoryIssue(ctx, dir, issue);
  return ConvertOpenIssue(ctx, issue, symbol);
}

Status ConvertOpenIssue(DatabaseContext& ctx, IssueInfo& info, std::string_view symbol) {
  const RunParameters& p = ctx.params;
  const auto begin = static_cast<float>(DatabaseDateBound(p.BegDate.view(), p.beg_date_written));
  const auto end = static_cast<float>(DatabaseDateBound(p.EndDate.view(), p.end_date_written));
  const std::int32_t divisor = VolumeDivisor(p, kMetaStockVolumeDivisor);
  const bool has_time = (info.field_bits & kTimeField) != 0;
  PeriodSelection selection(ctx.output, p);
  ResetPriceRecord(ctx.price);
  PriceRecord& price = ctx.price;
  price.Symbol = symbol;  // every record of the issue carries it
  price.Held = HeldValues(info.field_bits);
  price.Period = info.period;
  DatRecord record;
  Status result;
  std::optional<MetaStockError> damage;
  for (unsigned k = 0; k < info.number_of_records && result.ok(); ++k) {
    try {
      ReadNextPriceRecord(ctx, info, record);
    } catch (const MetaStockError& e) {
      // The prices before the damage are kept.
      damage = e;
      break;
    }
    if (record.date > kLastDatabaseDate || record.date < begin || record.date > end) continue;
    if (!RoundVolume(record.volume, divisor, price.Volume)) continue;
    SetDatabaseDate(record.date, price);
    price.High = record.high;
    price.Low = record.low;
    price.Close = record.close;
    price.Open = record.open;
    price.OpenInt = record.open_interest;
    price.Time = has_time ? TimeOfDay(record.time) : -1;
    result = selection.Offer(price);
  }
  if (result.ok()) result = selection.Finish();
  CloseIssue(info);
  if (damage) throw *damage;
  return result;
}

}  // namespace qrfx

namespace qrfx {

// A stored date yyymmdd as yyyy-mm-dd; "-" when there is none.
std::string ListedDate(float stored) {
  if (!(stored > 0.0f) || stored > kLastDatabaseDate) return "-";
  long date = static_cast<long>(stored);
  char text[48];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", date / 10000 + 1900, date / 100 % 100, date % 100);
  return text;
}

std::string FieldLetters(std::uint8_t bits) {
  static constexpr char kLetters[] = "DTOHLCVI";
  std::string letters;
  for (std::size_t i = 0; i < std::size(metastock::kStoredOrder); ++i)
    if (bits & metastock::kStoredOrder[i]) letters += kLetters[i];
  return letters.empty() ? "-" : letters;
}

PriceFileState ReadPriceFileState(DatabaseFiles& files, const MetaStockDirectory& dir,
                                  const IssueInfo& entry) {
  if (HasMasterFileNumber(entry) || entry.file_number == 0) return {"bad number", {}};
  const std::unique_ptr<DatabaseFile> file = files.Open(dir.Locate(files, entry.price_file_name()));
  if (!file) return {"missing", {}};
  std::uint8_t header[metastock::kPriceHeaderRead];
  if (file->ReadAt(0, header, sizeof header) != sizeof header) return {"short", {}};
  const unsigned last = header[metastock::kPriceLastRecord] |
                        (static_cast<unsigned>(header[metastock::kPriceLastRecord + 1]) << 8);
  const std::uint64_t announced = last == 0 ? 0 : last - 1;
  const std::uint64_t record =
      metastock::kValueSize * static_cast<std::uint64_t>(std::popcount(entry.field_bits));
  const std::uint64_t size = file->Size();
  const std::uint64_t present = record == 0 || size < record ? 0 : size / record - 1;
  if (present < announced)
    return {"short " + std::to_string(present) + "/" + std::to_string(announced), present};
  return {std::to_string(announced), announced};
}

// The Help menu's topic on what the reader reads.
constexpr const char* kMetaStockHelpLines[] = {
    "MetaStock Format:",
    kUnderline,
    "",
    "\\METASTOCK_DIR\\DATA",
    "If DATA\\MASTER file does not exist, then METASTOCK is assumed to be",
    "the DATA directory.",
    "In the DATA directory there's:",
    "    MASTER F1.DAT F1.DOP F2.DAT F2.DOP ...",
    "Notes:",
    "    - If ServiceDir not specified in Parameter file, \\MSTOCK used.",
    "      This must be a quoted string.",
    "    - ServiceDir can be either the MetaStock program or data directory.",
    "    - If HistFlg is not specified in Parameter file, then only those",
    "      prices between BegDate and EndDate in Parameter file retrieved.",
    "    - The Frequency value in the Parameter file can be used to limit",
    "      the output data to Weekly or Monthly values.",
    "    - The volume is assumed to be in hundreds.",
    "",
};

const HelpText kMetaStockHelp = kMetaStockHelpLines;

}  // namespace qrfx
