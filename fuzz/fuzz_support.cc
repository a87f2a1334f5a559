/*
 * Gives the fuzz targets a scratch directory, plain file helpers and the checks on a finished run.
 * The directory is made on first use, becomes the working directory and is removed at normal exit.
 * FuzzConversion maps drive C to it, so a target can write a file through ScratchPath and name it
 * to the conversion as a C: path. A setup step or check that fails aborts the process.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <system_error>

#include "core/run_files.h"

namespace qrfx::fuzz {
namespace {

// In memory where the machine offers it: each input writes a few files, and
// truncating a file on disk can wait for its last write to reach the disk.
std::string MakeScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = base && *base ? base : "/tmp";
  // A writable /dev/shm wins even when TMPDIR is set.
  if (::access("/dev/shm", W_OK) == 0) folder = "/dev/shm";
  std::string pattern = folder + "/qrfx-fuzz-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real directory name
  // afterwards.
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

void RemoveScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDir(), ignored);
}

}  // namespace

const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string d = MakeScratchDir();
    // Relative paths the input names (a TELEFILE line, "QRTMP.DNL") stay in here.
    if (::chdir(d.c_str()) != 0) {
      std::perror(d.c_str());
      std::abort();
    }
    return d;
  }();
  // Registered after dir is built: exit handlers and static destructors run in reverse order, so
  // the removal still finds the string alive. An abort skips it and leaves the directory and its
  // files behind.
  static const bool registered = [] { return std::atexit(RemoveScratchDir) == 0; }();
  (void)registered;
  return dir;
}

std::string ScratchPath(std::string_view name) { return ScratchDir() + "/" + std::string(name); }

void WriteBytes(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  while (!bytes.empty()) {
    // write may take only part of the bytes, so the loop goes on with what is left.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

// A file that cannot be opened reads as empty; PathExists tells a missing file from an empty one.
std::string ReadBytes(const std::string& path) {
  std::string out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void RemovePath(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

FuzzConversion::FuzzConversion(CivilDate today) : clock(today), conv(console, clock) {
  conv.paths.MapDrive('C', ScratchDir());
}

void CheckRunEnded(const FuzzConversion& run, const std::string& status_path) {
  const Conversion& conv = run.conv;
  FUZZ_CHECK(!conv.run_in_progress);
  FUZZ_CHECK(!RunOutputIsOpen(conv));
  FUZZ_CHECK(!conv.download.file.IsOpen());
  const std::int16_t code = conv.report.StatusCode;
  FUZZ_CHECK(code == 0 || code == 1 || code == 2);

  if (!status_path.empty()) {
    char digits[8];
    // to_chars writes no terminating zero, so the string is built from the returned end.
    char* end = std::to_chars(digits, digits + sizeof digits, code).ptr;
    std::string expected(digits, end);
    expected += ' ';
    expected += conv.report.StatusMessage.view();
    expected += "\r\n";
    FUZZ_CHECK(ReadBytes(status_path) == expected);
    // Code 0 requires this exact message, but the message is not ruled out for other codes.
    FUZZ_CHECK(code != 0 || conv.report.StatusMessage == "No errors.");
  }

  const std::string& text = run.console.text();
  FUZZ_CHECK(text.rfind("\n+-", 0) == 0);  // the banner comes first
  static constexpr std::string_view kBorder =
      "+----------------------------------------------------------------------------+\n";
  std::string_view tail(text);
  // Leaves room for the border plus one final character, so that the subtraction below cannot wrap
  // around. That last character is dropped without being looked at.
  FUZZ_CHECK(tail.size() >= kBorder.size() + 1);
  tail.remove_suffix(1);
  FUZZ_CHECK(tail.substr(tail.size() - kBorder.size()) == kBorder);
  FUZZ_CHECK(text.find("|Conversion complete.") != std::string::npos);
}

void CheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace qrfx::fuzz
