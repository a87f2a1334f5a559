// Large conversions ended by a signal at many moments: whatever the moment,
// the output's name holds the previous file or the complete new one, never a
// part (a folder of per-security files the previous set or the new one,
// never a mix; a database its previous prices or all the new ones), nothing
// is left that a later run or the user must clean, and the status file never
// claims success for a run that did not end, nor failure for one that did.
// QRFX_KILL_POINTS sets how many moments are tried (scripts/kill-test.sh runs
// many more than CI does).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/output_file.h"
#include "test_support.h"

namespace qrfx::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

const char kPrevious[] = "previous output\r\n";
const char kPreviousStatus[] = "1 Invalid/Undefined Parameter:Dnld Data\r\n";
const char kDone[] = "0 No errors.\r\n";
const char kInterrupted[] = "2 Conversion interrupted.\r\n";

// The exit status, or kSignalled + the signal that ended the process.
constexpr int kSignalled = 1000;

int Wait(int pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalled + WTERMSIG(status);
}

// The moments to signal a run at, as shares of a full run from its start to
// a fifth past its end: as many as fit in a few seconds (a sanitizer build
// converts more slowly), unless QRFX_KILL_POINTS says.
std::vector<double> KillShares(steady_clock::duration full_run) {
  int points = 0;
  if (const char* text = std::getenv("QRFX_KILL_POINTS"); text && std::atoi(text) > 0) {
    points = std::atoi(text);
  } else {
    auto fit =
        std::chrono::seconds(3) / std::max(full_run, steady_clock::duration(std::chrono::milliseconds(1)));
    points = static_cast<int>(std::clamp<decltype(fit)>(fit, 6, 16));
  }
  std::vector<double> shares;
  for (int i = 0; i <= points; ++i) shares.push_back(1.2 * i / points);
  return shares;
}

// Waits until the started process runs the program itself (it holds or
// catches SIGTERM), so that a signal comes in the program's first moments and
// not before the program is there at all.
void AwaitProgramStart(int pid) {
  const unsigned long term = 1ul << (SIGTERM - 1);
  auto deadline = steady_clock::now() + std::chrono::seconds(10);
  while (steady_clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) != 0 && line.rfind("SigCgt:", 0) != 0) continue;
      if (std::stoul(line.substr(7), nullptr, 16) & term) return;
    }
  }
  FAIL() << "the program did not start";
}

