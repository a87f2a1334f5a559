#include "databases/metastock_conversion.h"

#include <algorithm>
#include <charconv>

#include "core/conversion.h"
#include "core/value_parsers.h"
#include "databases/metastock_files.h"
#include "databases/period_selection.h"

namespace qrfx {
namespace {

// The ticker list's line pieces: at most 127 characters.
constexpr std::size_t kTickerLineChars = 127;

// Shows how far the issue loop has come, and clears the line however it ends.
class IssueProgress {
 public:
  explicit IssueProgress(Conversion& conv) : conv_(conv) {}
  ~IssueProgress() { conv_.window.ShowStatusLine(""); }
  IssueProgress(const IssueProgress&) = delete;
  IssueProgress& operator=(const IssueProgress&) = delete;

  void Show(int issue, int count) {
    BoundedText<80> line("Issue ");
    AppendNumber(line, issue);
    line.append(" of ");
    AppendNumber(line, count);
    line.append(", ");
    AppendNumber(line, conv_.emitted_count);
    line.append(" price lines");
    conv_.window.ShowStatusLine(line.view());
  }

 private:
  static void AppendNumber(BoundedText<80>& line, long long value) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }

  Conversion& conv_;
};

// Issues whose prices this reader cannot arrange: intraday bars, and records
// of no known layout.
bool CanConvert(const IssueInfo& issue) {
  return issue.period != 'I' && (issue.field_bits & kDateField) != 0;
}

std::int16_t ReportLine(int n) { return static_cast<std::int16_t>(std::clamp(n, 1, 32767)); }

}  // namespace

void TickerList::Read(TextFileReader& file) {
  tickers_.clear();
  char line[kTickerLineChars + 1];
  for (long n; (n = ReadTextLine(file, line, kTickerLineChars)) >= 0;) {
    std::string_view ticker = TrimAndUnquote(std::string_view(line, static_cast<std::size_t>(n)));
    if (ticker.empty()) break;
    std::string& upper = tickers_.emplace_back(ticker);
    for (char& c : upper) c = ToUpperAscii(c);
  }
  std::sort(tickers_.begin(), tickers_.end());
  tickers_.erase(std::unique(tickers_.begin(), tickers_.end()), tickers_.end());
  matched_.assign(tickers_.size(), false);
}

bool TickerList::Contains(std::string_view upper_ticker) {
  auto it = std::lower_bound(tickers_.begin(), tickers_.end(), upper_ticker,
                             [](const std::string& a, std::string_view b) { return a < b; });
  if (it == tickers_.end() || *it != upper_ticker) return false;
  matched_[static_cast<std::size_t>(it - tickers_.begin())] = true;
  return true;
}

std::vector<std::string> TickerList::Unmatched() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < tickers_.size(); ++i)
    if (!matched_[i]) out.push_back(tickers_[i]);
  return out;
}

std::string MetaStockDataDirOf(const Conversion& conv, std::string_view service_dir) {
  std::string dir(service_dir);
  AppendBackslash(dir);
  if (TestPath(conv, dir + "MASTER") == kPathFile) return std::string(service_dir);
  return dir + "DATA";
}

std::string FindMetaStockDataDir(const Conversion& conv) {
  const auto& service_dir = conv.params.ServiceDir;
  return MetaStockDataDirOf(conv, service_dir.empty() ? std::string_view("\\MSTOCK") : service_dir.view());
}

std::string IssueSymbol(const IssueInfo& entry) {
  std::string_view text = TrimAndUnquote(entry.ticker.view());
  if (text.empty()) {
    // Some vendors keep the symbol in the name field.
    text = TrimAndUnquote(entry.name.view());
    std::size_t blank = 0;
    while (blank < text.size() && !IsTrimmed(text[blank])) ++blank;
    text = text.substr(0, blank);
  }
  std::string symbol(text.substr(0, 39));
  for (char& c : symbol) c = ToUpperAscii(c);
  return symbol;
}

std::int16_t ReadMetaStockDatabase(Conversion& conv) {
  return ReadMetaStockIssues(conv, FindMetaStockDataDir(conv));
}

std::int16_t ReadMetaStockIssues(Conversion& conv, std::string dir) {
  AppendBackslash(dir);
  BinaryFile master = OpenMasterFile(conv, dir);
  const auto count = static_cast<std::int16_t>(ReadIssueCount(conv, master));

  const RunParameters& p = conv.params;
  TickerList list;
  bool restricted = false;
  if (!p.TickData.empty() && TestPath(conv, p.TickData.view()) == kPathFile) {
    TextFileReader file;
    if (!file.Open(p.TickData.Resolve(conv.paths))) {
      NoteFileError(conv, "open", p.TickData.written(), file.error());
      master.Close();
      return ReportError(conv, kFileError, p.TickData.view(), -1);
    }
    list.Read(file);
    restricted = true;
  }

  IssueProgress progress(conv);
  std::int16_t result =
      VisitIssues(conv, dir, master, count, [&](IssueInfo& entry, int position, int total) -> std::int16_t {
        const std::string symbol = IssueSymbol(entry);
        if (symbol.empty()) {
          ReportError(conv, kFileError, DataFileName(dir, entry.index_name), ReportLine(entry.issue_number));
          return 0;
        }
        if (restricted && !list.Contains(symbol)) return 0;
        progress.Show(position, total);
        if (!CanConvert(entry)) {
          ReportError(conv, kFileError, DataFileName(dir, entry.index_name), ReportLine(entry.issue_number));
          return 0;
        }
        if (entry.data_extension == std::string_view("DAT")) {
          IssueInfo issue;
          OpenIssue(conv, dir, TrimAndUnquote(entry.ticker.view()), issue, entry.issue_number);
          return ConvertIssue(conv, issue, symbol);
        }
        entry.path = dir;
        OpenIssueData(conv, entry);
        return ConvertIssue(conv, entry, symbol);
      });
  if (restricted && result == 0) NoteUnmatchedTickers(conv, list.Unmatched());
  return result;
}

