// Google Benchmark programs for the output forms: price lines in a target
// style, and whole runs into a SQLite database (open, one transaction of
// prices, commit), whose rows per second are the figure to watch.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/stream_console.h"
#include "core/conversion.h"
#include "core/parameter_file.h"
#include "core/price_output.h"
#include "core/sqlite_output.h"
#include "core/text_file_sink.h"

namespace qrfx {
namespace {

// Securities of 300 daily prices each, every one a new key.
class PriceSeries {
 public:
  explicit PriceSeries(int count) {
    for (int s = 0; s <= count / 300; ++s) symbols_.push_back("SYM" + std::to_string(s));
  }
  void Fill(PriceRecord& r, int i) const {
    r.Symbol = symbols_[static_cast<std::size_t>(i / 300)];
    const int day = i % 300;
    char date[9] = {'0', '1', '/', '0', '1', '/', '9', '6', '\0'};
    date[0] = static_cast<char>('0' + (day / 28 + 1) / 10);
    date[1] = static_cast<char>('0' + (day / 28 + 1) % 10);
    date[3] = static_cast<char>('0' + (day % 28 + 1) / 10);
    date[4] = static_cast<char>('0' + (day % 28 + 1) % 10);
    r.Date = date;
    r.Year = 1996;
    r.Open = 50.0 + 0.125 * (i % 16);
    r.High = r.Open + 1.0;
    r.Low = r.Open - 1.0;
    r.Close = r.Open + 0.25;
    r.Volume = 58200 + i;
  }

 private:
  std::vector<std::string> symbols_;
};

// One run into the database at name: open, the prices in one transaction,
// commit; false (and the benchmark skipped) when the database fails.
bool WriteDatabase(benchmark::State& state, const char* name, const PriceSeries& series, int rows,
                   PriceRecord& r) {
  SqliteOutput db;
  if (!db.Open(name)) {
    state.SkipWithError("cannot open the database");
    return false;
  }
  for (int i = 0; i < rows; ++i) {
    series.Fill(r, i);
    if (!db.Insert(r)) {
      state.SkipWithError("cannot insert");
      return false;
    }
  }
  if (!db.Commit()) {
    state.SkipWithError("cannot commit");
    return false;
  }
  return true;
}

void BM_SqliteRun(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  PriceSeries series(rows);
  char name[] = "/tmp/qrfx_bench_db_XXXXXX";
  int fd = ::mkstemp(name);
  if (fd >= 0) ::close(fd);
  std::remove(name);
  PriceRecord r;
  for (auto _ : state) {
    // Each run writes the same prices again: the replacing path after the first.
    if (!WriteDatabase(state, name, series, rows, r)) break;
  }
  std::remove(name);
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SqliteRun)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fresh database: every row a new one.
void BM_SqliteFreshRun(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  PriceSeries series(rows);
  PriceRecord r;
  for (auto _ : state) {
    char name[] = "/tmp/qrfx_bench_db_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    std::remove(name);
    const bool written = WriteDatabase(state, name, series, rows, r);
    std::remove(name);
    if (!written) break;
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SqliteFreshRun)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Price lines of a style to /dev/null, beside BM_EmitPriceRecord's default line.
void BM_EmitStyledLine(benchmark::State& state, const char* style) {
  SilentConsole console;
  FixedClock clock{CivilDate{1996, 3, 15}};
  Conversion conv{console, clock};
  static_cast<void>(ApplyParameter(conv, "OutputStyle", style));  // a known key
  conv.params.OutputData = "NUL";
  conv.output.sink = std::make_unique<TextFileSink>(false);
  static_cast<void>(conv.output.sink->Open(conv, "/dev/null"));
  PriceSeries series(300 * 100);
  int i = 0;
  for (auto _ : state) {
    series.Fill(conv.price, i++ % (300 * 100));
    benchmark::DoNotOptimize(EmitPriceRecord(conv, conv.price).ok());
  }
  static_cast<void>(conv.output.sink->Keep(conv));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_EmitStyledLine, csv, "CSV");
BENCHMARK_CAPTURE(BM_EmitStyledLine, beancount, "BEANCOUNT");
BENCHMARK_CAPTURE(BM_EmitStyledLine, metastock_ascii, "METASTOCK-ASCII");

}  // namespace
}  // namespace qrfx
