#include "run/block_pipeline.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <random>

#include "core/parameter_file.h"
#include "platform/cores.h"
#include "test_support.h"
#include "testing/metastock_writer.h"
#include "testing/telechart_writer.h"

namespace qrfx {
namespace {

// What a run left, with the count of price lines it wrote.
struct Result {
  test::RunOutcome outcome;
  std::int64_t emitted = 0;
  std::vector<std::string> notes;
};

// While it lives, no file of this process may grow past limit bytes: a
// write beyond fails (instead of raising SIGXFSZ).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit limited = saved_;
    limited.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  struct rlimit saved_ {};
  void (*previous_)(int) = nullptr;
};

Result Convert(const std::string& input, const std::string& par, int jobs, std::size_t block_bytes,
               rlim_t file_size_limit = 0) {
  test::TestConversion t;
  test::WriteFile(t.Path("IN.TXT"), input);
  t.conv.jobs = jobs;
  t.conv.block_bytes = block_bytes;
  Result r;
  {
    std::optional<FileSizeLimit> limit;
    if (file_size_limit > 0) limit.emplace(file_size_limit);
    r.outcome = test::RunParameterText(t, par);
  }
  r.emitted = t.conv.emitted_count;
  r.notes = t.conv.report.notes;
  return r;
}

// Runs the input on one thread and then in blocks of many sizes, the smallest
// below one line, and expects the same output file, window text, status and count.
void ExpectSameAsOneThread(const std::string& input, const std::string& par) {
  Result one = Convert(input, par, 1, 0);
  ASSERT_GT(one.emitted, 0) << "the input must give price lines";
  for (int jobs : {2, 5}) {
    for (std::size_t block : {1u, 7u, 64u, 253u, 254u, 255u, 1000u, 4096u, 0u}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", block " + std::to_string(block));
      Result many = Convert(input, par, jobs, block);
      EXPECT_EQ(many.outcome.output, one.outcome.output);
      EXPECT_EQ(many.outcome.window, one.outcome.window);
      EXPECT_EQ(many.outcome.status, one.outcome.status);
      EXPECT_EQ(many.emitted, one.emitted);
      EXPECT_EQ(many.notes, one.notes);
    }
  }
}

std::string Symbol(std::mt19937& rng) {
  static const char* kSymbols[] = {"ccbf", "CPL", "T", "GR", "IBM", "\"MSFT\"", "aapl", "X"};
  return kSymbols[rng() % 8];
}

// Lines of a layout, with runs of one symbol (so that progress lines fall
// inside and across blocks), empty lines, lines longer than a line piece
// (some whose last piece is a quote), lone carriage returns and both line ends.
std::string Generate(std::mt19937& rng, int lines,
                     const std::string& (*line)(std::mt19937&, const std::string&)) {
  std::string text;
  std::string symbol = Symbol(rng);
  for (int i = 0; i < lines; ++i) {
    if (rng() % 6 == 0) symbol = Symbol(rng);
    switch (rng() % 20) {
      case 0:
        text += "\r\n";
        break;
      case 1:
        // A line of whole pieces of padding: its last piece is a quote of its own.
        text += std::string(253 * (1 + rng() % 2), 'z');
        break;
      case 3:
        text += line(rng, symbol) + std::string(200 + rng() % 400, 'z') + "\n";
        break;
      case 2:
        text += "\r";
        break;
      default:
        break;
    }
    text += line(rng, symbol);
    text += rng() % 2 ? "\r\n" : "\n";
  }
  return text;
}

std::string Price(std::mt19937& rng) {
  if (rng() % 7 == 0) return std::to_string(rng() % 90) + " " + std::to_string(1 + rng() % 7) + "/8";
  return std::to_string(rng() % 300) + "." + std::to_string(rng() % 1000);
}

const std::string& QQuotesLine(std::mt19937& rng, const std::string& symbol) {
  static std::string s;
  s = "\"" + symbol + "\"," + std::to_string(rng() % 100000) + "," + Price(rng) + "," + Price(rng) + "," +
      Price(rng) + ",\"N\",\"" + std::to_string(1 + rng() % 12) + "/" + std::to_string(1 + rng() % 28) + "\"";
  return s;
}