std::int16_t ConvertIssue(Conversion& conv, IssueInfo& info, std::string_view symbol) {
  const RunParameters& p = conv.params;
  const auto begin = static_cast<float>(DatabaseDateBound(p.BegDate.view(), p.BegYear));
  const auto end = static_cast<float>(DatabaseDateBound(p.EndDate.view(), p.EndYear));
  PeriodSelection selection(conv, p.Frequency);
  ResetPriceRecord(conv);
  PriceRecord& price = conv.price;
  price.Symbol = symbol;  // every record of the issue carries it
  DatRecord record;
  std::int16_t result = 0;
  for (unsigned k = 0; k < info.number_of_records && result == 0; ++k) {
    ReadNextPriceRecord(conv, info, record);
    if (record.date > kLastDatabaseDate || record.date < begin || record.date > end) continue;
    SetDatabaseDate(record.date, price);
    price.High = record.high;
    price.Low = record.low;
    price.Close = record.close;
    // Fifty is added, as the stored volumes have always been read.
    const auto volume = static_cast<float>(static_cast<double>(record.volume) + 50.0);
    // 2^31 itself has no 32-bit value either.
    if (!(volume >= -2147483648.0f && volume < 2147483648.0f)) continue;
    price.Volume = static_cast<std::int32_t>(volume);
    if (p.VolumeDiv > 0) price.Volume /= p.VolumeDiv;
    price.Open = record.open;
    result = selection.Offer(price);
  }
  if (result == 0) result = selection.Finish();
  CloseIssue(info);
  return result;
}

}  // namespace qrfx

namespace qrfx {
namespace {

// A stored date yyymmdd as yyyy-mm-dd; "-" when there is none.
std::string ListedDate(float stored) {
  if (!(stored > 0.0f) || stored > kLastDatabaseDate) return "-";
  long date = static_cast<long>(stored);
  char text[48];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", date / 10000 + 1900, date / 100 % 100, date % 100);
  return text;
}

}  // namespace

void ListMetaStockDatabase(Conversion& conv, std::string_view dir_as_typed) {
  const std::string data_dir = MetaStockDataDirOf(conv, dir_as_typed);
  std::string dir = data_dir;
  AppendBackslash(dir);
  BinaryFile master = OpenMasterFile(conv, dir);
  const auto count = static_cast<std::int16_t>(ReadIssueCount(conv, master));
  // Output keys given for the listing write it in their form.
  const bool styled = !(conv.params.Form == OutputForm{});
  if (!styled) {
    conv.PrintText("Data directory: " + conv.paths.Resolve(data_dir) + "\n");
    conv.PrintText(
        "Index  File       Ticker          Name                          P Fields First       Last\n");
  } else {
    conv.PrintText(FormatListingHeader(conv.params.Form));
  }
  int listed = 0;
  VisitIssues(conv, dir, master, count, [&](IssueInfo& entry, int position, int) -> std::int16_t {
    char file[24];
    std::snprintf(file, sizeof file, "F%u.%s", static_cast<unsigned>(entry.file_number),
                  entry.data_extension);
    char period = entry.period >= 33 && entry.period < 127 ? entry.period : '?';
    if (styled) {
      PriceRecord first, last;
      auto dated = [](float stored, PriceRecord& record) -> const PriceRecord* {
        if (!(stored > 0.0f) || stored > kLastDatabaseDate) return nullptr;
        SetDatabaseDate(stored, record);
        return &record;
      };
      const std::string symbol = IssueSymbol(entry);
      ListedSecurity security{position,
                              file,
                              symbol,
                              TrimAndUnquote(entry.name.view()),
                              period,
                              entry.number_of_fields,
                              dated(entry.start_date, first),
                              dated(entry.end_date, last)};
      conv.PrintText(FormatListedSecurity(conv.params.Form, security));
      ++listed;
      return 0;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%5d  %-10s %-15s %-29s %c %6d %-11s %s\n", position, file,
                  IssueSymbol(entry).c_str(), std::string(entry.name.view()).c_str(), period,
                  entry.number_of_fields, ListedDate(entry.start_date).c_str(),
                  ListedDate(entry.end_date).c_str());
    conv.PrintText(line);
    ++listed;
    return 0;
  });
  if (!styled) conv.PrintText(std::to_string(listed) + (listed == 1 ? " issue\n" : " issues\n"));
}

}  // namespace qrfx
