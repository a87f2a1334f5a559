/*
 * Gives tests scratch folders, whole-file reading and writing, and two ways to run a conversion:
 * in the test's own process or as the real executable. RunParameterText takes the first way,
 * writing the parameter text, running it guarded and then gathering the files and window text it
 * finds. RunQrfx takes the second: StartQrfx forks and sends the child's output to files, and
 * RunQrfx waits before it reads them back. The other helpers ask the environment and the shell
 * about folders and tools.
 */
#include "test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "shell/start_shell.h"

namespace qrfx::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs this writable string.
  std::string tmpl = (fs::temp_directory_path() / "qrfx-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Let removal through read-only folders that a test made.
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // is_directory follows links, and so would the permission change, which could then reach
    // outside the tree. Permissions are added before the iterator steps into the folder.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  // A missing file reads as an empty string; ask FileExists to tell the two apart.
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path, ec));
}

void CopyTree(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// conv is declared after console and clock, so both are built before it and outlive it.
TestConversion::TestConversion(CivilDate today) : clock(today), conv(console, clock) {
  conv.paths.MapDrive('C', dir.path());
}

void TestConversion::SetParameterFile(const std::string& text) {
  WriteFile(Path("RUN.PAR"), text);
  conv.ParameterFileName = Path("RUN.PAR");
}

RunOutcome RunParameterText(TestConversion& t, const std::string& par_text) {
  t.SetParameterFile(par_text);
  t.conv.StatusFileName = t.Path("STATUS.TXT");
  const Status run = RunGuarded(t.conv);
  auto read_or_none = [](const std::string& path) { return FileExists(path) ? ReadFile(path) : "(none)"; };
  RunOutcome r;
  r.output = read_or_none(t.Path("OUT.CSV"));
  r.window = t.console.text();
  r.status = read_or_none(t.Path("STATUS.TXT"));
  r.exit_code = run.fatal() ? run.fatal_number() : 0;
  r.exit_status = ExitStatus(t.conv);
  return r;
}

namespace {

std::string Drain(int fd) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

int StartQrfx(const std::vector<std::string>& args, const std::string& cwd, const std::string& out_path,
              const std::string& err_path, const std::function<void()>& in_child) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // Changing folder first makes relative output names resolve in cwd. The child leaves by _exit,
    // so it does not run the parent's exit handlers or flush its copied buffers.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (in_child) in_child();
    std::vector<char*> argv;
    // execv wants writable char pointers, so the arguments are copied into strings that live until
    // the program is replaced.
    std::string binary = QRFX_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

ProcessResult RunQrfx(const std::vector<std::string>& args, const std::string& cwd) {
  // Captured output gets a folder of its own, which keeps cwd free of extra files for tests that
  // list it.
  TempDir capture;
  std::string out_path = capture / "out", err_path = capture / "err";
  pid_t pid = StartQrfx(args, cwd, out_path, err_path);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProcessResult r;
  // Death by a signal is reported as shells do: signal 9 gives 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int fd = ::open(out_path.c_str(), O_RDONLY);
  r.out = Drain(fd);
  ::close(fd);
  fd = ::open(err_path.c_str(), O_RDONLY);
  r.err = Drain(fd);
  ::close(fd);
  return r;
}

std::string SourceDir() { return QRFX_SOURCE_DIR; }

std::string RealDataDir() {
  const char* env = std::getenv("QRFX_REALDATA");
  if (env && *env) return env;
  return SourceDir() + "/../shared/realdata";
}

bool HaveTool(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::pair<int, std::string> Shell(const std::string& dir, const std::string& command) {
  std::string out = dir + "/.shell-out";
  // The parentheses make the redirection cover the whole command, even one with several parts.
  int status = std::system(("cd '" + dir + "' && (" + command + ") >'" + out + "' 2>&1").c_str());
  std::string text = ReadFile(out);
  std::filesystem::remove(out);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

std::string PythonWithPandas() {
  // The first python3 on the PATH may lack pandas while the system's has it, so both are tried.
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (std::system((std::string(python) + " -c 'import pandas' >/dev/null 2>&1").c_str()) == 0)
      return python;
  }
  return {};
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final line end adds no empty line: "b\na\n" gives "a" and "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace qrfx::test