const std::string& ProdigyLine(std::mt19937& rng, const std::string& symbol) {
  static std::string s;
  s = "\"" + symbol + "\",\"03/0" + std::to_string(1 + rng() % 9) + "/93\"," + Price(rng) + ",0,0," +
      Price(rng) + "," + Price(rng) + "," + std::to_string(rng() % 1000000) + ",\"\"";
  return s;
}

const std::string& WinCimLine(std::mt19937& rng, const std::string& symbol) {
  static std::string s;
  char buf[128];
  std::snprintf(buf, sizeof buf, " %-6s%9u %9s %9s %9s    +0.750   %u/%u", symbol.c_str(),
                static_cast<unsigned>(rng() % 100000), Price(rng).c_str(), Price(rng).c_str(),
                Price(rng).c_str(), static_cast<unsigned>(1 + rng() % 12),
                static_cast<unsigned>(1 + rng() % 28));
  s = buf;
  return s;
}

const std::string& NavcisLine(std::mt19937& rng, const std::string& symbol) {
  static std::string s;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%-7s%8u %9s %12s %11s       +0.750  6/25*", symbol.c_str(),
                static_cast<unsigned>(rng() % 100000), Price(rng).c_str(), Price(rng).c_str(),
                Price(rng).c_str());
  s = buf;
  return s;
}

// A GEnie request: the prompt, a heading of one of the kinds (or an unknown
// title, or two headings in a row) and its quote lines, of which the first may
// be empty or of an abandoned type and after which may come a third.
const std::string& GenieLines(std::mt19937& rng, const std::string& symbol) {
  static std::string s;
  static const char* kTitles[] = {"High", "NAV", "Bid", "Last"};
  static const char* kTypes[] = {"", "", "X", "F", "PR"};
  char buf[160];
  s = rng() % 4 == 0 ? "" : "Enter Ticker Symbol(s) or <CR> to end?\r\n";
  const int headings = rng() % 8 == 0 ? 2 : 1;
  for (int h = 0; h < headings; ++h) {
    std::snprintf(buf, sizeof buf, "%-42s%-9s%s", "Tick  Description               TP C Date",
                  kTitles[rng() % 4], "Low      Close  Vol 100s");
    s += buf;
    s += "\r\n";
  }
  const std::string tick = rng() % 5 == 0 ? symbol.substr(0, 3) + "WB" : symbol;
  const int quotes = 2 + (rng() % 6 == 0 ? 1 : 0);
  for (int q = 0; q < quotes; ++q) {
    if (q == 0 && rng() % 9 == 0) {
      s += "\r\n";
      continue;
    }
    std::snprintf(buf, sizeof buf, "%-6s%-26s%-2s %c %02u/%02u%9s%9s%9s%7u", q == 0 ? tick.c_str() : "",
                  q == 0 ? "SOME COMPANY" : "", q == 0 ? kTypes[rng() % 5] : "", q == 0 ? 'B' : ' ',
                  static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(1 + rng() % 28),
                  Price(rng).c_str(), Price(rng).c_str(), Price(rng).c_str(),
                  static_cast<unsigned>(rng() % 100000));
    s += buf;
    if (q + 1 < quotes) s += "\r\n";
  }
  return s;
}

// A delimited price line, its dates going back now and then.
const std::string& CsvLine(std::mt19937& rng, const std::string& symbol) {
  static std::string s;
  s = symbol + ",2024-0" + std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10) + "," +
      Price(rng) + "," + Price(rng) + "," + (rng() % 9 == 0 ? "n/a" : Price(rng)) + "," +
      std::to_string(rng() % 100000);
  return s;
}

struct LayoutCase {
  const char* name;
  const char* service;
  const char* heading;
  const std::string& (*line)(std::mt19937&, const std::string&);
};

constexpr LayoutCase kLayouts[] = {
    {"qquotes", "COMPUSERVE", "", QQuotesLine},
    {"prodigy current", "PRODIGY", "\"SYMBOL\",\"DATE\",\"LAST\"\r\n", ProdigyLine},
    {"prodigy closing", "PRODIGY", "SYMBOL,CLOSE PRICE,DATE\r\n", ProdigyLine},
    {"wincim", "COMPUSERVE", " Ticker   Volume    High       Low      Last    Change   Update\r\n\r\n",
     WinCimLine},
    {"navcis", "COMPUSERVE", "Subject: Quotes\r\n\r\nSymbol   Volume\r\n------ --------\r\n", NavcisLine},
    {"genie", "GENIE", "", GenieLines},
    {"csv", "CSV", "Symbol,Date,High,Low,Close,Volume\r\n", CsvLine},
};

