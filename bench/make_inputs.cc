// Writes the large inputs of the whole-process benchmarks, the same bytes for
// the same seed on every machine.
//
//   make_inputs qquotes FILE LINES SEED      CompuServe QQUOTES download
//   make_inputs prodigy FILE LINES SEED      Prodigy current quotes
//   make_inputs genie FILE QUOTES SEED       GEnie capture (QUOTES requests)
//   make_inputs metastock DIR ISSUES RECORDS SEED   (issues past 255 in XMASTER)
//   make_inputs telechart DIR SYMBOLS RECORDS SEED
//
// Text inputs hold symbols in runs of 100 to 499 lines, dates from 1990 to
// 1998 and prices below 1000 in eighths or with three decimals, so that a
// float keeps every printed digit and a reference program in double
// precision writes the same lines. Database records are weekdays from
// 2 January 1978 on with prices in eighths and whole volumes below 2^24.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "databases/mbf.h"
#include "databases/metastock_layout.h"

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed step and the result is mixed from it, with unsigned arithmetic
  // that wraps by definition. The sequence depends on the seed alone, so adding, removing or
  // reordering a draw anywhere changes all that is generated after it.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

struct Date {
  int year, month, day;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
// Carries a day past the month's end into the next month and, after December, into the next year:
// 31 December 1995 becomes 1 January 1996.
void NextDay(Date& d) {
  if (++d.day > DaysIn(d.year, d.month)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
}
// 0 Sunday .. 6 Saturday (Sakamoto).
int Weekday(const Date& d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year. For 2 January 1978, y is 1977 and the sum 1977 + 494 - 19 + 4 + 0 + 2 = 2458
  // leaves 1 modulo 7, a Monday.
  int y = d.year - (d.month < 3);
  return (y + y / 4 - y / 100 + y / 400 + t[d.month - 1] + d.day) % 7;
}
// Moves at least one day even from a weekday, then on past the weekend: a Friday becomes the
// Monday three days later.
void NextWeekday(Date& d) {
  do NextDay(d);
  while (Weekday(d) == 0 || Weekday(d) == 6);
}

// A symbol of 1 to 4 letters; now and then in lower case.
std::string MakeSymbol(Random& r) {
  int length = 1 + r.Below(4);
  // Drawn once for the whole symbol, so a symbol is never of mixed case; about one in eight is in
  // lower case.
  bool lower = r.Below(8) == 0;
  std::string s;
  for (int i = 0; i < length; ++i) s.push_back(static_cast<char>((lower ? 'a' : 'A') + r.Below(26)));
  return s;
}

// A price below 1000 in thousandths: mostly eighths, sometimes any three decimals.
struct PriceWalk {
  // Whole thousandths in an integer, so that steps add up without rounding and the printed
  // decimals are exact.
  long milli = 0;
  // Starts at a whole price from 5 to 154.
  void Start(Random& r) { milli = (5 + r.Below(150)) * 1000L; }
  long Step(Random& r) {
    if (r.Below(10) == 0) {
      // Dividing and multiplying by 125 drops back to the eighth at or below the price, and the
      // draw adds 0 to 124 thousandths: from 12.110 the base is 12.000 and the result at most
      // 12.124.
      milli = milli / 125 * 125 + r.Below(125);  // a fund price such as 12.110
    } else {
      // Returns to the eighths grid first, then moves by up to four eighths, half a point, either
      // way.
      milli = milli / 125 * 125 + (r.Below(9) - 4) * 125;
    }
    // The floor restarts the price between 1.000 and 1.875. The ceiling leaves room for the few
    // eighths that callers add for a high or an open, so that these stay below 1000 too.
    if (milli < 1000) milli = 1000 + 125 * r.Below(8);
    if (milli > 998000) milli = 990000;
    return milli;
  }
};

// Thousandths with three decimals; a leading "." for values below 1 when asked.
void PutMilli(FILE* f, long milli) { std::fprintf(f, "%ld.%03ld", milli / 1000, milli % 1000); }

// Ends the program when the file cannot be opened, so callers use the result without a check.
FILE* OpenOut(const std::string& path, const char* mode) {
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  // A buffer of 1 MiB for the many small writes; it has to be set before the first output to the
  // stream.
  std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
  return f;
}

// Runs of one symbol: a new symbol, start date and price every 100 to 499 lines.
struct Runs {
  // Draws from the caller's generator by reference, so run lengths, symbols and prices share one
  // sequence, and the generator must outlive this object.
  explicit Runs(Random& random) : r(random) {}
  Random& r;
  std::string symbol;
  Date date{};
  PriceWalk price;
  // Zero makes the first call of Advance start a run; until then symbol, date and price hold
  // nothing usable.
  int left = 0;
  void Advance() {
    if (left-- > 0) {
      NextWeekday(date);
      return;
    }
    // The line now begun is itself part of the run, hence the 1 taken off: a draw of 0 leaves 99
    // further lines and gives a run of 100, a draw of 399 gives 499.
    left = 100 + r.Below(400) - 1;
    symbol = MakeSymbol(r);
    // Braces evaluate the draws from left to right, which keeps the date the same for a seed under
    // any compiler. Days stop at 28 so that each month has them. The first day of a run may fall
    // on a weekend; only the later ones are stepped by weekdays.
    date = {1990 + r.Below(7), 1 + r.Below(12), 1 + r.Below(28)};
    price.Start(r);
  }
};

void MakeQQuotes(const std::string& path, long lines, Random& r) {
  FILE* f = OpenOut(path, "wb");
  Runs runs(r);
  for (long i = 0; i < lines; ++i) {
    runs.Advance();
    long close = runs.price.Step(r);
    // High and low lie up to three eighths from the close, so a fund price such as 12.110 gives a
    // high of 12.110 to 12.485.
    long high = close + 125 * r.Below(4);
    long low = close - 125 * r.Below(4);
    if (low < 125) low = close;
    // About one line in twenty has a volume of 0.
    std::fprintf(f, "\"%s\",%d,", runs.symbol.c_str(), r.Below(20) == 0 ? 0 : r.Below(100000));
    PutMilli(f, high);
    std::fputc(',', f);
    PutMilli(f, low);
    std::fputc(',', f);
    PutMilli(f, close);
    // The change is a draw of its own, not the difference from the line before. It is written
    // without a leading zero, -3 eighths as "-.375", and no change as a bare 0.
    int change = r.Below(9) - 4;
    if (change == 0)
      std::fputs(",0", f);
    else
      std::fprintf(f, ",%s.%03d", change < 0 ? "-" : "", 125 * (change < 0 ? -change : change));
    std::fprintf(f, ",%04d%02d%02d\r\n", runs.date.year, runs.date.month, runs.date.day);
  }
  std::fclose(f);
}

void MakeProdigy(const std::string& path, long lines, Random& r) {
  FILE* f = OpenOut(path, "wb");
  std::fputs("\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"\r\n", f);
  Runs runs(r);
  static const char* notes[] = {"   ", "*  ", " H ", "  L"};
  // Starts at 1 because the heading is counted as a line: 100 lines are the heading and 99 quotes.
  for (long i = 1; i < lines; ++i) {
    runs.Advance();
    long close = runs.price.Step(r);
    long open = close + 125 * (r.Below(5) - 2);
    if (open < 125) open = close;
    long high = close + 125 * r.Below(4);
    long low = close - 125 * r.Below(4);
    if (low < 125) low = close;
    int change = r.Below(9) - 4;
    // The year is cut to two digits, 1996 to 96, unlike the yyyymmdd date of the QQUOTES lines.
    std::fprintf(f, "\"%s\",\"%02d/%02d/%02d\",", runs.symbol.c_str(), runs.date.month, runs.date.day,
                 runs.date.year % 100);
    PutMilli(f, close);
    // The sign is printed apart from the number, since the whole part is 0 and could not carry it:
    // -3 eighths becomes -0.375.
    std::fprintf(f, ",%s%d.%03d,", change < 0 ? "-" : "", 0, 125 * (change < 0 ? -change : change));
    PutMilli(f, open);
    std::fputc(',', f);
    PutMilli(f, high);
    std::fputc(',', f);
    PutMilli(f, low);
    std::fprintf(f, ",%d,\"%s\"\r\n", r.Below(5000000), notes[r.Below(4)]);
  }
  std::fclose(f);
}

// Each request: the prompt, the heading and two quote lines (the latest day
// and the day before), the second without ticker.
void MakeGenie(const std::string& path, long quotes, Random& r) {
  FILE* f = OpenOut(path, "wb");
  Runs runs(r);
  for (long i = 0; i < quotes; ++i) {
    runs.Advance();
    std::fputs("Enter Ticker Symbol(s) or <CR> to end?\r\n", f);
    std::fputs("Tick  Description               TP C Date    High     Low      Close  Vol 100s\r\n", f);
    // Within a run the date moves on one weekday per request, so the latest day of one request is
    // the day before of the next. The step is made on a copy, to leave the run's own date alone.
    Date day_before = runs.date;
    Date latest = day_before;
    NextWeekday(latest);
    for (int k = 0; k < 2; ++k) {
      const Date& day = k == 0 ? latest : day_before;
      long close = runs.price.Step(r);
      long high = close + 125 * r.Below(4);
      long low = close - 125 * r.Below(4);
      if (low < 125) low = close;
      // Prices become text first, so that the line below can set them right-aligned in columns
      // nine wide; PutMilli writes without padding.
      char price[3][24];
      long values[3] = {high, low, close};
      for (int j = 0; j < 3; ++j)
        std::snprintf(price[j], sizeof price[j], "%ld.%03ld", values[j] / 1000, values[j] % 1000);
      // The widths are the layout: ticker 6, description 26, then the two blank fields and their
      // spaces, so that the date starts in column 38. Empty strings are padded as well, which
      // keeps the second line in the same columns without its ticker.
      std::fprintf(f, "%-6s%-26s%-2s %-1s %02d/%02d%9s%9s%9s%7d\r\n", k == 0 ? runs.symbol.c_str() : "",
                   k == 0 ? "GENERATED ISSUE CO" : "", "", "", day.month, day.day, price[0], price[1],
                   price[2], r.Below(100000));
    }
  }
  std::fclose(f);
}

// Four bytes per value; the record lengths and headers of both databases rely on this size.
void PutMbf(FILE* f, float value) {
  std::uint8_t bytes[4];
  qrfx::EncodeMbf(value, bytes);
  std::fwrite(bytes, 1, 4, f);
}

// Packs the date as yymmdd without the century: 2 January 1978 is 780102. The largest, 991231, is
// below 2^24, so a float holds it exactly.
float DateNumber(const Date& d) { return static_cast<float>((d.year % 100) * 10000 + d.month * 100 + d.day); }

// A symbol of 4 letters, distinct for i below 26^4.
std::string NumberedSymbol(int i) {
  // Writes i in base 26 with A as zero, the last letter counting fastest: 37 is 1 * 26 + 11 and
  // gives AABL. Beyond 26^4 the higher digits are lost and symbols repeat.
  std::string s(4, 'A');
  for (int k = 3; k >= 0; --k) {
    s[static_cast<std::size_t>(k)] = static_cast<char>('A' + i % 26);
    i /= 26;
  }
  return s;
}

// Writes one day's values: open, high, low, close (eighths) and volume.
struct Bar {
  float open, high, low, close, volume;
};
Bar NextBar(Random& r, PriceWalk& walk) {
  // Step may return any three decimals, so the close is cut to the eighth below, 12.110 to 12.000.
  // Eighths are exact in binary, which lets a single hold them without rounding.
  long close = walk.Step(r) / 125 * 125;
  long open = close + 125 * (r.Below(5) - 2);
  if (open < 125) open = close;
  // Measured from the higher of open and close, and the low from the lower, so the bar encloses
  // both.
  long high = (open > close ? open : close) + 125 * r.Below(3);
  long low = (open < close ? open : close) - 125 * r.Below(3);
  if (low < 125) low = 125;
  return {static_cast<float>(open) / 1000.0f, static_cast<float>(high) / 1000.0f,
          static_cast<float>(low) / 1000.0f, static_cast<float>(close) / 1000.0f,
          static_cast<float>(100 + r.Below(5000000))};
}

// Writes one record per weekday from first on, its values as MBF singles in
// the order that values(date number, bar) gives them.
template <typename Values>
void PutDailyBars(FILE* f, Random& r, Date first, int records, Values values) {
  // Each file starts a walk of its own, but from the shared generator, so its prices depend on the
  // files written before it.
  PriceWalk walk;
  walk.Start(r);
  Date day = first;
  for (int k = 0; k < records; ++k) {
    // The first record takes the first date itself, unstepped, so callers must pass a weekday;
    // both starting dates used here are Mondays.
    if (k > 0) NextWeekday(day);
    for (float v : values(DateNumber(day), NextBar(r, walk))) PutMbf(f, v);
  }
}

namespace ms = qrfx::metastock;

// Stores the low byte first whatever the byte order of the machine: 300 becomes 2C 01 in
// hexadecimal.
void PutLittle16(unsigned char* p, unsigned value) {
  p[0] = static_cast<unsigned char>(value & 0xFF);
  p[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void PutLittle32(unsigned char* p, unsigned long value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// Keeps the century, unlike DateNumber: 2 January 1978 is 19780102. Only the XMASTER dates use
// this form.
unsigned long FullDate(const Date& d) {
  return static_cast<unsigned long>(d.year) * 10000ul + static_cast<unsigned long>(d.month) * 100ul +
         static_cast<unsigned long>(d.day);
}

// Issues 1 to 255 in MASTER and EMASTER (F<n>.DAT), the rest in XMASTER
// (F<n>.MWD from 256 on); every issue of 7 values per record.
void MakeMetaStock(const std::string& dir, int issues, int records, Random& r) {
  // The directory has to exist before the first OpenOut, since fopen creates files but no
  // directories.
  std::filesystem::create_directories(dir);
  // Both limits serve 16-bit fields: issue numbers go into one, and so does the record count plus
  // 1, which is at most 65535.
  if (issues > 65000) issues = 65000;
  if (records > 65534) records = 65534;
  // The file number is a single byte in MASTER and EMASTER, which ends them at 255. With 300
  // issues, 255 go there and 45 into XMASTER, whose header then holds a count of 45 and a last
  // file of 300.
  const int in_master = issues < 255 ? issues : 255;
  const int in_xmaster = issues - in_master;
  FILE* master = OpenOut(dir + "/MASTER", "wb");
  FILE* emaster = OpenOut(dir + "/EMASTER", "wb");
  unsigned char header[ms::kMasterRecordSize] = {};
  PutLittle16(header + ms::kMasterCount, static_cast<unsigned>(in_master));
  PutLittle16(header + ms::kMasterLastFile, static_cast<unsigned>(in_master));
  std::fwrite(header, 1, sizeof header, master);
  unsigned char eheader[ms::kEMasterRecordSize] = {};
  PutLittle16(eheader + ms::kEMasterCount, static_cast<unsigned>(in_master));
  PutLittle16(eheader + ms::kEMasterLastFile, static_cast<unsigned>(in_master));
  std::fwrite(eheader, 1, sizeof eheader, emaster);
  FILE* xmaster = nullptr;
  if (in_xmaster > 0) {
    xmaster = OpenOut(dir + "/XMASTER", "wb");
    unsigned char xheader[ms::kXMasterRecordSize] = {};
    std::memcpy(xheader, ms::kXMasterSignature, sizeof ms::kXMasterSignature);
    PutLittle16(xheader + ms::kXMasterCount, static_cast<unsigned>(in_xmaster));
    PutLittle16(xheader + ms::kXMasterLastFile, static_cast<unsigned>(issues));
    std::fwrite(xheader, 1, sizeof xheader, xmaster);
  }
  const Date first{1978, 1, 2};
  // The index records need the last date before any prices are written, so it is worked out here
  // by the steps PutDailyBars will make, one fewer than the records: 3 records end on 4 January
  // 1978. Change the two together.
  Date last = first;
  for (int k = 1; k < records; ++k) NextWeekday(last);
  for (int n = 1; n <= issues; ++n) {
    // The factor 37 spreads the tickers through the alphabet. As it shares no divisor with 26,
    // they stay distinct up to the limit of 65000 issues, even where the number passes 26^4.
    const std::string ticker = NumberedSymbol(n * 37);
    const std::string name = "ISSUE " + ticker;
    const bool extended = n > in_master;
    if (!extended) {
      unsigned char rec[ms::kMasterRecordSize];
      // Blanks first, because name and ticker are copied without terminator and the rest of their
      // fields must read as padding; the bytes that must be zero are cleared one by one. EMASTER
      // and XMASTER records start from zeros instead.
      std::memset(rec, ' ', sizeof rec);
      rec[ms::kMasterFileNumber] = static_cast<unsigned char>(n);
      rec[1] = rec[2] = 0;
      // Seven fields of four bytes each; this and the field count on the next line must agree with
      // the array written to the price file.
      rec[ms::kMasterRecordLength] = 28;
      rec[ms::kMasterFieldCount] = 7;
      rec[5] = rec[6] = 0;
      std::memcpy(rec + ms::kMasterName, name.data(), name.size());
      rec[23] = rec[24] = 0;
      qrfx::EncodeMbf(DateNumber(first), rec + ms::kMasterFirstDate);
      qrfx::EncodeMbf(DateNumber(last), rec + ms::kMasterLastDate);
      rec[ms::kMasterPeriod] = 'D';
      rec[34] = rec[35] = 0;
      std::memcpy(rec + ms::kMasterTicker, ticker.data(), ticker.size());
      rec[ms::kMasterAutoSelect] = ' ';
      rec[52] = 0;
      std::fwrite(rec, 1, sizeof rec, master);

      unsigned char erec[ms::kEMasterRecordSize] = {};
      erec[ms::kEMasterId] = erec[ms::kEMasterId + 1] = '6';
      erec[ms::kEMasterFileNumber] = static_cast<unsigned char>(n);
      erec[ms::kEMasterFieldCount] = 7;
      erec[ms::kEMasterFieldBits] = ms::FieldBitsOf(7, 'D');
      std::copy(ticker.begin(), ticker.end(), erec + ms::kEMasterTicker);
      std::copy(name.begin(), name.end(), erec + ms::kEMasterName);
      erec[ms::kEMasterPeriod] = 'D';
      // EMASTER takes the same date numbers as MASTER, but as the machine's own floats copied byte
      // for byte, not as MBF.
      const float dates[2] = {DateNumber(first), DateNumber(last)};
      std::memcpy(erec + ms::kEMasterFirstDate, &dates[0], 4);
      std::memcpy(erec + ms::kEMasterLastDate, &dates[1], 4);
      std::copy(name.begin(), name.end(), erec + ms::kEMasterLongName);
      std::fwrite(erec, 1, sizeof erec, emaster);
    } else {
      unsigned char xrec[ms::kXMasterRecordSize] = {};
      xrec[ms::kXMasterMark] = 1;
      std::copy(ticker.begin(), ticker.end(), xrec + ms::kXMasterTicker);
      std::copy(name.begin(), name.end(), xrec + ms::kXMasterName);
      xrec[ms::kXMasterPeriod] = 'D';
      PutLittle16(xrec + ms::kXMasterFileNumber, static_cast<unsigned>(n));
      xrec[ms::kXMasterFieldBits] = ms::FieldBitsOf(7, 'D');
      PutLittle32(xrec + ms::kXMasterFirstDate, FullDate(first));
      PutLittle32(xrec + ms::kXMasterLastDate, FullDate(last));
      std::fwrite(xrec, 1, sizeof xrec, xmaster);
    }

    FILE* dat = OpenOut(dir + "/F" + std::to_string(n) + (extended ? ".MWD" : ".DAT"), "wb");
    // The header takes the room of one full record of seven values, so record k of the file starts
    // at k times the record length.
    unsigned char dat_header[7 * ms::kValueSize] = {};
    // The header counts as a record, hence the 1 added: 10 days of prices give 11.
    PutLittle16(dat_header + ms::kPriceLastRecord, static_cast<unsigned>(records + 1));
    std::fwrite(dat_header, 1, sizeof dat_header, dat);
    // The order of this array is the order of the fields in the file; the seventh value is always
    // zero.
    PutDailyBars(dat, r, first, records, [](float date, const Bar& b) {
      return std::array<float, 7>{date, b.open, b.high, b.low, b.close, b.volume, 0.0f};
    });
    std::fclose(dat);
  }
  std::fclose(master);
  std::fclose(emaster);
  if (xmaster) std::fclose(xmaster);
}

// BASENAME begins with the number of symbols and then lists them in the order in which their files
// are written.
void MakeTeleChart(const std::string& dir, int symbols, int records, Random& r) {
  std::filesystem::create_directories(dir);
  FILE* basename = OpenOut(dir + "/BASENAME", "wb");
  std::fprintf(basename, "%d\r\n", symbols);
  for (int i = 0; i < symbols; ++i) {
    std::string symbol = NumberedSymbol(i * 131 + 7);
    std::fprintf(basename, "%s\r\n", symbol.c_str());
    // Files are sorted into folders by first letter. The first 135 symbols all begin with A; the
    // next one, number 17692 in base 26, begins with B.
    std::string sub = dir + "/" + symbol.substr(0, 1);
    std::filesystem::create_directories(sub);
    FILE* ndx = OpenOut(sub + "/" + (symbol + ".NDX"), "wb");
    // As long as one record of six values of four bytes, so the prices start on a record boundary.
    unsigned char header[24] = {};
    std::fwrite(header, 1, sizeof header, ndx);
    // The order differs from the MetaStock files: the open comes last, after the volume.
    PutDailyBars(ndx, r, Date{1988, 1, 4}, records, [](float date, const Bar& b) {
      return std::array<float, 6>{date, b.high, b.low, b.close, b.volume, b.open};
    });
    std::fclose(ndx);
  }
  std::fclose(basename);
}

int Usage() {
  std::fputs(
      "usage: make_inputs qquotes|prodigy|genie FILE COUNT SEED\n"
      "       make_inputs metastock|telechart DIR COUNT RECORDS SEED\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Five arguments, the program's name included, are enough for the text kinds; the databases need
  // a sixth, as the record count stands before the seed.
  if (argc < 5) return Usage();
  std::string kind = argv[1];
  std::string path = argv[2];
  // Text that is no number reads as 0 here and is not reported, so a mistyped count yields an
  // input without quotes or issues.
  long count = std::atol(argv[3]);
  if (kind == "metastock" || kind == "telechart") {
    if (argc < 6) return Usage();
    int records = std::atoi(argv[4]);
    Random r(std::strtoull(argv[5], nullptr, 10));
    if (kind == "metastock")
      MakeMetaStock(path, static_cast<int>(count), records, r);
    else
      MakeTeleChart(path, static_cast<int>(count), records, r);
    return 0;
  }
  Random r(std::strtoull(argv[4], nullptr, 10));
  if (kind == "qquotes")
    MakeQQuotes(path, count, r);
  else if (kind == "prodigy")
    MakeProdigy(path, count, r);
  else if (kind == "genie")
    MakeGenie(path, count, r);
  else
    return Usage();
  return 0;
}
