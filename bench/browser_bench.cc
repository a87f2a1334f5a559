// Google Benchmark programs of the database browser over the real MetaStock
// directories (QRFX_REALDATA, by default ../shared/realdata beside the
// checkout): the list of equis_a's 2,846 securities as the browser opens it,
// filtering it as a key is typed, and the chart of the intraday set's 64,885
// records read and laid out, or only laid out again as it is scrolled.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/browser_list.h"
#include "console/price_chart.h"
#include "console/stream_console.h"
#include "core/conversion.h"
#include "databases/security_browser.h"
#include "platform/file_status.h"

namespace qrfx {
namespace {

struct BenchConversion {
  SilentConsole console;
  FixedClock clock{CivilDate{2026, 1, 1}};
  Conversion conv{console, clock};
};

std::string RealData() {
  const char* set = std::getenv("QRFX_REALDATA");
  return set != nullptr ? std::string(set) : std::string(QRFX_SOURCE_DIR) + "/../shared/realdata";
}

// equis_a unpacked once into a folder of the build tree.
const std::string& EquisDir() {
  static const std::string dir = [] {
    const std::string to = std::string(QRFX_BENCH_WORK_DIR) + "/browser_bench";
    const std::string cmd = "mkdir -p '" + to + "' && cd '" + to + "' && tar xJf '" + RealData() +
                            "/rudimeier_atem/test/msdir_equis_a.tar.xz'";
    return std::system(cmd.c_str()) == 0 ? to + "/msdir_equis_a" : std::string();
  }();
  return dir;
}

// The intraday set, whose one security holds 64,885 records; nullptr, with
// the benchmark skipped, when it is not there.
std::unique_ptr<BrowsedDatabase> OpenIntraday(benchmark::State& state, Conversion& conv) {
  const std::string dir = RealData() + "/okomarov_metastockread/sampleData/Intraday";
  std::string why;
  std::unique_ptr<BrowsedDatabase> db = IsDirectory(dir) ? BrowsedDatabase::Open(conv, dir, &why) : nullptr;
  if (!db) state.SkipWithError(("no intraday set at " + dir).c_str());
  return db;
}

void BM_ListEquis(benchmark::State& state) {
  if (EquisDir().empty()) {
    state.SkipWithError("equis_a cannot be unpacked from the real data");
    return;
  }
  BenchConversion b;
  for (auto _ : state) {
    std::string why;
    std::unique_ptr<BrowsedDatabase> db = BrowsedDatabase::Open(b.conv, EquisDir(), &why);
    BrowserList list(db->Rows());
    benchmark::DoNotOptimize(list.shown().size());
  }
}
BENCHMARK(BM_ListEquis)->Unit(benchmark::kMillisecond);

void BM_FilterEquis(benchmark::State& state) {
  if (EquisDir().empty()) {
    state.SkipWithError("equis_a cannot be unpacked from the real data");
    return;
  }
  BenchConversion b;
  std::string why;
  std::unique_ptr<BrowsedDatabase> db = BrowsedDatabase::Open(b.conv, EquisDir(), &why);
  BrowserList list(db->Rows());
  const std::string typed = "bank";
  std::size_t n = 0;
  for (auto _ : state) {
    // One key more of the filter, and back to none after the last.
    n = n % typed.size() + 1;
    list.SetFilter(typed.substr(0, n));
    benchmark::DoNotOptimize(list.shown().size());
  }
}
BENCHMARK(BM_FilterEquis)->Unit(benchmark::kMicrosecond);

void BM_ChartLongestSecurity(benchmark::State& state) {
  BenchConversion b;
  std::unique_ptr<BrowsedDatabase> db = OpenIntraday(state, b.conv);
  if (!db) return;
  for (auto _ : state) {
    // As Enter opens it: the prices read, grouped and laid out in a 200 x 50 window.
    bool closes_only = false;
    PriceChart chart(db->Prices(b.conv, 0, closes_only), closes_only);
    ChartGrid grid = chart.LayOut(200, 30, true);
    benchmark::DoNotOptimize(grid.cells.data());
  }
  state.counters["records"] = 64885;
}
BENCHMARK(BM_ChartLongestSecurity)->Unit(benchmark::kMillisecond);

void BM_ChartScroll(benchmark::State& state) {
  BenchConversion b;
  std::unique_ptr<BrowsedDatabase> db = OpenIntraday(state, b.conv);
  if (!db) return;
  bool closes_only = false;
  PriceChart chart(db->Prices(b.conv, 0, closes_only), closes_only);
  chart.ZoomIn();  // fixed days: no regrouping between frames
  for (auto _ : state) {
    chart.Move(-1);
    ChartGrid grid = chart.LayOut(200, 30, true);
    benchmark::DoNotOptimize(grid.cells.data());
  }
}
BENCHMARK(BM_ChartScroll)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qrfx
