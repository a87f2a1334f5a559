// A large conversion ended by a signal at many moments: whatever the moment,
// the output's name holds the previous file or the complete new one, never a
// part, and the status file never claims success for a run that did not end.
// QRFX_KILL_POINTS sets how many moments are tried (scripts/kill-test.sh runs
// many more than CI does).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "test_support.h"

namespace qrfx::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

const char kPrevious[] = "previous output\r\n";
const char kPreviousStatus[] = "1 Invalid/Undefined Parameter:Dnld Data\r\n";
const char kDone[] = "0 No errors.\r\n";
const char kInterrupted[] = "2 Conversion interrupted.\r\n";

// As many moments as fit in a few seconds (a sanitizer build converts more
// slowly), unless QRFX_KILL_POINTS says.
int KillPoints(steady_clock::duration full_run) {
  if (const char* text = std::getenv("QRFX_KILL_POINTS"); text && std::atoi(text) > 0) return std::atoi(text);
  auto fit =
      std::chrono::seconds(3) / std::max(full_run, steady_clock::duration(std::chrono::milliseconds(1)));
  return static_cast<int>(std::clamp<decltype(fit)>(fit, 6, 16));
}

// A Prodigy download of many prices, and the output it converts to.
class LargeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string download;
    for (int i = 0; i < 400000; ++i)
      download +=
          "\"S" + std::to_string(i / 50) + "\",\"03/09/93\",38.75,0,1,2,1," + std::to_string(i) + ",\"\"\r\n";
    WriteFile(work_ / "q.csv", download);
    WriteFile(work_ / "run.par", "Service=PRODIGY\r\nDnldData=q.csv\r\nOutputData=out.csv\r\n");
    auto start = steady_clock::now();
    ASSERT_EQ(Wait(Start()), 0);
    full_run_ = steady_clock::now() - start;
    complete_ = ReadFile(work_ / "out.csv");
    ASSERT_GT(complete_.size(), 10u << 20);
  }

  int Start() {
    return StartQrfx({"--today", "1996-03-15", "run.par", "status.txt"}, work_.path(), "/dev/null",
                     "/dev/null");
  }
  // The exit status, or kSignalled + the signal that ended the process.
  static constexpr int kSignalled = 1000;
  static int Wait(int pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalled + WTERMSIG(status);
  }
  // Ends a run after the given share of a whole run's time.
  int RunAndSignal(int signal, double share) {
    WriteFile(work_ / "out.csv", kPrevious);
    WriteFile(work_ / "status.txt", kPreviousStatus);
    int pid = Start();
    std::this_thread::sleep_for(std::chrono::duration_cast<steady_clock::duration>(full_run_ * share));
    ::kill(pid, signal);
    return Wait(pid);
  }
  std::string StatusText() const {
    return FileExists(work_ / "status.txt") ? ReadFile(work_ / "status.txt") : "(none)";
  }
  // Files other than the run's own: temporary files left behind.
  std::vector<std::string> Strays() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_.path())) {
      std::string name = entry.path().filename().string();
      if (name != "q.csv" && name != "run.par" && name != "out.csv" && name != "status.txt")
        names.push_back(name);
    }
    return names;
  }

  TempDir work_;
  steady_clock::duration full_run_{};
  std::string complete_;
};

TEST_F(LargeRun, KilledRunLeavesThePreviousOutputOrTheWholeNewOne) {
  const int points = KillPoints(full_run_);
  bool killed_in_the_middle = false;
  for (int i = 0; i <= points; ++i) {
    double share = 1.2 * i / points;
    int exit = RunAndSignal(SIGKILL, share);
    std::string out = ReadFile(work_ / "out.csv");
    std::string status = StatusText();
    SCOPED_TRACE("killed after " + std::to_string(share) + " of a run, exit " + std::to_string(exit));
    ASSERT_TRUE(out == kPrevious || out == complete_) << "a partial output of " << out.size() << " bytes";
    ASSERT_TRUE(status == "(none)" || status == kPreviousStatus || status == kDone) << status;
    if (status == kDone) {
      EXPECT_EQ(out.size(), complete_.size());
    }
    if (out == kPrevious && status == "(none)") killed_in_the_middle = true;
    for (const std::string& stray : Strays()) fs::remove(work_ / stray);  // a kill leaves its temporary file
  }
  EXPECT_TRUE(killed_in_the_middle) << "no kill came while the run was converting";
}

TEST_F(LargeRun, TerminatedRunSaysSoAndLeavesNoTemporaryFile) {
  const int points = KillPoints(full_run_);
  bool interrupted = false;
  for (int i = 0; i <= points; ++i) {
    double share = 1.2 * i / points;
    int exit = RunAndSignal(SIGTERM, share);
    std::string out = ReadFile(work_ / "out.csv");
    std::string status = StatusText();
    SCOPED_TRACE("terminated after " + std::to_string(share) + " of a run, exit " + std::to_string(exit));
    ASSERT_TRUE(out == kPrevious || out == complete_) << "a partial output of " << out.size() << " bytes";
    if (exit == 143) {
      // The handler ran: it removed the temporary file and, once the run had
      // taken the status file over, said so there.
      EXPECT_EQ(Strays(), std::vector<std::string>{});
      if (status == kPreviousStatus) {
        EXPECT_EQ(out, kPrevious);
      } else if (status == kDone) {
        // The signal came after the run had written its last line.
        EXPECT_EQ(out, complete_);
      } else {
        EXPECT_EQ(status, kInterrupted);
        interrupted = true;
      }
    } else if (exit == 0) {
      EXPECT_EQ(out, complete_);
      EXPECT_EQ(status, kDone);
    } else {
      // Ended before the program took the signal over.
      EXPECT_EQ(exit, kSignalled + SIGTERM);
      EXPECT_EQ(out, kPrevious);
    }
    for (const std::string& stray : Strays()) fs::remove(work_ / stray);
  }
  EXPECT_TRUE(interrupted) << "no signal came while the run was converting";
}

TEST_F(LargeRun, InterruptAndHangUpEndItTheSameWay) {
  for (int signal : {SIGINT, SIGHUP}) {
    int exit = RunAndSignal(signal, 0.5);
    SCOPED_TRACE("signal " + std::to_string(signal) + ", exit " + std::to_string(exit));
    std::string out = ReadFile(work_ / "out.csv");
    ASSERT_TRUE(out == kPrevious || out == complete_) << "a partial output of " << out.size() << " bytes";
    if (exit == 128 + signal) {
      EXPECT_TRUE(StatusText() == kInterrupted || (StatusText() == kDone && out == complete_))
          << StatusText();
      EXPECT_EQ(Strays(), std::vector<std::string>{});
    } else {
      // The run was quicker than the half of the first one.
      EXPECT_EQ(exit, 0);
      EXPECT_EQ(StatusText(), kDone);
    }
  }
}

}  // namespace
}  // namespace qrfx::test
