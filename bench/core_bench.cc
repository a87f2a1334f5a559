// Google Benchmark programs for the per-line and per-price paths of the
// conversion core: reading lines, splitting them, parsing prices and dates,
// formatting and writing the output line, and decoding MBF singles.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/stream_console.h"
#include "core/conversion.h"
#include "core/price_output.h"
#include "core/text_file_sink.h"
#include "core/value_parsers.h"
#include "databases/mbf.h"
#include "services/compuserve.h"
#include "services/genie.h"
#include "services/prodigy.h"

namespace qrfx {
namespace {

// A conversion whose console drops its text: the benchmarks measure the core alone.
struct BenchConversion {
  // The conversion is built from the console and the clock, so both must be declared before it:
  // members are initialised in order of declaration.
  SilentConsole console;
  FixedClock clock{CivilDate{1996, 3, 15}};
  Conversion conv{console, clock};
  BenchConversion() { conv.params.BegDate = "12/31/99"; }
};

// The samples mix decimals with fractions such as 97 3/8, and upper with lower case, so a run does
// not time one form of price alone. LineFile takes them by i % 4, so that number has to follow the
// count of lines here.
const char* const kProdigyLines[] = {
    "\"CCBF\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,58200,\"*  \"",
    "\"CPL\",\"03/09/93\",32.375,-0.25,32.625,32.625,32.25,211400,\"   \"",
    "\"IJG\",\"02/02/96\",188.250,0.125,188.125,188.250,188.125,1687988,\"*  \"",
    "\"ibm\",\"11/21/95\",97 3/8,-1/4,97 5/8,98,97 1/8,3422100,\" H \"",
};

// The second line has no ticker, as for an earlier day of the same security; its leading blanks
// hold the fixed columns in place and must not be trimmed.
const char* const kGenieLines[] = {
    "CPL   CAROLINA PWR & LT CO           03/26   32.625   32.375   32.500    767",
    "                                     03/25   32.750   32.375   32.625   5155",
};

// A file of Prodigy quote lines with CR LF line ends, removed at the end.
class LineFile {
 public:
  // Repeats the four Prodigy samples in turn until the asked number of lines is reached, gathers
  // them in memory and hands them over in a single write.
  explicit LineFile(int lines) {
    // mkstemp puts the chosen name over the six X, so this has to be a writable array and path_
    // can only be taken after the call.
    char name[] = "/tmp/qrfx_bench_XXXXXX";
    int fd = ::mkstemp(name);
    path_ = name;
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
      bytes += kProdigyLines[i % 4];
      bytes += "\r\n";
    }
    if (fd >= 0) {
      ssize_t written = ::write(fd, bytes.data(), bytes.size());
      (void)written;
      ::close(fd);
    }
  }
  ~LineFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void BM_ReadInputLine(benchmark::State& state) {
  // Declared before the conversion and so destroyed after it: the file is removed only once the
  // conversion that opened it is gone.
  LineFile file(100000);
  BenchConversion b;
  if (!OpenDownloadFile(b.conv.download, b.conv.paths, file.path())) {
    state.SkipWithError("cannot open the line file");
    return;
  }
  FileLines source(b.conv.download.file);
  InputLine line;
  std::int64_t lines = 0;
  for (auto _ : state) {
    // At the end of the file the iteration rewinds and reads the first line, so the benchmark can
    // run for more iterations than the file has lines. The extra read and the rewind fall once in
    // 100,000 lines and hardly weigh on the mean.
    if (ReadInputLine(source, line) == LineRead::kEnd) {
      b.conv.download.file.Rewind();
      static_cast<void>(ReadInputLine(source, line));
    }
    benchmark::DoNotOptimize(line.data);
    ++lines;
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ReadInputLine);

// Configures the table and splits the lines in turn, as a reader does.
template <std::size_t N>
void RunSplit(benchmark::State& state, void (*configure)(FieldTable&), const char* const (&lines)[N]) {
  BenchConversion b;
  std::size_t i = 0;
  for (auto _ : state) {
    // Configuring the table is timed along with the split, since it is done afresh for each line.
    configure(b.conv.fields);
    SplitFields(b.conv.fields, b.conv.params.BegDate.view(), b.conv.clock, lines[i++ % N]);
    // Using one parsed value keeps the compiler from dropping work whose result nobody reads.
    benchmark::DoNotOptimize(b.conv.fields.Value[4].price);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SplitFieldsComma(benchmark::State& state) {
  RunSplit(state, ConfigureProdigyCurrentQuotes, kProdigyLines);
}
BENCHMARK(BM_SplitFieldsComma);

// The CompuServe QQUOTES layout: seven comma fields, a yyyymmdd date last.
const char* const kQQuotesLines[] = {"\"CPL\",2284,32.500,32.250,32.250,.125,19930319",
                                     "\"FIIIX\",0,12.110,12.110,12.110,0,19930315"};
void BM_SplitFieldsCommaQQuotes(benchmark::State& state) { RunSplit(state, ConfigureQQuotes, kQQuotesLines); }
BENCHMARK(BM_SplitFieldsCommaQQuotes);

// The two samples alternate, so half the iterations split a line without ticker.
void BM_SplitFieldsFixed(benchmark::State& state) { RunSplit(state, ConfigureGenieQuoteLine, kGenieLines); }
BENCHMARK(BM_SplitFieldsFixed);

// Cycles through the texts, so the time is a mean over the forms in one capture; forms of
// different cost belong in captures of their own.
void BM_ParsePrice(benchmark::State& state, std::vector<std::string> texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    float price = ParsePrice(texts[i++ % texts.size()]);
    benchmark::DoNotOptimize(price);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ParsePrice, decimal, std::vector<std::string>{"38.750", "32.375", "188.125", ".125"});
BENCHMARK_CAPTURE(BM_ParsePrice, fraction, std::vector<std::string>{"29 7/8", "+1/4", "-3 1/4", "97 3/8"});
BENCHMARK_CAPTURE(BM_ParsePrice, long_decimal,
                  std::vector<std::string>{"3.1415926535897932", "12345.678901234567", "1e3"});

void BM_NormalizeDate(benchmark::State& state, std::vector<std::string> texts) {
  FixedClock clock(CivilDate{1996, 3, 15});
  std::size_t i = 0;
  for (auto _ : state) {
    // A fresh copy for each iteration, because NormalizeDate works on the text in place and would
    // otherwise be given its own result the next time. The copy is part of the measured time.
    DateText date(texts[i++ % texts.size()]);
    NormalizeDate(date, "03/15/96", clock);
    benchmark::DoNotOptimize(date);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_NormalizeDate, mm_dd_yy, std::vector<std::string>{"03/09/93", "12/29/95", "04/01/96"});
BENCHMARK_CAPTURE(BM_NormalizeDate, yyyymmdd, std::vector<std::string>{"19930319", "19960105", "960105"});
BENCHMARK_CAPTURE(BM_NormalizeDate, partial, std::vector<std::string>{"3/26", "12/29", "3:53", ""});

// Varies symbol, close and volume with i and keeps the rest fixed: i = 1 gives ccbf, a close of
// 50.625 and a volume of 58201. The close repeats after eight values of i.
void FillRecord(PriceRecord& r, int i) {
  r.Symbol = i % 2 ? "ccbf" : "CPL";
  r.Date = "03/26/96";
  r.Close = 50.5 + 0.125 * (i % 8);
  r.High = 51.25;
  r.Low = static_cast<double>(49.75f);
  r.Open = 50.0;
  r.Volume = 58200 + i;
}

void BM_FormatOutputLine(benchmark::State& state) {
  BenchConversion b;
  b.conv.params.OutputFmt = {kSymbolColumn, kDateColumn,   kOpenColumn, kHighColumn,  kLowColumn,
                             kCloseColumn,  kVolumeColumn, kTypeColumn, kChangeColumn};
  char line[kMaxOutputLine];
  int i = 0;
  for (auto _ : state) {
    // The record is filled inside the timed loop, so its cost is included in the figure.
    FillRecord(b.conv.price, i++);
    std::size_t n = FormatOutputLine(b.conv.params, b.conv.output, b.conv.price, line);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatOutputLine);

void BM_EmitPriceRecord(benchmark::State& state) {
  BenchConversion b;
  b.conv.params.OutputData = "NUL";
  // The sink is opened once before the loop and kept once after it, so the loop times the records
  // alone.
  b.conv.output.sink = std::make_unique<TextFileSink>(false);
  if (b.conv.output.sink->Open(b.conv, "/dev/null") != 0) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    // The division gives 300 equal records in a row: calls 0 to 299 write CPL, 300 to 599 write
    // ccbf, and so on.
    FillRecord(b.conv.price, i++ / 300);  // symbols in runs, as downloads hold them
    benchmark::DoNotOptimize(EmitPriceRecord(b.conv, b.conv.price).ok());
  }
  static_cast<void>(b.conv.output.sink->Keep(b.conv));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmitPriceRecord);

// The values are encoded before the loop, so only decoding is timed. They include zero, a negative
// number and a fraction below one.
void BM_DecodeMbf(benchmark::State& state) {
  std::vector<std::uint8_t> bytes;
  for (float v : {960315.0f, 38.75f, 1.0f, 0.5f, -3.25f, 123449.0f, 0.0f, 5000000.0f}) {
    std::uint8_t b[4];
    EncodeMbf(v, b);
    bytes.insert(bytes.end(), b, b + 4);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // Each value takes four bytes: i = 9 picks value 1, at offset 4, which is 38.75. The 8 must
    // match the number of values encoded above.
    float v = DecodeMbf(&bytes[(i++ % 8) * 4]);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeMbf);

}  // namespace
}  // namespace qrfx