TEST(BlockPipeline, EveryLayoutInBlocksWritesWhatOneThreadWrites) {
  for (const LayoutCase& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    std::mt19937 rng(1996);
    std::string input = std::string(layout.heading) + Generate(rng, 300, layout.line);
    const std::string service =
        std::string("Service=") + layout.service + "\nDnldData=C:\\IN.TXT\nBegDate=06/26/96\n";
    ExpectSameAsOneThread(input, service + "OutputData=C:\\OUT.CSV\n");
    ExpectSameAsOneThread(input, service + "OutputFmt=Symbol,Date,High,Low,Close,Volume\n");
  }
}

TEST(BlockPipeline, InputEndsAsOnOneThread) {
  const std::string par = "Service=PRODIGY\nDnldData=C:\\IN.TXT\nOutputData=C:\\OUT.CSV\n";
  const std::string a = "\"A\",\"03/09/93\",12.5,0,0,13,12,100,\"\"\r\n";
  const std::string b = "\"B\",\"03/09/93\",14.5,0,0,15,14,200,\"\"";
  struct Case {
    const char* name;
    std::string input;
  } cases[] = {
      {"no line end at the end", a + a + b},
      {"byte 26 ends the input", a + b + "\r\n\x1a" + a + b},
      {"byte 26 inside a line", a + "\"B\",\"03/09/93\",1\x1a" + a},
      {"a line of many pieces without a line end", a + std::string(2000, 'q') + "\r"},
      {"a piece ends in a carriage return before the line feed", a + std::string(252, 'q') + "\r\n" + a},
      {"only the first line", b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsOneThread(c.input, par);
  }
}

TEST(BlockPipeline, OutputFormsWriteWhatOneThreadWrites) {
  // Forms of each line alone are written in blocks; a header the window owes
  // its first line, a naming rule and a file per security keep one thread.
  std::mt19937 rng(1925);
  std::string input = Generate(rng, 200, ProdigyLine);
  const std::string run = "Service=PRODIGY\nDnldData=C:\\IN.TXT\nBegDate=06/26/96\n";
  const char* forms[] = {
      "OutputData=C:\\OUT.CSV\nDateFormat=YYYY-MM-DD\nSeparator=TAB\nQuote=NONE\nLineEnd=LF\n",
      "OutputData=C:\\OUT.CSV\nHeader=YES\n",
      "Header=YES\nDateFormat=DD.MM.YYYY\n",
      "OutputStyle=LEDGER\n",
      "OutputData=C:\\OUT.CSV\nOutputStyle=BEANCOUNT\n",
  };
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    ExpectSameAsOneThread(input, run + form);
  }
}

TEST(BlockPipeline, LastSymbolShownCarriesOverFromTheRunBefore) {
  // The second run's first symbol was the first run's last: no "Processing:" for it.
  const std::string first =
      "\"A\",\"03/09/93\",12.5,0,0,13,12,100,\"\"\n\"B\",\"03/09/93\",2,0,0,2,2,1,\"\"\n";
  const std::string second =
      "\"B\",\"03/10/93\",3,0,0,3,3,1,\"\"\n\"B\",\"03/11/93\",3,0,0,3,3,1,\"\"\n"
      "\"C\",\"03/11/93\",3,0,0,3,3,1,\"\"\n";
  auto windows = [&](int jobs) {
    test::TestConversion t;
    t.conv.jobs = jobs;
    t.conv.block_bytes = 1;
    test::WriteFile(t.Path("A.TXT"), first);
    test::WriteFile(t.Path("B.TXT"), second);
    test::RunParameterText(t, "Service=PRODIGY\nDnldData=C:\\A.TXT\nOutputData=C:\\OUT.CSV\n");
    t.console.ClearText();
    test::RunParameterText(t, "Service=PRODIGY\nDnldData=C:\\B.TXT\nOutputData=C:\\OUT2.CSV\n");
    return t.console.text();
  };
  std::string one = windows(1);
  EXPECT_EQ(one.find("Processing: B"), std::string::npos);
  EXPECT_NE(one.find("Processing: C"), std::string::npos);
  EXPECT_EQ(windows(3), one);
}