// The number of a process that has ended.
long GonePid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// In the started process: no file may grow beyond 1 MiB.
void LimitFileSize() {
  struct rlimit limit {
    1 << 20, 1 << 20
  };
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Rows of the prices table; -1 when the database has none (or cannot be read).
long CountPrices(const std::string& path) {
  if (!FileExists(path)) return -1;
  sqlite3* db = nullptr;
  long count = -1;
  // Opened for writing, so that SQLite itself rolls back what a killed run left.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prices", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      count = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return count;
}

// A Prodigy download of many prices, converted once whole to learn how long
// a run takes and what it writes.
class SignalledRun : public ::testing::Test {
 protected:
  void Prepare(const std::string& output, int symbols, int prices_per_symbol, const std::string& style = "") {
    std::string download;
    for (int s = 0; s < symbols; ++s)
      for (int i = 0; i < prices_per_symbol; ++i)
        download +=
            "\"S" + std::to_string(s) + "\",\"03/09/93\",38.75,0,1,2,1," + std::to_string(i) + ",\"\"\r\n";
    WriteFile(work_ / "q.csv", download);
    WriteFile(work_ / "run.par",
              "Service=PRODIGY\r\nDnldData=q.csv\r\nOutputData=" + output + "\r\n" + style);
    auto start = steady_clock::now();
    ASSERT_EQ(Wait(Start()), 0);
    full_run_ = steady_clock::now() - start;
    ASSERT_EQ(StatusText(), kDone);
  }

  int Start(const std::function<void()>& in_child = {}, const std::string& status = "status.txt") {
    return StartQrfx({"--today", "1996-03-15", "run.par", status}, work_.path(), "/dev/null", "/dev/null",
                     in_child);
  }
  // Starts a run and signals it after the given share of a whole run's time.
  int StartAndSignal(int signal, double share, int* pid_out = nullptr) {
    int pid = Start();
    if (pid_out) *pid_out = pid;
    std::this_thread::sleep_for(std::chrono::duration_cast<steady_clock::duration>(full_run_ * share));
    ::kill(pid, signal);
    return Wait(pid);
  }
  std::string StatusText() const {
    return FileExists(work_ / "status.txt") ? ReadFile(work_ / "status.txt") : "(none)";
  }
  // What a folder holds beside the known names: what runs left behind.
  static std::vector<std::string> Strays(const std::string& folder, const std::set<std::string>& known) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (!known.count(name)) names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> Strays() const {
    return Strays(work_.path(), {"q.csv", "run.par", "out.csv", "out", "out.db", "status.txt"});
  }

  TempDir work_;
  steady_clock::duration full_run_{};
};

class LargeRun : public SignalledRun {
 protected:
  void SetUp() override {
    Prepare("out.csv", 8000, 50);
    complete_ = ReadFile(work_ / "out.csv");
    ASSERT_GT(complete_.size(), 10u << 20);
  }
  int RunAndSignal(int signal, double share, int* pid = nullptr) {
    WriteFile(work_ / "out.csv", kPrevious);
    WriteFile(work_ / "status.txt", kPreviousStatus);
    return StartAndSignal(signal, share, pid);
  }

  std::string complete_;
};

TEST_F(LargeRun, KilledRunLeavesThePreviousOutputOrTheWholeNewOneAndNothingElse) {
  const std::vector<double> shares = KillShares(full_run_);
  bool killed_in_the_middle = false;
  for (double share : shares) {
    int pid = 0;
    int exit = RunAndSignal(SIGKILL, share, &pid);
    std::string out = ReadFile(work_ / "out.csv");
    std::string status = StatusText();
    SCOPED_TRACE("killed after " + std::to_string(share) + " of a run, exit " + std::to_string(exit));
    ASSERT_TRUE(out == kPrevious || out == complete_) << "a partial output of " << out.size() << " bytes";
    ASSERT_TRUE(status == "(none)" || status == kPreviousStatus || status == kDone) << status;
    if (status == kDone) {
      EXPECT_EQ(out.size(), complete_.size());
    }
    if (out == kPrevious && status == "(none)") killed_in_the_middle = true;
    // A file is named only in the moment between its link and its rename,
    // when it is complete; a later run removes it.
    for (const std::string& stray : Strays()) {
      EXPECT_EQ(TemporaryOwner(stray), pid) << stray;
      std::string text = ReadFile(work_ / stray);
      EXPECT_TRUE(text == complete_ || text == kDone) << stray << " holds " << text.size() << " bytes";
    }
  }
  EXPECT_TRUE(killed_in_the_middle) << "no kill came while the run was converting";

  // What a killed process left the next run removes; a live one's it keeps.
  const std::string stale = ".out.csv.qrfx-" + std::to_string(GonePid()) + "-0";
  const std::string live = ".status.txt.qrfx-1-0";
  WriteFile(work_ / stale, "left by a kill");
  WriteFile(work_ / live, "another program's");
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(Strays(), std::vector<std::string>{live});
}

// An update killed at any moment leaves the file it adds to as it was, or
// with all that is new after what it held.
TEST_F(LargeRun, KilledUpdateLeavesTheFileItUpdatesAsItWasOrUpdatedWhole) {
  // The first half of the securities, as a run of the same form wrote them.
  const std::size_t half = complete_.find("\n\"S4000\",") + 1;
  ASSERT_GT(half, 1u);
  const std::string previous = complete_.substr(0, half);
  WriteFile(work_ / "run.par", ReadFile(work_ / "run.par") + "Update=YES\r\n");
  const std::vector<double> shares = KillShares(full_run_);
  bool killed_in_the_middle = false;
  for (double share : shares) {
    WriteFile(work_ / "out.csv", previous);
    int exit = StartAndSignal(SIGKILL, share);
    std::string out = ReadFile(work_ / "out.csv");
    SCOPED_TRACE("killed after " + std::to_string(share) + " of an update, exit " + std::to_string(exit));
    ASSERT_TRUE(out == previous || out == complete_) << "a partial output of " << out.size() << " bytes";
    if (out == previous && exit == kSignalled + SIGKILL) killed_in_the_middle = true;
  }
  EXPECT_TRUE(killed_in_the_middle) << "no kill came while the update was converting";
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(ReadFile(work_ / "out.csv"), complete_);
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(ReadFile(work_ / "out.csv"), complete_) << "a second update adds nothing";
}

TEST_F(LargeRun, TerminatedRunSaysSoAndLeavesNothing) {
  const std::vector<double> shares = KillShares(full_run_);
  bool interrupted = false;
  for (double share : shares) {
    int exit = RunAndSignal(SIGTERM, share);
    std::string out = ReadFile(work_ / "out.csv");
    std::string status = StatusText();
    SCOPED_TRACE("terminated after " + std::to_string(share) + " of a run, exit " + std::to_string(exit));
    ASSERT_TRUE(out == kPrevious || out == complete_) << "a partial output of " << out.size() << " bytes";
    EXPECT_EQ(Strays(), std::vector<std::string>{});
    if (exit == 143) {
      // The handler ended a run whose output was not in place yet.
      EXPECT_EQ(out, kPrevious);
      EXPECT_EQ(status, kInterrupted);
      interrupted = true;
    } else if (exit == 0) {
      // Done, or the signal came once the new output was in place.
      EXPECT_EQ(out, complete_);
      EXPECT_EQ(status, kDone);
    } else {
      // Ended before the program itself was there.
      EXPECT_EQ(exit, kSignalled + SIGTERM);
      EXPECT_EQ(out, kPrevious);
      EXPECT_EQ(status, kPreviousStatus);
    }
  }
  EXPECT_TRUE(interrupted) << "no signal came while the run was converting";
}

TEST_F(LargeRun, InterruptAndHangUpEndItTheSameWay) {
  for (int signal : {SIGINT, SIGHUP}) {
    int exit = RunAndSignal(signal, 0.5);
    SCOPED_TRACE("signal " + std::to_string(signal) + ", exit " + std::to_string(exit));
    std::string out = ReadFile(work_ / "out.csv");
    EXPECT_EQ(Strays(), std::vector<std::string>{});
    if (exit == 128 + signal) {
      EXPECT_EQ(StatusText(), kInterrupted);
      EXPECT_EQ(out, kPrevious);
    } else {
      // The run was quicker than the half of the first one.
      EXPECT_EQ(exit, 0);
      EXPECT_EQ(StatusText(), kDone);
      EXPECT_EQ(out, complete_);
    }
  }
}

// A signal in the first moments, before the run has looked at the status
// file, must not leave the previous run's success line in it.
TEST_F(LargeRun, EarlySignalNeverLeavesThePreviousSuccess) {
  for (int delay_us : {0, 0, 0, 50, 100, 200, 400, 800, 1600, 3200}) {
    WriteFile(work_ / "out.csv", kPrevious);
    WriteFile(work_ / "status.txt", kDone);
    int pid = Start();
    AwaitProgramStart(pid);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(pid, SIGTERM);
    int exit = Wait(pid);
    SCOPED_TRACE("terminated " + std::to_string(delay_us) + " us after the start");
    EXPECT_EQ(exit, 143);
    EXPECT_EQ(StatusText(), kInterrupted);
    EXPECT_EQ(ReadFile(work_ / "out.csv"), kPrevious);
    EXPECT_EQ(Strays(), std::vector<std::string>{});
  }
}

// A signal once the new output is in place finds a run that has succeeded:
// the status file a pipe, whose reader comes only after the output is there.
TEST_F(LargeRun, SignalAfterTheOutputIsInPlaceReportsSuccess) {
  ASSERT_EQ(::mkfifo((work_ / "status.fifo").c_str(), 0600), 0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    WriteFile(work_ / "out.csv", kPrevious);
    int pid = Start({}, "status.fifo");
    auto deadline = steady_clock::now() + std::chrono::seconds(60);
    while (fs::file_size(work_ / "out.csv") != complete_.size() && steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The run now waits to open the status pipe.
    int reader = ::open((work_ / "status.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::kill(pid, SIGTERM);
    int exit = Wait(pid);
    char text[256];
    ssize_t n = ::read(reader, text, sizeof text);
    ::close(reader);
    std::string status(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(status.substr(0, std::string(kDone).size()), kDone);
    EXPECT_EQ(status.find("interrupted"), std::string::npos) << status;
    EXPECT_EQ(ReadFile(work_ / "out.csv"), complete_);
  }
}

// Failed writes that the system signals: a file-size limit, a closed
// standard output. Each is reported as a failed write and leaves nothing.
TEST_F(LargeRun, FileSizeLimitIsAFailedWrite) {
  WriteFile(work_ / "out.csv", kPrevious);
  int exit = Wait(Start(LimitFileSize));
  EXPECT_EQ(exit, 2);
  EXPECT_EQ(StatusText(), "2 Can't Process File:OUT.CSV\r\n");
  EXPECT_FALSE(FileExists(work_ / "out.csv"));  // a failed run leaves no output
  EXPECT_EQ(Strays(), std::vector<std::string>{});
}

// A failed update loses only what it was adding: the file stays as it was.
TEST_F(LargeRun, FailedUpdateLeavesTheFileItUpdatesAsItWas) {
  const std::string previous = complete_.substr(0, complete_.find("\n\"S100\",") + 1);
  WriteFile(work_ / "out.csv", previous);
  WriteFile(work_ / "run.par", ReadFile(work_ / "run.par") + "Update=YES\r\n");
  int exit = Wait(Start(LimitFileSize));
  EXPECT_EQ(exit, 2);
  EXPECT_EQ(StatusText(), "2 Can't Process File:OUT.CSV\r\n");
  EXPECT_EQ(ReadFile(work_ / "out.csv"), previous);
  EXPECT_EQ(Strays(), std::vector<std::string>{});
}

TEST_F(LargeRun, ClosedStandardOutputIsAFailedWriteOfWhatGoesThere) {
  auto closed_output = [] {
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(127);
    ::close(ends[0]);
    ::dup2(ends[1], 1);
    ::close(ends[1]);
  };
  // The report alone goes there: the conversion is not hurt.
  WriteFile(work_ / "out.csv", kPrevious);
  EXPECT_EQ(Wait(Start(closed_output)), 0);
  EXPECT_EQ(StatusText(), kDone);
  EXPECT_EQ(ReadFile(work_ / "out.csv"), complete_);
  EXPECT_EQ(Strays(), std::vector<std::string>{});

  // The price lines go there: they are lost.
  WriteFile(work_ / "run.par", "Service=PRODIGY\r\nDnldData=q.csv\r\n");
  EXPECT_EQ(Wait(Start(closed_output)), 2);
  EXPECT_EQ(StatusText(), "2 Can't Process File:standard output\r\n");
  EXPECT_EQ(Strays(), std::vector<std::string>{});
}

// A file per security into a folder that holds the previous run's set.
class FolderRun : public SignalledRun {
 protected:
  void SetUp() override {
    fs::create_directory(work_ / "out");
    Prepare("out\\", 255, 400);
    for (const auto& entry : fs::directory_iterator(work_ / "out")) {
      std::string name = entry.path().filename().string();
      names_.insert(name);
      complete_[name] = ReadFile(entry.path());
    }
    ASSERT_EQ(names_.size(), 255u);
  }
  void WritePreviousSet() {
    for (const std::string& name : names_) WriteFile(work_ / ("out/" + name), kPrevious);
  }
  // How many of the folder's files are new; fails on any other content.
  std::size_t NewFiles() {
    std::size_t fresh = 0;
    for (const std::string& name : names_) {
      std::string text = ReadFile(work_ / ("out/" + name));
      if (text != kPrevious) ++fresh;
      if (text != kPrevious && text != complete_[name]) ADD_FAILURE() << name << " is partial";
    }
    return fresh;
  }
  std::vector<std::string> FolderStrays() const { return Strays(work_ / "out", names_); }

  std::set<std::string> names_;
  std::map<std::string, std::string> complete_;
};

TEST_F(FolderRun, KilledOrTerminatedRunLeavesThePreviousSetWholeOrTheNewOne) {
  const std::vector<double> shares = KillShares(2 * full_run_);  // for each of two signals
  bool killed_in_the_middle = false;
  for (int signal : {SIGKILL, SIGTERM}) {
    for (double share : shares) {
      WritePreviousSet();
      WriteFile(work_ / "status.txt", kPreviousStatus);
      int pid = 0;
      int exit = StartAndSignal(signal, share, &pid);
      SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(share) +
                   " of a run, exit " + std::to_string(exit));
      std::size_t fresh = NewFiles();
      EXPECT_EQ(Strays(), std::vector<std::string>{});
      std::vector<std::string> strays = FolderStrays();
      // What earlier kills left a run removes once it gets to the folder.
      for (const std::string& stray : strays) EXPECT_NE(TemporaryOwner(stray), 0) << stray;
      if (signal == SIGTERM) {
        EXPECT_TRUE(fresh == 0 || fresh == names_.size()) << fresh << " of " << names_.size() << " files new";
        for (const std::string& stray : strays) EXPECT_NE(TemporaryOwner(stray), pid) << stray;
        if (exit == kSignalled + SIGTERM) {
          EXPECT_EQ(StatusText(), kPreviousStatus);  // before the program was there
        } else {
          EXPECT_EQ(StatusText(), fresh == names_.size() ? kDone : kInterrupted);
          EXPECT_EQ(exit, fresh == names_.size() ? 0 : 143);
        }
      } else if (fresh != 0 && fresh != names_.size()) {
        // Killed among the renames at the end: the files not yet renamed
        // wait in its staging folder.
        ASSERT_EQ(strays.size(), 1u);
        EXPECT_EQ(TemporaryOwner(strays[0]), pid);
        std::size_t staged = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work_ / ("out/" + strays[0])))
          ++staged;
        EXPECT_EQ(staged, names_.size() - fresh);
      } else if (fresh == 0 && !strays.empty()) {
        killed_in_the_middle = true;
      }
    }
  }
  EXPECT_TRUE(killed_in_the_middle) << "no kill came while the run was converting";
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(NewFiles(), names_.size());
  EXPECT_EQ(FolderStrays(), std::vector<std::string>{});
}

// Prices into a SQLite database: one transaction, rolled back by a signal.
class DatabaseRun : public SignalledRun {
 protected:
  void SetUp() override {
    // The previous database: one price of another run.
    WriteFile(work_ / "one.csv", "\"OLD\",\"03/09/93\",38.75,0,1,2,1,100,\"\"\r\n");
    WriteFile(work_ / "one.par", "Service=PRODIGY\r\nDnldData=one.csv\r\nOutputData=previous.db\r\n");
    ASSERT_EQ(RunQrfx({"--today", "1996-03-15", "one.par"}, work_.path()).exit_code, 0);
    Prepare("out.db", 8000, 50);
    complete_ = CountPrices(work_ / "out.db");
    ASSERT_EQ(complete_, 8000);  // a price per symbol and date
  }
  std::vector<std::string> Strays() const {
    return SignalledRun::Strays(
        work_.path(), {"q.csv", "run.par", "out.db", "status.txt", "one.csv", "one.par", "previous.db"});
  }

  long complete_ = 0;
};

TEST_F(DatabaseRun, TerminatedRunRollsBackAndLeavesNoJournal) {
  const std::vector<double> shares = KillShares(2 * full_run_);  // for each of two signals
  bool interrupted = false;
  for (int signal : {SIGTERM, SIGINT}) {
    for (double share : shares) {
      fs::copy_file(work_ / "previous.db", work_ / "out.db", fs::copy_options::overwrite_existing);
      int exit = StartAndSignal(signal, share);
      SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(share) +
                   " of a run, exit " + std::to_string(exit));
      EXPECT_EQ(Strays(), std::vector<std::string>{});  // no journal
      long count = CountPrices(work_ / "out.db");
      if (exit == 128 + signal) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(StatusText(), kInterrupted);
        interrupted = true;
      } else if (exit == 0) {
        EXPECT_EQ(count, complete_ + 1);
        EXPECT_EQ(StatusText(), kDone);
      } else {
        EXPECT_EQ(exit, kSignalled + signal);  // before the program was there
        EXPECT_EQ(count, 1);
      }
    }
  }
  EXPECT_TRUE(interrupted) << "no signal came while the run was converting";
}

