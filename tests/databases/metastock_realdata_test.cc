// Real MetaStock directories (QRFX_REALDATA, by default ../shared/realdata beside the checkout):
// each converts without a crash, and the price records that an independent
// decoder listed in the folder's VERIFY.txt come out with those values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "shell/start_shell.h"
#include "test_support.h"

namespace qrfx {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFile;
using test::RealDataDir;
using test::TempDir;
using test::TestConversion;

// One listed record: date as stored, time (hhmmss, -1 for none), then open,
// high, low, close, volume.
struct ListedRecord {
  long date = 0;
  long time = -1;
  double values[5] = {};
};

struct ListedIssue {
  std::string ticker;
  std::vector<ListedRecord> records;
};

// The ticker as VERIFY.txt quotes it: up to the first "\x00", trailing blanks removed.
std::string ListedTicker(const std::string& quoted) {
  std::string t = quoted;
  if (std::size_t nul = t.find("\\x00"); nul != std::string::npos) t.resize(nul);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The sample issues of one section ("################ label  (...") of a VERIFY.txt.
std::vector<ListedIssue> ReadListedIssues(const std::string& verify, const std::string& label) {
  std::istringstream in(ReadFile(verify));
  std::vector<ListedIssue> issues;
  bool in_section = false;
  std::vector<std::string> columns;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("################ ", 0) == 0) {
      in_section = line.rfind("################ " + label + "  (", 0) == 0;
      continue;
    }
    if (!in_section) continue;
    if (line.rfind("=== sample issue", 0) == 0) {
      std::size_t open = line.find("ticker '");
      std::size_t close = line.find("' nf ", open);
      issues.push_back({ListedTicker(line.substr(open + 8, close - open - 8)), {}});
      columns.clear();
      continue;
    }
    if (issues.empty()) continue;
    if (line.rfind("MASTER raw record: ", 0) == 0 && issues.back().ticker.empty()) {
      // A blank ticker: the symbol is the first word of the name (bytes 7 to 22).
      std::string hex = line.substr(19);
      std::string name;
      for (std::size_t i = 7; i < 23 && 2 * i + 1 < hex.size(); ++i)
        name += static_cast<char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
      issues.back().ticker = name.substr(0, name.find(' '));
      continue;
    }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    if (w[0] == "date") {
      columns = w;
      continue;
    }
    if (columns.empty() || w.size() != columns.size() ||
        w[0].find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::map<std::string, double> by_name;
    for (std::size_t i = 0; i < w.size(); ++i) by_name[columns[i]] = std::stod(w[i]);
    ListedRecord r;
    r.date = std::stol(w[0]);
    if (by_name.count("time")) r.time = static_cast<long>(by_name["time"]);
    const char* names[] = {"open", "high", "low", "close", "vol"};
    for (int i = 0; i < 5; ++i) r.values[i] = by_name.count(names[i]) ? by_name[names[i]] : 0.0;
    issues.back().records.push_back(r);
  }
  return issues;
}

// True when a value written with 4 decimals is the listed value, which the
// listing gives to 6 significant digits.
bool SameValue(double written, double listed) {
  double listed_step = listed == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(std::fabs(listed))) - 5);
  return std::fabs(written - listed) <= listed_step / 2 + 0.00005 + std::fabs(listed) * 1e-7;
}

std::string DateText(long stored) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld/%02ld/%02ld", stored / 100 % 100, stored % 100, stored / 10000 % 100);
  return buf;
}

std::string TimeText(long hhmmss) {
  if (hhmmss < 0) return "";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
  return buf;
}

// True when a written volume is the listed one as stored: the listing gives
// whole numbers below a million exactly, larger ones to 6 significant digits.
bool SameVolume(double written, double listed) {
  if (std::fabs(listed) < 1e6) return written == std::floor(listed + 0.5);
  return std::fabs(written - listed) <= std::fabs(listed) * 5e-6;
}

