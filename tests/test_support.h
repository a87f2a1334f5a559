#pragma once
// Helpers shared by the tests: temporary folders, files, a Conversion wired
// to a recording console, and running the real executable.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/stream_console.h"
#include "core/conversion.h"
#include "platform/clock.h"

namespace qrfx::test {

/// A fresh folder below the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// path()/name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
/// Copies a folder tree into another (which must exist).
void CopyTree(const std::string& from, const std::string& to);

/// A Conversion with a recording console and a fixed date, working in a temp folder
/// whose drive C: is mapped there too.
struct TestConversion {
  explicit TestConversion(CivilDate today = {1996, 3, 15});
  TempDir dir;
  RecordingConsole console;
  FixedClock clock;
  Conversion conv;
  /// dir/name, for the parameter file and inputs.
  std::string Path(const std::string& name) const { return dir / name; }
  /// Writes a parameter file and points ParameterFileName at it.
  void SetParameterFile(const std::string& text);
};

/// What a run left behind: OUT.CSV, the window text, STATUS.TXT ("(none)"
/// when a file is absent), the exit code of an error that ended the program
/// and the program's exit status after the run.
struct RunOutcome {
  std::string output;
  std::string window;
  std::string status;
  int exit_code = 0;
  int exit_status = 0;
};

/// Runs a parameter file of this text as the shell does (RunGuarded, with the
/// status file STATUS.TXT in the test folder) and collects what it left.
RunOutcome RunParameterText(TestConversion& t, const std::string& par_text);

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

/// Runs the qrfx executable in cwd with the arguments; stdin is /dev/null.
ProcessResult RunQrfx(const std::vector<std::string>& args, const std::string& cwd);
/// Starts it without waiting, standard output and error into the files named,
/// in_child called in the new process just before the program starts; the
/// process id, for waitpid.
int StartQrfx(const std::vector<std::string>& args, const std::string& cwd, const std::string& out_path,
              const std::string& err_path, const std::function<void()>& in_child = {});

/// The source tree, for fixtures.
std::string SourceDir();
/// The real MetaStock directories: QRFX_REALDATA, by default ../shared/realdata beside the checkout.
std::string RealDataDir();

/// The lines of a text (line ends removed, "\r" kept), sorted: the same
/// prices whatever order they came in.
std::vector<std::string> SortedLines(const std::string& text);

/// True when the shell finds command.
bool HaveTool(const std::string& command);
/// Runs a shell command in dir; its standard output and error together, and its exit status.
std::pair<int, std::string> Shell(const std::string& dir, const std::string& command);
/// A Python that has pandas (Debian's python3-pandas belongs to the system's
/// python3), or empty when there is none.
std::string PythonWithPandas();
/// True in CI (CI set), where a missing tool or data set fails a test instead of skipping it.
bool InCi();

}  // namespace qrfx::test

// Skips the test where what it needs is missing, but fails it in CI, which
// must have everything the tests use.
#define QRFX_SKIP_OR_FAIL(why)                 \
  do {                                         \
    if (::qrfx::test::InCi()) FAIL() << (why); \
    GTEST_SKIP() << (why);                     \
  } while (false)
