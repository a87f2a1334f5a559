#include "platform/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/output_file.h"

namespace qrfx {
namespace {

constexpr std::size_t kMaxPath = 4096;
constexpr int kSlots = 8;
constexpr std::size_t kMaxNote = 256;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct CleanupRecord {
  char remove[kSlots][kMaxPath + 1];
  bool used[kSlots];
  char note_target[kMaxPath + 1];
  char note_temp[kMaxPath + 1];
  char note_text[kMaxNote];
  std::size_t note_size;
  bool note_direct;
};

// The signal handler's only way to the program's files (see the header).
CleanupRecord g_cleanup{};

// Keeps the three signals away while the record changes.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

bool CopyPath(char* out, const std::string& path) {
  if (path.size() > kMaxPath) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Only async-signal-safe calls from here on.
void OnSignal(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_cleanup.used[i]) ::unlink(g_cleanup.remove[i]);
  if (g_cleanup.note_target[0] != '\0') {
    if (g_cleanup.note_direct) {
      int fd = ::open(g_cleanup.note_target, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        WriteAll(fd, g_cleanup.note_text, g_cleanup.note_size);
        ::close(fd);
      }
    } else {
      int fd = ::open(g_cleanup.note_temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd >= 0) {
        WriteAll(fd, g_cleanup.note_text, g_cleanup.note_size);
        bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (!synced || ::rename(g_cleanup.note_temp, g_cleanup.note_target) != 0)
          ::unlink(g_cleanup.note_temp);
      }
    }
  }
  ::_exit(128 + sig);
}

}  // namespace

void InstallInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

int AddRemoveOnInterrupt(const std::string& real_path) {
  SignalsBlocked blocked;
  for (int i = 0; i < kSlots; ++i) {
    if (g_cleanup.used[i]) continue;
    if (!CopyPath(g_cleanup.remove[i], real_path)) return -1;
    g_cleanup.used[i] = true;
    return i;
  }
  return -1;
}

void DropRemoveOnInterrupt(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  SignalsBlocked blocked;
  g_cleanup.used[slot] = false;
}

void SetInterruptNote(const std::string& real_target, std::string_view text) {
  SignalsBlocked blocked;
  g_cleanup.note_target[0] = '\0';
  if (real_target.empty() || text.size() > kMaxNote) return;
  std::string target = FollowLinks(real_target);
  struct stat st {};
  g_cleanup.note_direct = ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (!CopyPath(g_cleanup.note_temp, TemporaryNameFor(target, kSlots))) return;
  std::memcpy(g_cleanup.note_text, text.data(), text.size());
  g_cleanup.note_size = text.size();
  CopyPath(g_cleanup.note_target, target);
}

}  // namespace qrfx