// The archives unpacked once for all tests.
class RealData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = RealDataDir();
    if (!fs::exists(root_)) return;
    unpacked_ = std::make_unique<TempDir>();
    std::string to = unpacked_->path();
    for (const auto& e : fs::directory_iterator(root_ + "/rudimeier_atem/test")) {
      if (e.path().extension() == ".xz") {
        std::string cmd = "cd '" + to + "' && tar xJf '" + e.path().string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      }
    }
    std::string zip = root_ + "/m-szalik_metastock-viewer/MetaStock.ASX-MiningA-D (invalid archive).zip";
    std::string cmd = "unzip -q -o -d '" + to + "/asx' '" + zip + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << " (is unzip installed?)";
  }
  static void TearDownTestSuite() { unpacked_.reset(); }

  void SetUp() override {
    if (!fs::exists(root_)) QRFX_SKIP_OR_FAIL("no real data at " + root_);
  }

  static std::string root_;
  static std::unique_ptr<TempDir> unpacked_;
};

std::string RealData::root_;
std::unique_ptr<TempDir> RealData::unpacked_;

struct RealCase {
  const char* what;
  const char* dir;      // below the real data, or "@/" below the unpacked archives
  const char* without;  // a file left out of a copy of the directory, or nullptr
  const char* verify;   // VERIFY.txt below the real data
  const char* label;    // its section
  const char* tickers;  // ticker list lines, or nullptr for every issue
  int exit_code;        // MetaStock error code, 0 for none
  const char* status;   // status line start
  long lines;           // price lines written
  long symbols;         // distinct symbols written
};

