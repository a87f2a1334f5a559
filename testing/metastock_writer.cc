/*
 * Builds the files of a MetaStock directory as byte strings in memory, then writes them out.
 * MetaStockDirectoryFiles splits the issues by their extended flag, passes each group to the index
 * builders and adds one price file per issue; WriteMetaStockDirectory puts the result on disk.
 * Each builder first allocates a zero-filled string of one header record plus one record per
 * entry, and the Put helpers then overwrite bytes at absolute offsets. They never grow the string
 * or check bounds, so the full size must be allocated before the first Put.
 */
#include "testing/metastock_writer.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "core/dates.h"
#include "databases/mbf.h"
#include "databases/metastock_layout.h"

namespace qrfx {
namespace {

namespace ms = metastock;

void PutMbf(std::string& out, std::size_t offset, float value) {
  std::uint8_t bytes[4];
  EncodeMbf(value, bytes);
  for (int i = 0; i < 4; ++i) out[offset + static_cast<std::size_t>(i)] = static_cast<char>(bytes[i]);
}

// Fills exactly width bytes: "KO" in a width of 4 becomes "KO" and two blanks, and longer text is
// cut. No terminator is written.
void PutText(std::string& out, std::size_t offset, std::size_t width, const std::string& text) {
  for (std::size_t i = 0; i < width; ++i) out[offset + i] = i < text.size() ? text[i] : ' ';
}

// Low byte first: 256 is stored as 00 01. Bits above the sixteenth are dropped.
void PutLittle16(std::string& out, std::size_t offset, unsigned value) {
  out[offset] = static_cast<char>(value & 0xFF);
  out[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutLittle32(std::string& out, std::size_t offset, unsigned long value) {
  for (int i = 0; i < 4; ++i)
    out[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Text that fills the whole width is stored without a closing NUL; longer text is cut.
void PutNulPadded(std::string& out, std::size_t offset, std::size_t width, const std::string& text) {
  for (std::size_t i = 0; i < width; ++i) out[offset + i] = i < text.size() ? text[i] : '\0';
}

// Explicit bits win over the field count. The index builders for EMASTER and XMASTER and the price
// file builder share this result, so the bits listed there match the layout of the price records.
unsigned FieldBits(const SampleIssue& issue) {
  if (issue.field_bits != 0) return issue.field_bits;
  return issue.fields > 8 ? 0xFFu : ms::FieldBitsOf(issue.fields, issue.period);
}

void PutFloat(std::string& out, std::size_t offset, float value) {
  std::uint32_t bits;
  // Copying the bits avoids an aliasing violation, and going through PutLittle32 makes the stored
  // order independent of the host's.
  std::memcpy(&bits, &value, sizeof bits);
  PutLittle32(out, offset, bits);
}

std::vector<SampleIssue> Select(const std::vector<SampleIssue>& issues, bool extended) {
  std::vector<SampleIssue> out;
  for (const SampleIssue& issue : issues)
    if (issue.extended == extended) out.push_back(issue);
  return out;
}

// yyymmdd as yyyymmdd.
unsigned long FullDate(long stored) { return static_cast<unsigned long>(stored + 19000000L); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check covers both steps: after a failed open the write does nothing and the stream stays
  // failed.
  if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::string MasterFileBytes(const std::vector<SampleIssue>& issues) {
  constexpr std::size_t kRecord = ms::kMasterRecordSize;
  // Record 0 is the header, so issue i lands in record i + 1. An empty list still gives a header,
  // with zero counts.
  std::string out((issues.size() + 1) * kRecord, '\0');
  PutLittle16(out, ms::kMasterCount, static_cast<unsigned>(issues.size()));
  PutLittle16(out, ms::kMasterLastFile, static_cast<unsigned>(issues.size()));
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const SampleIssue& issue = issues[i];
    std::size_t at = (i + 1) * kRecord;
    out[at + ms::kMasterFileNumber] = static_cast<char>(issue.file_number);
    // Each value takes four bytes, so 7 fields give a record length of 28.
    out[at + ms::kMasterRecordLength] = static_cast<char>(issue.fields * 4);
    out[at + ms::kMasterFieldCount] = static_cast<char>(issue.fields);
    PutText(out, at + ms::kMasterName, ms::kMasterNameWidth, issue.name);
    // Without prices the dates stay zero, as front() and back() need an element. The first and
    // last dates go by position, so prices must be in date order.
    if (!issue.prices.empty()) {
      PutMbf(out, at + ms::kMasterFirstDate, static_cast<float>(issue.prices.front().date));
      PutMbf(out, at + ms::kMasterLastDate, static_cast<float>(issue.prices.back().date));
    }
    out[at + ms::kMasterPeriod] = issue.period;
    PutText(out, at + ms::kMasterTicker, ms::kMasterTickerWidth, issue.ticker);
  }
  return out;
}

std::string XMasterFileBytes(const std::vector<SampleIssue>& issues) {
  constexpr std::size_t kRecord = ms::kXMasterRecordSize;
  std::string out((issues.size() + 1) * kRecord, '\0');
  for (std::size_t i = 0; i < sizeof ms::kXMasterSignature; ++i)
    out[i] = static_cast<char>(ms::kXMasterSignature[i]);
  PutLittle16(out, ms::kXMasterCount, static_cast<unsigned>(issues.size()));
  PutLittle16(out, ms::kXMasterLastFile, static_cast<unsigned>(issues.size()));
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const SampleIssue& issue = issues[i];
    std::size_t at = (i + 1) * kRecord;
    out[at + ms::kXMasterMark] = 1;
    PutNulPadded(out, at + ms::kXMasterTicker, ms::kXMasterTickerWidth, issue.ticker);
    PutNulPadded(out, at + ms::kXMasterName, ms::kXMasterNameWidth, issue.name);
    out[at + ms::kXMasterPeriod] = issue.period;
    // Two bytes here, against one in MASTER, so file number 256 fits.
    PutLittle16(out, at + ms::kXMasterFileNumber, static_cast<unsigned>(issue.file_number));
    out[at + ms::kXMasterFieldBits] = static_cast<char>(FieldBits(issue));
    if (!issue.prices.empty()) {
      // Dates are whole numbers with the full year: 960102 is stored as 19960102.
      PutLittle32(out, at + ms::kXMasterFirstDate, FullDate(issue.prices.front().date));
      PutLittle32(out, at + ms::kXMasterLastDate, FullDate(issue.prices.back().date));
    }
  }
  return out;
}

std::string EMasterFileBytes(const std::vector<SampleIssue>& issues) {
  constexpr std::size_t kRecord = ms::kEMasterRecordSize;
  std::string out((issues.size() + 1) * kRecord, '\0');
  PutLittle16(out, ms::kEMasterCount, static_cast<unsigned>(issues.size()));
  PutLittle16(out, ms::kEMasterLastFile, static_cast<unsigned>(issues.size()));
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const SampleIssue& issue = issues[i];
    std::size_t at = (i + 1) * kRecord;
    out[at + ms::kEMasterId] = '6';
    out[at + ms::kEMasterId + 1] = '6';
    out[at + ms::kEMasterFileNumber] = static_cast<char>(issue.file_number);
    out[at + ms::kEMasterFieldCount] = static_cast<char>(issue.fields);
    out[at + ms::kEMasterFieldBits] = static_cast<char>(FieldBits(issue));
    PutNulPadded(out, at + ms::kEMasterTicker, ms::kEMasterTickerWidth, issue.ticker);
    out[at + ms::kEMasterPeriod] = issue.period;
    PutNulPadded(out, at + ms::kEMasterName, ms::kEMasterNameWidth, issue.name);
    PutNulPadded(out, at + ms::kEMasterLongName, ms::kEMasterLongNameWidth, issue.name);
    if (!issue.prices.empty()) {
      // The same yyymmdd value as in MASTER, but as the host float's own bits instead of through
      // EncodeMbf. A float holds whole numbers exactly up to 16777216, so no date loses a digit.
      PutFloat(out, at + ms::kEMasterFirstDate, static_cast<float>(issue.prices.front().date));
      PutFloat(out, at + ms::kEMasterLastDate, static_cast<float>(issue.prices.back().date));
    }
  }
  return out;
}

std::string PriceFileBytes(const SampleIssue& issue) {
  const unsigned bits = FieldBits(issue);
  const std::size_t record = ms::kValueSize * static_cast<std::size_t>(std::popcount(bits));
  std::string out((issue.prices.size() + 1) * record, '\0');
  // The header counts as record 1, so 63 prices store 64.
  PutLittle16(out, ms::kPriceLastRecord, static_cast<unsigned>(issue.prices.size() + 1));
  for (std::size_t k = 0; k < issue.prices.size(); ++k) {
    const SamplePrice& p = issue.prices[k];
    // The stored order of the values present.
    const std::pair<unsigned, float> values[] = {
        {ms::kDateField, static_cast<float>(p.date)},
        {ms::kTimeField, p.time},
        {ms::kOpenField, p.open},
        {ms::kHighField, p.high},
        {ms::kLowField, p.low},
        {ms::kCloseField, p.close},
        {ms::kVolumeField, p.volume},
        {ms::kOpenInterestField, p.open_interest},
    };
    std::size_t at = (k + 1) * record;
    for (const auto& [bit, value] : values) {
      // An absent value leaves no gap: at moves on only after a write, which keeps each record at
      // the size computed from the bit count.
      if (!(bits & bit)) continue;
      PutMbf(out, at, value);
      at += ms::kValueSize;
    }
  }
  return out;
}

std::vector<MetaStockFile> MetaStockDirectoryFiles(const std::vector<SampleIssue>& issues,
                                                   SampleNames names) {
  auto spelled = [names](std::string upper) {
    std::string lower = upper;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (names == SampleNames::kLower) return lower;
    // Only names without a dot change here: XMASTER becomes Xmaster, while F1.DAT stays as it is.
    if (names == SampleNames::kMixed && upper.find('.') == std::string::npos)
      return upper.substr(0, 1) + lower.substr(1);
    return upper;
  };
  const std::vector<SampleIssue> master = Select(issues, false);
  const std::vector<SampleIssue> xmaster = Select(issues, true);
  // MASTER is listed even when every issue is extended; it then holds just its header.
  std::vector<MetaStockFile> files{{spelled("MASTER"), MasterFileBytes(master)}};
  if (!xmaster.empty()) {
    files.push_back({spelled("EMASTER"), EMasterFileBytes(master)});
    files.push_back({spelled("XMASTER"), XMasterFileBytes(xmaster)});
  }
  for (const SampleIssue& issue : issues) {
    // Two issues with the same number and flag get the same name, and on disk the later one
    // replaces the earlier.
    std::string name = "F" + std::to_string(issue.file_number) + (issue.extended ? ".MWD" : ".DAT");
    files.push_back({spelled(name), PriceFileBytes(issue)});
  }
  return files;
}

void WriteMetaStockDirectory(const std::string& dir, const std::vector<SampleIssue>& issues,
                             SampleNames names) {
  for (const MetaStockFile& file : MetaStockDirectoryFiles(issues, names))
    WriteBytes(dir + "/" + file.name, file.bytes);
}

std::vector<SamplePrice> DailySeries(long first_date, int count, float base) {
  std::vector<SamplePrice> prices;
  prices.reserve(static_cast<std::size_t>(count));
  // 1251201 splits into year 125 + 1900 = 2025, month 12 and day 1. The date must be a real one,
  // since the month indexes kDays.
  int year = static_cast<int>(first_date / 10000) + 1900;
  int month = static_cast<int>(first_date / 100 % 100);
  int day = static_cast<int>(first_date % 100);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  auto days_in = [&](int y, int m) {
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  };
  // i counts calendar days, weekends included, while the loop ends on the number of prices stored.
  // From 960102, a Tuesday, the fifth price is Monday the 8th with i = 6.
  for (int i = 0; static_cast<int>(prices.size()) < count; ++i) {
    int weekday = DayOfWeek(year, month, day);
    if (weekday != 0 && weekday != 6) {
      // Prices in steps of 1/8, exact in single precision.
      float close = base + static_cast<float>((i * 7) % 40) / 8.0f;
      SamplePrice p;
      p.date = (year - 1900) * 10000L + month * 100 + day;
      p.open = close - 0.25f;
      p.high = close + 0.5f;
      p.low = close - 0.5f;
      p.close = close;
      p.volume = static_cast<float>(1000 + (i * 37) % 5000);
      p.open_interest = static_cast<float>(i % 100);
      prices.push_back(p);
    }
    if (++day > days_in(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  return prices;
}

std::vector<SampleIssue> ExampleDatabase() {
  std::vector<SampleIssue> issues;
  issues.push_back({"IBM", "INTL BUS MACHINES", 1, 7, 'D', DailySeries(960102, 63, 100.0f)});
  issues.push_back({"CCBF", "CAROLINA FINCORP", 2, 5, 'D', DailySeries(960102, 63, 50.0f)});
  issues.push_back({"dell", "DELL COMPUTER", 3, 6, 'D', DailySeries(960102, 63, 30.0f)});
  // Forty weekdays from 1 December 2025 run to 23 January 2026, so the stored dates cross from
  // 1251231 to 1260101.
  issues.push_back({"AAPL", "APPLE", 4, 7, 'D', DailySeries(1251201, 40, 190.0f)});
  // The closing true sends this issue to XMASTER and F256.MWD; it also makes the directory include
  // EMASTER.
  issues.push_back({"KO", "COCA-COLA CO", 256, 6, 'D', DailySeries(960102, 63, 40.0f), true});
  return issues;
}

std::vector<SampleIssue> LargeDatabase(int issues, int records) {
  std::vector<SampleIssue> out;
  for (int i = 1; i <= issues; ++i) {
    std::string ticker = "T" + std::to_string(i);
    // i doubles as the file number, hence the start at 1. Base prices run from 10 to 59 and repeat
    // every 50 issues.
    out.push_back({ticker, "ISSUE " + ticker, i, 7, 'D',
                   DailySeries(900102, records, 10.0f + static_cast<float>(i % 50))});
  }
  return out;
}

}  // namespace qrfx
