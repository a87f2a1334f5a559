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
bool CanConvert(const IssueInfo& issue) { return issue.period != 'I' && issue.field_bits != 0; }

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
}

bool TickerList::Contains(std::string_view upper_ticker) const {
  auto it = std::lower_bound(tickers_.begin(), tickers_.end(), upper_ticker,
                             [](const std::string& a, std::string_view b) { return a < b; });
  return it != tickers_.end() && *it == upper_ticker;
}

std::string FindMetaStockDataDir(const Conversion& conv) {
  std::string service_dir = conv.params.ServiceDir.empty() ? std::string("\\MSTOCK")
                                                           : std::string(conv.params.ServiceDir.view());
  std::string dir = service_dir;
  AppendBackslash(dir);
  if (TestPath(conv, dir + "MASTER") == kPathFile) return service_dir;
  return dir + "DATA";
}

std::int16_t ReadMetaStockDatabase(Conversion& conv) {
  return ReadMetaStockIssues(conv, FindMetaStockDataDir(conv));
}

std::int16_t ReadMetaStockIssues(Conversion& conv, std::string dir) {
  AppendBackslash(dir);
  const std::string master_name = DataFileName(dir, "MASTER");
  BinaryFile master = OpenMasterFile(conv, dir);
  const auto count = static_cast<std::int16_t>(ReadIssueCount(conv, master));

  const RunParameters& p = conv.params;
  TickerList list;
  bool restricted = false;
  if (!p.TickData.empty() && TestPath(conv, p.TickData.view()) == kPathFile) {
    TextFileReader file;
    if (!file.Open(conv.paths.Resolve(p.TickData.view(), p.TickDataWritten))) {
      master.Close();
      return ReportError(conv, kFileError, p.TickData.view(), -1);
    }
    list.Read(file);
    restricted = true;
  }

  IssueProgress progress(conv);
  std::int16_t result = 0;
  for (int i = 1; i <= count && result == 0; ++i) {
    IssueInfo entry;
    ReadIssueRecord(conv, master, i, entry);
    std::string_view trimmed = TrimAndUnquote(entry.ticker.view());
    if (trimmed.empty()) {
      master.Close();
      return ReportError(conv, kFileError, master_name, -1);
    }
    BoundedText<39> ticker(trimmed);
    UpperCaseInPlace(ticker);
    if (restricted && !list.Contains(ticker.view())) continue;
    progress.Show(i, count);
    if (!CanConvert(entry)) {
      ReportError(conv, kFileError, master_name, static_cast<std::int16_t>(i));
      continue;
    }
    result = ConvertIssue(conv, dir, ticker.view(), i);
  }
  return result;
}

std::int16_t ConvertIssue(Conversion& conv, std::string_view dir, std::string_view ticker,
                          int issue_number) {
  IssueInfo info;
  OpenIssue(conv, dir, ticker, info, issue_number);
  const RunParameters& p = conv.params;
  const auto begin = static_cast<float>(DatabaseDateBound(p.BegDate.view()));
  const auto end = static_cast<float>(DatabaseDateBound(p.EndDate.view()));
  PeriodSelection selection(conv, p.Frequency);
  PriceRecord& price = conv.price;
  DatRecord record;
  std::int16_t result = 0;
  // Every record carries the ticker; the selection keeps it there.
  price.Symbol = ticker;
  for (unsigned k = 0; k < info.number_of_records && result == 0; ++k) {
    ReadNextPriceRecord(conv, info, record);
    if (record.date > kLastDatabaseDate || record.date < begin || record.date > end) continue;
    FormatDatabaseDate(record.date, price.Date);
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
    result = selection.Offer();
  }
  if (result == 0) result = selection.Finish();
  CloseIssue(info);
  return result;
}

}  // namespace qrfx