TEST(BlockPipeline, WriteFailureEndsAtTheSameLine) {
  // The output file may not grow past 300 KB: the write that crosses it
  // fails after some blocks went out, and the run reports its output lost.
  std::mt19937 rng(7);
  std::string input;
  for (int i = 0; i < 20000; ++i) input += ProdigyLine(rng, "S" + std::to_string(i / 37)) + "\r\n";
  const std::string par = "Service=PRODIGY\nDnldData=C:\\IN.TXT\nOutputData=C:\\OUT.CSV\n";
  constexpr rlim_t kLimit = 300 * 1024;
  Result one = Convert(input, par, 1, 0, kLimit);
  std::vector<Result> many;
  for (std::size_t block : {100u, 5000u, 0u}) many.push_back(Convert(input, par, 4, block, kLimit));

  EXPECT_NE(one.outcome.window.find("Can't Process File:"), std::string::npos);
  EXPECT_NE(one.outcome.window.find("Processing: S1\n"), std::string::npos)
      << "lines went out before the failure";
  EXPECT_EQ(one.outcome.status.substr(0, 2), "2 ");
  for (const Result& r : many) {
    EXPECT_EQ(r.outcome.window, one.outcome.window);
    EXPECT_EQ(r.outcome.status, one.outcome.status);
    EXPECT_EQ(r.outcome.output, one.outcome.output);
    EXPECT_EQ(r.emitted, one.emitted);
  }
}

int AvailableCoresOrMax() { return std::min(AvailableCores(), kMaxJobs); }

struct DatabaseRun {
  test::RunOutcome outcome;
  std::int64_t emitted = 0;
  std::vector<std::string> notes;
};

// Runs a parameter text on jobs threads, under a file size limit when one is given.
DatabaseRun RunOnThreads(test::TestConversion& t, int jobs, std::size_t block, const std::string& text,
                         rlim_t file_size_limit) {
  t.conv.jobs = jobs;
  t.conv.block_bytes = block;
  DatabaseRun r;
  {
    std::optional<FileSizeLimit> limit;
    if (file_size_limit > 0) limit.emplace(file_size_limit);
    r.outcome = test::RunParameterText(t, text);
  }
  r.emitted = t.conv.emitted_count;
  r.notes = t.conv.report.notes;
  return r;
}

// Everything a run leaves, the same on several threads as on one.
void ExpectSameRun(const DatabaseRun& many, const DatabaseRun& one) {
  EXPECT_EQ(many.outcome.output, one.outcome.output);
  EXPECT_EQ(many.outcome.window, one.outcome.window);
  EXPECT_EQ(many.outcome.status, one.outcome.status);
  EXPECT_EQ(many.outcome.exit_code, one.outcome.exit_code);
  EXPECT_EQ(many.emitted, one.emitted);
  EXPECT_EQ(many.notes, one.notes);
}

// A TeleChart directory of many symbols: one whose NDX file is a pipe (an
// "Error in File" notice in the middle), a BASENAME that promises one symbol
// more than it names (a notice after the last one) and a ticker list with a
// symbol the directory lacks (a note).
DatabaseRun ConvertTeleChart(int jobs, std::size_t block, const std::string& extra, rlim_t file_size_limit) {
  test::TestConversion t;
  std::vector<TeleChartSecurity> securities;
  std::mt19937 rng(2000);
  for (int s = 0; s < 60; ++s) {
    TeleChartSecurity security{"S" + std::to_string(s), {}};
    for (int d = 1; d <= 28; ++d)
      for (int m = 1; m <= 12; ++m)
        security.prices.push_back({NdxDate(1995 + s % 3, m, d), 12.5f, 11.0f,
                                   1.0f + static_cast<float>(rng() % 400), static_cast<float>(rng() % 100000),
                                   12.0f});
    securities.push_back(security);
  }
  std::filesystem::create_directories(t.dir / "TC");
  EXPECT_TRUE(WriteTeleChartDirectory(t.dir / "TC", securities));
  std::string basename = test::ReadFile(t.dir / "TC/BASENAME");
  test::WriteFile(t.dir / "TC/BASENAME", "61" + basename.substr(basename.find('\r')));
  test::WriteFile(t.dir / "TC/T.TXT", "S3\r\nS17\r\nS40\r\nNOPE\r\nS59\r\n");
  std::filesystem::remove(t.dir / "TC/S/S17.NDX");
  EXPECT_EQ(::mkfifo((t.dir / "TC/S/S17.NDX").c_str(), 0600), 0);
  return RunOnThreads(t, jobs, block, "Service=TELECHART\nServiceDir=C:\\TC\nBegDate=01/01/90\n" + extra,
                      file_size_limit);
}