TEST_F(DatabaseRun, KilledRunLeavesThePreviousPricesOrAllTheNew) {
  const std::vector<double> shares = KillShares(2 * full_run_);  // into a previous database and a new one
  for (bool created : {false, true}) {
    for (double share : shares) {
      fs::remove(work_ / "out.db");
      if (!created) fs::copy_file(work_ / "previous.db", work_ / "out.db");
      int exit = StartAndSignal(SIGKILL, share);
      SCOPED_TRACE(std::string(created ? "new" : "previous") + " database, killed after " +
                   std::to_string(share) + " of a run, exit " + std::to_string(exit));
      // SQLite's own journal rolls back what the kill left half-written.
      long count = CountPrices(work_ / "out.db");
      if (created) {
        EXPECT_TRUE(count == -1 || count == 0 || count == complete_) << count;
      } else {
        EXPECT_TRUE(count == 1 || count == complete_ + 1) << count;
      }
      // SQLite keeps its journal until the next write, which is its own business.
      for (const std::string& stray : Strays()) EXPECT_EQ(stray, "out.db-journal");
    }
  }
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(Strays(), std::vector<std::string>{});
}

// A MetaStock directory of more than 255 securities written over the
// previous directory: a kill at any moment leaves the previous one or the
// complete new one, file for file.
class MetaStockRun : public SignalledRun {
 protected:
  using Snapshot = std::map<std::string, std::string>;
  void SetUp() override {
    WriteFile(work_ / "one.csv", "\"OLD\",\"03/09/93\",38.75,0,1,2,1,100,\"\"\r\n");
    WriteFile(work_ / "one.par",
              "Service=PRODIGY\r\nDnldData=one.csv\r\nOutputData=ms\r\nOutputStyle=METASTOCK\r\n");
    ASSERT_EQ(RunQrfx({"--today", "1996-03-15", "one.par"}, work_.path()).exit_code, 0);
    previous_ = Take();
    ASSERT_EQ(previous_.count("MASTER"), 1u);
    Prepare("ms", 300, 200, "OutputStyle=METASTOCK\r\n");
    complete_ = Take();
    ASSERT_EQ(complete_.count("XMASTER"), 1u);
    ASSERT_EQ(complete_.count("F300.MWD"), 1u);
  }
  // Every file of the directory by name.
  Snapshot Take() const {
    Snapshot files;
    if (!fs::is_directory(work_ / "ms")) return files;
    for (const auto& entry : fs::directory_iterator(work_ / "ms"))
      files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
  }
  void RestorePrevious() { Restore(previous_); }
  void Restore(const Snapshot& snapshot) {
    fs::remove_all(work_ / "ms");
    fs::create_directory(work_ / "ms");
    for (const auto& [name, bytes] : snapshot) WriteFile(work_ / ("ms/" + name), bytes);
  }
  std::vector<std::string> Strays() const {
    return SignalledRun::Strays(work_.path(), {"q.csv", "run.par", "ms", "status.txt", "one.csv", "one.par"});
  }

