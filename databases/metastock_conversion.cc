#include "databases/metastock_conversion.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/conversion.h"
#include "core/run_files.h"
#include "core/run_report.h"
#include "core/sqlite_output.h"
#include "core/value_parsers.h"
#include "core/volume.h"
#include "databases/database_context.h"
#include "databases/database_progress.h"
#include "databases/metastock_files.h"
#include "databases/period_selection.h"
#include "databases/security_reading.h"
#include "databases/text_encoding.h"
#include "databases/ticker_list.h"

namespace qrfx {
namespace {

// Report lines are 16-bit and must stay above 0 to be shown only.
std::int16_t ReportLine(long n) { return static_cast<std::int16_t>(std::clamp(n, 1L, 32767L)); }

// A shown-only report about an index entry: its index file and record number.
void ReportEntry(Conversion& conv, const MetaStockDirectory& dir, const IssueInfo& entry) {
  ReportFileNotice(conv, dir.DosPath(entry.index_name()), ReportLine(entry.issue_number));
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
  explicit MetaStockRun(Conversion& conv)
      : reading(conv), progress(reading.context().output, "Issue"), conv_(conv) {}

  void Note(const MetaStockError& error) {
    if (noted_) return;
    noted_ = true;
    conv_.report.StatusCode = kFileError;
    conv_.report.StatusMessage = "ERROR: ";
    conv_.report.StatusMessage.append(error.text);
    conv_.report.error_number = static_cast<std::int16_t>(error.code);
  }

  // Prints an error's lines and notes it.
  void Raise(int code) { Note(ShowMetaStockError(conv_, code)); }

  ConversionDatabaseContext reading;  // where the progress is shown
  DatabaseProgress progress;

 private:
  Conversion& conv_;
  bool noted_ = false;
};

// Gives every security of the directory its names in the run's output, in
// the directory's order, as the listing names them.
void ReserveIssueNames(Conversion& conv, const MetaStockDirectory& dir) {
  for (const IssueInfo& entry : dir.issues) {
    if (HasMasterFileNumber(entry)) continue;
    if (const std::string symbol = IssueSymbol(entry); !symbol.empty())
      ReserveSecurityNames(conv, symbol,
                           entry.long_name.empty() ? entry.name.view() : entry.long_name.view());
  }
}

// Converts one entry of the directory at position (1-based) of total.
std::int16_t ConvertEntry(Conversion& conv, MetaStockRun& run, const MetaStockDirectory& dir,
                          IssueInfo& entry, std::optional<TickerList>& list, long position, long total) {
  if (HasMasterFileNumber(entry)) {
    // Numbers up to 255 belong to MASTER's F<n>.DAT files.
    if (std::int16_t result = FinishSecurities(conv); result != 0) return result;
    ReportEntry(conv, dir, entry);
    run.progress.NotConverted();
    return 0;
  }
  const std::string symbol = IssueSymbol(entry);
  if (symbol.empty()) {
    if (std::int16_t result = FinishSecurities(conv); result != 0) return result;
    ReportEntry(conv, dir, entry);
    run.progress.NotConverted();
    return 0;
  }
  if (list && !list->Contains(symbol)) return 0;
  run.progress.Show(position, total);
  if (!CanConvert(entry)) {
    if (std::int16_t result = FinishSecurities(conv); result != 0) return result;
    ReportEntry(conv, dir, entry);
    run.progress.NotConverted();
    return 0;
  }
  if (entry.file_number != 0 && !HasPriceFile(dir, entry)) {
    // Common in copied directories: reported without the cost of an exception.
    if (std::int16_t result = FinishSecurities(conv); result != 0) return result;
    run.Note(ShowMissingPriceFile(conv, dir.DosPath(entry.price_file_name())));
    run.progress.NotConverted();
    return 0;
  }
  // Each issue's price file stands on its own: issues may be converted side
  // by side. A damaged file costs only its own issue; its error is noted,
  // and the issue counted, once the issue is written out.
  auto damage = std::make_shared<std::optional<MetaStockError>>();
  auto convert = [damage, &dir, &entry, symbol](Conversion& c) -> std::int16_t {
    try {
      return ConvertIssue(c, dir, entry, symbol);
    } catch (const MetaStockError& e) {
      CloseIssue(entry);
      *damage = e;
      return 0;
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
  return ConvertSecurity(conv, std::move(convert), std::move(count), position == total);
}

}  // namespace

bool CanConvert(const IssueInfo& issue) { return (issue.field_bits & kDateField) != 0; }

std::string MetaStockDataDirOf(const Conversion& conv, std::string_view service_dir) {
  std::string dir(service_dir);
  AppendBackslash(dir);
  const std::string real = RealDirectory(conv, dir);
  DirectoryListing listing;
  listing.Read(real);
  for (const char* index : {"MASTER", "EMASTER"}) {
    const std::string* entry = listing.Find(index);
    if (entry && TestRealPath(real + "/" + *entry) == kPathFile) return std::string(service_dir);
  }
  return dir + "DATA";
}

std::string FindMetaStockDataDir(const Conversion& conv) {
  const auto& service_dir = conv.params.ServiceDir;
  return MetaStockDataDirOf(
      conv, service_dir.empty() ? std::string_view(kMetaStockDefaultDir) : service_dir.view());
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

bool MetaStockHoldsIntraday(const Conversion& conv) {
  MetaStockDirectory directory;
  ReadMetaStockDirectory(conv, FindMetaStockDataDir(conv), directory);
  return std::any_of(directory.issues.begin(), directory.issues.end(), [](const IssueInfo& issue) {
    return (issue.field_bits & kTimeField) != 0 || issue.period == 'I';
  });
}

Status ReadMetaStockDatabase(Conversion& conv) {
  // A MetaStock error, its "ERROR: " line shown, ends the reading here and
  // becomes the status that ends the program.
  try {
    return Status::FromCode(ReadMetaStockIssues(conv, FindMetaStockDataDir(conv)));
  } catch (const MetaStockError& e) {
    return Status::Fatal(e.code, e.text);
  }
}

std::int16_t ReadMetaStockIssues(Conversion& conv, const std::string& dir) {
  MetaStockDirectory directory;
  ReadMetaStockDirectory(conv, dir, directory);
  std::optional<TickerList> list;
  ConversionDatabaseContext reading(conv);
  if (Status listed = ReadRunTickerList(reading.context(), list); !listed.ok()) return listed.code();

  if (directory.emaster_notice_line != 0) {
    // MASTER cannot be used; EMASTER lists the same issues.
    ReportFileNotice(conv, directory.DosPath("MASTER"), ReportLine(directory.emaster_notice_line));
  }
  ReserveIssueNames(conv, directory);
  PlanSecurities(conv, directory.issues.size());
  MetaStockRun run(conv);
  const long total = static_cast<long>(directory.issues.size());
  std::int16_t result = 0;
  for (long i = 0; i <= total && result == 0; ++i) {
    // MASTER's own problem, after the entries it could give.
    if (i == directory.master_issues && directory.master_error != 0) {
      result = FinishSecurities(conv);
      if (result != 0) break;
      run.Raise(directory.master_error);
    }
    if (i == total) break;
    result =
        ConvertEntry(conv, run, directory, directory.issues[static_cast<std::size_t>(i)], list, i + 1, total);
  }
  if (std::int16_t finished = FinishSecurities(conv); result == 0) result = finished;
  if (result == 0 && directory.xmaster_stop_line != 0) {
    ReportFileNotice(conv, directory.DosPath("XMASTER"), ReportLine(directory.xmaster_stop_line));
  }
  if (list && result == 0) NoteUnmatchedTickers(conv, list->Unmatched());
  run.progress.PrintSummary();
  return result;
}

std::int16_t ConvertIssue(Conversion& conv, const MetaStockDirectory& dir, IssueInfo& issue,
                          std::string_view symbol) {
  OpenDirectoryIssue(conv, dir, issue);
  return ConvertOpenIssue(conv, issue, symbol);
}

std::int16_t ConvertOpenIssue(Conversion& conv, IssueInfo& info, std::string_view symbol) {
  const RunParameters& p = conv.params;
  const auto begin = static_cast<float>(DatabaseDateBound(p.BegDate.view(), p.beg_date_written));
  const auto end = static_cast<float>(DatabaseDateBound(p.EndDate.view(), p.end_date_written));
  const std::int32_t divisor = VolumeDivisor(p, kMetaStockVolumeDivisor);
  const bool has_time = (info.field_bits & kTimeField) != 0;
  ConversionDatabaseContext reading(conv);
  PeriodSelection selection(reading.context().output, p);
  ResetPriceRecord(conv.price);
  PriceRecord& price = conv.price;
  price.Symbol = symbol;  // every record of the issue carries it
  price.Held = HeldValues(info.field_bits);
  price.Period = info.period;
  DatRecord record;
  std::int16_t result = 0;
  std::optional<MetaStockError> damage;
  for (unsigned k = 0; k < info.number_of_records && result == 0; ++k) {
    try {
      ReadNextPriceRecord(conv, info, record);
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
    result = selection.Offer(price).code();
  }
  if (result == 0) result = selection.Finish().code();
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

PriceFileState ReadPriceFileState(const MetaStockDirectory& dir, const IssueInfo& entry) {
  if (HasMasterFileNumber(entry) || entry.file_number == 0) return {"bad number", {}};
  BinaryFile file;
  if (!file.Open(dir.RealPath(entry.price_file_name()))) return {"missing", {}};
  std::uint8_t header[metastock::kPriceHeaderRead];
  if (file.ReadAt(0, header, sizeof header) != sizeof header) return {"short", {}};
  const unsigned last = header[metastock::kPriceLastRecord] |
                        (static_cast<unsigned>(header[metastock::kPriceLastRecord + 1]) << 8);
  const std::uint64_t announced = last == 0 ? 0 : last - 1;
  const std::uint64_t record =
      metastock::kValueSize * static_cast<std::uint64_t>(std::popcount(entry.field_bits));
  const std::uint64_t size = file.Size();
  const std::uint64_t present = record == 0 || size < record ? 0 : size / record - 1;
  if (present < announced)
    return {"short " + std::to_string(present) + "/" + std::to_string(announced), present};
  return {std::to_string(announced), announced};
}

namespace {

// Pads a UTF-8 text with blanks to width characters.
std::string PaddedText(std::string text, std::size_t width) {
  std::size_t characters = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

int ListIssues(Conversion& conv, std::string_view dir_as_typed) {
  const std::string data_dir = MetaStockDataDirOf(conv, dir_as_typed);
  MetaStockDirectory dir;
  ReadMetaStockDirectory(conv, data_dir, dir);
  const OutputForm& form = conv.params.form;
  // Output keys given for the listing write it in their form, lines of
  // securities only; a SQLite form writes the table of securities into the
  // database that OutputData names.
  const bool styled = !(form == OutputForm{});
  std::unique_ptr<SqliteOutput> database;
  if (form.sink == OutputSink::kSqlite) {
    database = std::make_unique<SqliteOutput>();
    if (!database->Open(conv.params.OutputData.Resolve(conv.paths))) {
      conv.PrintText("cannot write \"" + conv.params.OutputData.written() +
                     "\" as a SQLite database: " + database->error() + "\n");
      return kFileError;
    }
  } else if (styled) {
    conv.PrintText(FormatListingHeader(form));
  } else {
    conv.PrintText("Data directory: " + dir.real_dir + "\n");
    if (dir.emaster_notice_line != 0) conv.PrintText("MASTER cannot be read: the issues of EMASTER\n");
    conv.PrintText(
        "Index  File       Ticker          P Fields   Records       First       Last        Name\n");
  }
  // The names of the securities are those a conversion of the directory gives them.
  ReserveIssueNames(conv, dir);
  int listed = 0;
  int status = 0;
  bool all_stored = true;
  auto list = [&](const IssueInfo& entry, long position) {
    char file[24];
    std::snprintf(file, sizeof file, "F%u.%s", static_cast<unsigned>(entry.file_number),
                  entry.data_extension());
    char period = entry.period >= 33 && entry.period < 127 ? entry.period : '?';
    const std::string name(entry.long_name.empty() ? entry.name.view() : entry.long_name.view());
    const std::string symbol = IssueSymbol(entry);
    ++listed;
    if (database) {
      const std::string first = ListedDate(entry.start_date), last = ListedDate(entry.end_date);
      char text[kMaxFormSymbol];
      const char* end = AppendUtf8Symbol(text, symbol);  // as the prices table holds it
      const SqliteOutput::Security security{std::string(text, static_cast<std::size_t>(end - text)),
                                            Cp1252ToUtf8(TrimAndUnquote(name)),
                                            std::string(1, period),
                                            first == "-" ? std::string() : first,
                                            last == "-" ? std::string() : last,
                                            ReadPriceFileState(dir, entry).records};
      if (!database->InsertSecurity(security)) all_stored = false;
      return;
    }
    if (styled) {
      PriceRecord first, last;
      auto dated = [](float stored, PriceRecord& record) -> const PriceRecord* {
        if (!(stored > 0.0f) || stored > kLastDatabaseDate) return nullptr;
        SetDatabaseDate(stored, record);
        return &record;
      };
      const std::string fields = FieldLetters(entry.field_bits);
      const std::string shown_symbol = Cp1252ToUtf8(symbol);
      const std::string shown_name = Cp1252ToUtf8(TrimAndUnquote(name));
      std::string named;
      if (form.symbols != SymbolRule::kAsIs && !symbol.empty()) named = FormSymbolName(conv, symbol).name;
      ListedSecurity security{position,
                              file,
                              shown_symbol,
                              shown_name,
                              period,
                              fields,
                              named,
                              dated(entry.start_date, first),
                              dated(entry.end_date, last)};
      conv.PrintText(FormatListedSecurity(form, security));
      return;
    }
    char line[1024];
    std::snprintf(line, sizeof line, "%5ld  %-10s %s %c %-8s %-13s %-11s %-11s %s\n", position, file,
                  PaddedText(Cp1252ToUtf8(symbol), 15).c_str(), period,
                  FieldLetters(entry.field_bits).c_str(), ReadPriceFileState(dir, entry).text.c_str(),
                  ListedDate(entry.start_date).c_str(), ListedDate(entry.end_date).c_str(),
                  Cp1252ToUtf8(name).c_str());
    conv.PrintText(line);
  };
  const long total = static_cast<long>(dir.issues.size());
  for (long i = 0; i <= total; ++i) {
    if (i == dir.master_issues && dir.master_error != 0) {
      // Shown; the listing goes on with XMASTER.
      status = ShowMetaStockError(conv, dir.master_error).code;
    }
    if (i < total) list(dir.issues[static_cast<std::size_t>(i)], i + 1);
  }
  if (database) {
    if (!all_stored || !database->Commit()) {
      conv.PrintText("cannot store the securities in \"" + conv.params.OutputData.written() +
                     "\": " + database->error() + "\n");
      database->Rollback();
      return kFileError;
    }
    conv.PrintText(std::to_string(listed) + (listed == 1 ? " issue" : " issues") +
                   " in the table securities of " + conv.params.OutputData.written() + "\n");
    return status;
  }
  if (styled) return status;
  if (dir.xmaster_stop_line != 0)
    conv.PrintText("XMASTER cannot be read from record " + std::to_string(dir.xmaster_stop_line) + " on\n");
  conv.PrintText(std::to_string(listed) + (listed == 1 ? " issue\n" : " issues\n"));
  return status;
}

}  // namespace

int ListMetaStockDatabase(Conversion& conv, std::string_view dir_as_typed) {
  // A MetaStock error, its "ERROR: " line shown, ends the listing with its number.
  try {
    return ListIssues(conv, dir_as_typed);
  } catch (const MetaStockError& e) {
    return e.code;
  }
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