// A MetaStock directory of 40 issues: one whose price file is cut in the
// middle of a record (its prices up to there, an error noted), one whose price
// file is missing and one without a symbol (notices between the issues).
DatabaseRun ConvertMetaStock(int jobs, std::size_t block, const std::string& extra, rlim_t file_size_limit) {
  test::TestConversion t;
  std::vector<SampleIssue> issues = LargeDatabase(40, 300);
  issues[12].ticker = "";
  issues[12].name = "";
  std::filesystem::create_directories(t.dir / "MS");
  WriteMetaStockDirectory(t.dir / "MS", issues);
  std::string cut = test::ReadFile(t.dir / "MS/F8.DAT");
  test::WriteFile(t.dir / "MS/F8.DAT", cut.substr(0, cut.size() / 2 + 3));
  std::filesystem::remove(t.dir / "MS/F30.DAT");
  return RunOnThreads(t, jobs, block,
                      "Service=METASTOCK\nServiceDir=C:\\MS\nBegDate=01/01/70\nEndDate=12/31/99\n" + extra,
                      file_size_limit);
}

TEST(BlockPipeline, DatabaseSecuritiesSideBySideWriteWhatOneThreadWrites) {
  using Convert = DatabaseRun (*)(int, std::size_t, const std::string&, rlim_t);
  const std::string kFailingFormat =
      "OutputData=C:\\OUT.CSV\nOutputFmt=Symbol,Date,Open,High,Low,Close,Volume\n";
  struct Case {
    const char* name;
    Convert convert;
    const char* damage;  // what the one-thread run shows of the damaged file
    std::string extra;
    rlim_t limit;
  } cases[] = {
      {"TeleChart to a file", ConvertTeleChart, "Error in File:", "OutputData=C:\\OUT.CSV\n", 0},
      {"TeleChart to the window, weekly", ConvertTeleChart, "Error in File:", "Frequency=W\n", 0},
      {"TeleChart, a ticker list", ConvertTeleChart,
       "Error in File:", "OutputData=C:\\OUT.CSV\nTickData=C:\\TC\\T.TXT\n", 0},
      {"TeleChart, a write that fails", ConvertTeleChart, "Error in File:", kFailingFormat, 200 * 1024},
      {"MetaStock to a file", ConvertMetaStock, "ERROR: ", "OutputData=C:\\OUT.CSV\n", 0},
      {"MetaStock to the window, monthly", ConvertMetaStock, "ERROR: ", "Frequency=M\n", 0},
      {"MetaStock, a write that fails", ConvertMetaStock, "ERROR: ", kFailingFormat, 150 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DatabaseRun one = c.convert(1, 0, c.extra, c.limit);
    EXPECT_NE(one.outcome.window.find(c.damage), std::string::npos);
    EXPECT_EQ(one.outcome.window.find("Can't Process File:") != std::string::npos, c.limit > 0);
    // Blocks of one security each, batches of several, and the default, by
    // which these directories are too little work for more than one thread.
    for (int jobs : {2, 6}) {
      for (std::size_t block : {1u, 60000u, 200000u, 0u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs) + ", block " + std::to_string(block));
        ExpectSameRun(c.convert(jobs, block, c.extra, c.limit), one);
      }
    }
  }
}

TEST(BlockPipeline, JobsFromSwitchKeyOrCores) {
  test::TestConversion t;
  EXPECT_EQ(RunJobs(t.conv), AvailableCoresOrMax());
  EXPECT_TRUE(ApplyParameter(t.conv, "jobs", "3"));
  EXPECT_EQ(RunJobs(t.conv), 3);
  EXPECT_TRUE(ApplyParameter(t.conv, "Jobs", "many"));
  EXPECT_EQ(RunJobs(t.conv), AvailableCoresOrMax()) << "not a number: the cores";
  EXPECT_TRUE(ApplyParameter(t.conv, "Jobs", "3"));
  t.conv.jobs = 2;
  EXPECT_EQ(RunJobs(t.conv), 2) << "--jobs wins over the key";
  t.conv.jobs = 1000;
  EXPECT_EQ(RunJobs(t.conv), kMaxJobs);
}

}  // namespace
}  // namespace qrfx