TEST_F(RealData, DirectoriesConvertAndListedRecordsMatch) {
  // Lines and symbols counted by an independent decoder: records whose close
  // is above 0, in the window of 1900 to 2099.
  const RealCase cases[] = {
      {"lower-case master, F1.dat and an .mwd", "gityoav_metastock2pd/data", nullptr,
       "gityoav_metastock2pd/VERIFY.txt", "yoav/data", "TU2__1990U\nHO2__2024Z\n", 0, "0 No errors.",
       62 + 251, 2},
      // 127 of its 128 issues have no price file here; the two that have one convert.
      {"price files missing", "gityoav_metastock2pd/data", nullptr, "gityoav_metastock2pd/VERIFY.txt",
       "yoav/data", nullptr, 16, "2 ERROR: can't find DAT file", 62 + 251, 2},
      {"ASX mining, 215 issues", "@/asx", nullptr, "m-szalik_metastock-viewer/VERIFY.txt", "asx", nullptr, 0,
       "0 No errors.", 359631, 215},
      {"Borsa Italiana, 255 + 207 issues", "okomarov_metastockread/sampleData", nullptr,
       "okomarov_metastockread/VERIFY.txt", "oko/sampleData", nullptr, 0, "0 No errors.", 48555, 462},
      {"Borsa Italiana without MASTER: EMASTER instead", "okomarov_metastockread/sampleData", "Master",
       "okomarov_metastockread/VERIFY.txt", "oko/sampleData", nullptr, 0, "0 No errors.", 48555, 462},
      {"one-minute bars", "okomarov_metastockread/sampleData/Intraday", nullptr,
       "okomarov_metastockread/VERIFY.txt", "oko/sampleData/Intraday", nullptr, 0, "0 No errors.", 64885, 1},
      {"Equis, 255 + 2591 issues, lower-case tickers", "@/msdir_equis_a", nullptr,
       "rudimeier_atem/VERIFY.txt", "atem/msdir_equis_a", nullptr, 0, "0 No errors.", 11331, 2833},
      {"Equis cut", "@/msdir_equis_b", nullptr, "rudimeier_atem/VERIFY.txt", "atem/msdir_equis_b", nullptr, 0,
       "0 No errors.", 6, 4},
      {"bbfinance, a broken XMASTER", "@/msdir_bbfinance", nullptr, "rudimeier_atem/VERIFY.txt",
       "atem/msdir_bbfinance", nullptr, 0, "0 No errors.", 59, 40},
      {"blank tickers, symbols in the names, volumes past 2^31", "@/msdir_mininge", nullptr,
       "rudimeier_atem/VERIFY.txt", "atem/msdir_mininge", nullptr, 0, "0 No errors.", 91956, 25},
      {"Hang Seng Mini, 255 + 11 issues", "traderjoe1968_metastock/Data/Futures/Contracts/Hang Seng Mini",
       nullptr, "traderjoe1968_metastock/VERIFY.txt", "tj_hsm", nullptr, 0, "0 No errors.", 21592, 266},
      {"Micro Bitcoin", "traderjoe1968_metastock/Data/Futures/Contracts/Micro Bitcoin", nullptr,
       "traderjoe1968_metastock/VERIFY.txt", "tj_mbt", nullptr, 0, "0 No errors.", 2579, 26},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = c.dir;
    if (dir.rfind("@/", 0) == 0)
      dir = unpacked_->path() + dir.substr(1);
    else
      dir = root_ + "/" + dir;
    std::vector<ListedIssue> listed = ReadListedIssues(root_ + "/" + c.verify, c.label);
    ASSERT_FALSE(listed.empty());

    TestConversion t({2024, 1, 1});
    if (c.without) {
      const std::string copy = t.Path("COPY");
      fs::create_directory(copy);
      test::CopyTree(dir, copy);
      fs::remove(copy + "/" + c.without);
      dir = copy;
    }
    std::string par =
        "Service=METASTOCK\nServiceDir=" + dir + "\nOutputData=" + t.Path("OUT.CSV") +
        "\nOutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume\nBegDate=01/01/1900\nEndDate=12/31/2099\n";
    if (c.tickers) {
      test::WriteFile(t.Path("TICKERS.TXT"), c.tickers);
      par += "TickData=" + t.Path("TICKERS.TXT") + "\n";
    }
    t.SetParameterFile(par);
    t.conv.StatusFileName = t.Path("STATUS.TXT");
    static_cast<void>(RunGuarded(t.conv));  // the outcome is in the exit status
    EXPECT_EQ(ExitStatus(t.conv), c.exit_code)
        << t.console.text().substr(t.console.text().size() > 400 ? t.console.text().size() - 400 : 0);
    EXPECT_NE(t.console.text().find("|Conversion complete."), std::string::npos);
    EXPECT_EQ(t.console.text().find("|Error in File:") != std::string::npos,
              c.without != nullptr || std::string(c.what).find("XMASTER") != std::string::npos)
        << t.console.text();
    EXPECT_EQ(ReadFile(t.Path("STATUS.TXT")).rfind(c.status, 0), 0u) << ReadFile(t.Path("STATUS.TXT"));
    std::string output = FileExists(t.Path("OUT.CSV")) ? ReadFile(t.Path("OUT.CSV")) : "";

    // Lines by symbol, date and time.
    std::multimap<std::string, std::vector<double>> lines;
    std::set<std::string> symbols;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      std::stringstream ls(line);
      for (std::string s; std::getline(ls, s, ',');) f.push_back(s);
      ASSERT_EQ(f.size(), 8u) << line;
      std::vector<double> v;
      for (int i = 3; i < 8; ++i) v.push_back(std::stod(f[static_cast<std::size_t>(i)]));
      lines.emplace(f[0] + "," + f[1] + "," + f[2], v);
      symbols.insert(f[0]);
    }
    EXPECT_EQ(static_cast<long>(lines.size()), c.lines);
    EXPECT_EQ(static_cast<long>(symbols.size()), c.symbols);
    for (const ListedIssue& issue : listed) {
      std::string symbol = issue.ticker;
      for (char& ch : symbol) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      for (const ListedRecord& r : issue.records) {
        std::string key = "\"" + symbol + "\",\"" + DateText(r.date) + "\"," + TimeText(r.time);
        auto [from, to] = lines.equal_range(key);
        bool found = false;
        for (auto it = from; it != to && !found; ++it) {
          const std::vector<double>& v = it->second;
          found = SameValue(v[0], r.values[0]) && SameValue(v[1], r.values[1]) &&
                  SameValue(v[2], r.values[2]) && SameValue(v[3], r.values[3]) &&
                  SameVolume(v[4], r.values[4]);
        }
        EXPECT_TRUE(found) << key << " with " << r.values[0] << " " << r.values[1] << " " << r.values[2]
                           << " " << r.values[3] << " " << r.values[4];
      }
    }
  }
}