  Snapshot previous_;
  Snapshot complete_;
};

TEST_F(MetaStockRun, KilledOrTerminatedRunLeavesThePreviousDirectoryOrTheWholeNewOne) {
  const std::vector<double> shares = KillShares(2 * full_run_);  // for each of two signals
  bool killed_in_the_middle = false;
  for (int signal : {SIGKILL, SIGTERM}) {
    for (double share : shares) {
      RestorePrevious();
      int pid = 0;
      const int exit = StartAndSignal(signal, share, &pid);
      SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(share) +
                   " of a run, exit " + std::to_string(exit));
      const Snapshot now = Take();
      EXPECT_TRUE(now == previous_ || now == complete_) << now.size() << " files";
      // What a kill leaves is its hidden staging folder, which a later run
      // removes once it gets to the folder; a signal the program catches
      // leaves nothing of its own.
      for (const std::string& stray : Strays()) {
        EXPECT_NE(TemporaryOwner(stray), 0) << stray;
        if (signal == SIGTERM) {
          EXPECT_NE(TemporaryOwner(stray), pid) << stray;
        }
        killed_in_the_middle = killed_in_the_middle || (now == previous_ && TemporaryOwner(stray) == pid);
      }
    }
  }
  EXPECT_TRUE(killed_in_the_middle) << "no kill came while the run was converting";
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(Take(), complete_);
  EXPECT_EQ(Strays(), std::vector<std::string>{});
}

// An update killed at any moment leaves the directory it adds to as it
// was, or with all the new securities added (then the directory a whole
// run writes, file for file).
TEST_F(MetaStockRun, KilledUpdateLeavesTheDirectoryAsItWasOrUpdatedWhole) {
  // The first half of the securities, as a run of the same form wrote them.
  const std::string all = ReadFile(work_ / "q.csv");
  WriteFile(work_ / "one.csv", all.substr(0, all.find("\"S150\",")));
  fs::remove_all(work_ / "ms");
  ASSERT_EQ(RunQrfx({"--today", "1996-03-15", "one.par"}, work_.path()).exit_code, 0);
  const Snapshot half = Take();
  ASSERT_EQ(half.count("XMASTER"), 0u);
  WriteFile(work_ / "run.par", ReadFile(work_ / "run.par") + "Update=YES\r\n");
  const std::vector<double> shares = KillShares(full_run_);
  bool killed_in_the_middle = false;
  for (double share : shares) {
    Restore(half);
    const int exit = StartAndSignal(SIGKILL, share);
    SCOPED_TRACE("killed after " + std::to_string(share) + " of an update, exit " + std::to_string(exit));
    const Snapshot now = Take();
    ASSERT_TRUE(now == half || now == complete_) << now.size() << " files";
    if (now == half && exit == kSignalled + SIGKILL) killed_in_the_middle = true;
  }
  EXPECT_TRUE(killed_in_the_middle) << "no kill came while the update was converting";
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(Take(), complete_);
  ASSERT_EQ(Wait(Start()), 0);
  EXPECT_EQ(Take(), complete_) << "a second update adds nothing";
  EXPECT_EQ(Strays(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qrfx::test