TEST_F(RealData, IntradayBarsOfSevenValuesHoldTheirTime) {
  // MASTER alone lists seven values of an intraday issue: date, time, open,
  // high, low, close and volume (the listing of VERIFY.txt reads them as a
  // daily record, so its columns are not used here).
  TestConversion t({2024, 1, 1});
  t.SetParameterFile("Service=METASTOCK\nServiceDir=" + unpacked_->path() +
                     "/msdir_stooq\nOutputData=" + t.Path("OUT.CSV") +
                     "\nOutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume\n"
                     "BegDate=01/01/1900\nEndDate=12/31/2099\n");
  t.conv.StatusFileName = t.Path("STATUS.TXT");
  ASSERT_TRUE(RunGuarded(t.conv).ok());
  EXPECT_EQ(ReadFile(t.Path("OUT.CSV")),
            "\"2HR.DE\",\"11/15/13\",09:05:00,8.5850,8.6500,8.5850,8.6500,1713\r\n"
            "\"2HR.DE\",\"11/15/13\",09:15:00,8.5910,8.5910,8.5900,8.5900,296\r\n");
  EXPECT_EQ(ReadFile(t.Path("STATUS.TXT")).rfind("0 No errors.", 0), 0u);
}

// The price lines of a CSV with each security's lines in date and time
// order (Symbol, Date and Time its first three columns), as a MetaStock
// directory written from them holds them.
std::string InDateOrder(const std::string& csv) {
  std::vector<std::string> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto field = [](const std::string& line, int n) {
    std::size_t from = 0;
    for (int i = 0; i < n; ++i) from = line.find(',', from) + 1;
    return line.substr(from, line.find(',', from) - from);
  };
  auto key = [&](const std::string& line) { return field(line, 1) + " " + field(line, 2); };
  for (std::size_t begin = 1; begin < lines.size();) {
    std::size_t end = begin;
    while (end < lines.size() && field(lines[end], 0) == field(lines[begin], 0)) ++end;
    std::stable_sort(lines.begin() + static_cast<long>(begin), lines.begin() + static_cast<long>(end),
                     [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    begin = end;
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST_F(RealData, WrittenDirectoriesReadBackToTheSameLines) {
  // Every directory that holds an index file, in the real data and the archives.
  std::set<std::string> dirs;
  for (const std::string& top : {root_, unpacked_->path()})
    for (const auto& e : fs::recursive_directory_iterator(top)) {
      std::string name = e.path().filename().string();
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (name == "MASTER" || name == "EMASTER" || name == "XMASTER")
        dirs.insert(e.path().parent_path().string());
    }
  ASSERT_TRUE(dirs.count(root_ + "/okomarov_metastockread/sampleData/Intraday"))
      << "no real directories found";
  for (const std::string& dir : dirs) {
    SCOPED_TRACE(dir);
    TempDir work;
    auto run = [&](const std::string& from, const std::string& to, const std::string& style) {
      TestConversion t({2024, 1, 1});
      test::RunOutcome r =
          test::RunParameterText(t, "Service=METASTOCK\nServiceDir=" + from + "\nOutputData=" + to + "\n" +
                                        style + "BegDate=01/01/1900\nEndDate=12/31/2099\n");
      return r.status;
    };
    const std::string csv =
        "OutputStyle=CSV\nOutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt\n";
    const std::string direct_status = run(dir, work / "DIRECT.CSV", csv);
    EXPECT_EQ(run(dir, work / "MS", "OutputStyle=METASTOCK\n"), direct_status);
    EXPECT_EQ(run(work / "MS", work / "BACK.CSV", csv), "0 No errors.\r\n");
    const std::string direct = ReadFile(work / "DIRECT.CSV");
    EXPECT_GT(std::count(direct.begin(), direct.end(), '\n'), 1);
    // Byte for byte where the source's records are in date order already.
    EXPECT_EQ(ReadFile(work / "BACK.CSV"), InDateOrder(direct));
  }
}

}  // namespace
}  // namespace qrfx
