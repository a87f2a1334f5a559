/*
 * Removes unfinished files and leaves a short note when SIGINT, SIGTERM or SIGHUP ends the
 * process. The program records in g_cleanup what to remove and write, and OnSignal leads to
 * EndForSignal, which acts on that record and exits. Paths and note text change only with the
 * signals blocked, so a handler on the same thread never meets half a change.
 * InstallInterruptCleanup begins with one deferral, which ReleaseStartHold ends. Each
 * DeferInterrupts needs its ResumeInterrupts, and a signal that comes between them is acted on at
 * the last resume.
 */
#include "platform/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/temporary_name.h"

namespace qrfx {
namespace {

constexpr std::size_t kMaxPath = 4096;
constexpr int kSlots = 8;
constexpr std::size_t kMaxNote = 256;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Fixed arrays, since a signal handler must not allocate memory. An empty staging or note_target
// means there is none.
struct CleanupRecord {
  char remove[kSlots][kMaxPath + 1];
  bool used[kSlots];
  char staging[kMaxPath + 1];
  std::atomic<int> staged_count;
  char note_target[kMaxPath + 1];
  char note_temp[kMaxPath + 1];
  char note_text[kMaxNote];
  std::size_t note_size;
  bool note_direct;
  std::atomic<int> exit_status;  // -1: 128 + the signal's number
  std::atomic<int> deferred;     // nesting depth of DeferInterrupts
  std::atomic<int> pending;      // the signal that came while deferred, 0 when none
  bool start_hold;
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads these");

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

// The signal handler's only way to the program's files (see the header).
CleanupRecord g_cleanup{};

// Keeps the three signals away while the record changes.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set = InterruptSignals();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  // Restoring the earlier mask instead of unblocking keeps the signals held when the caller had
  // blocked them already.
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

// Removes the staged files "<folder>/<n>" and the folder.
void RemoveStaged() {
  if (g_cleanup.staging[0] == '\0') return;
  char path[kMaxPath + 24];
  std::size_t folder = std::strlen(g_cleanup.staging);
  std::memcpy(path, g_cleanup.staging, folder);
  path[folder] = '/';
  for (int i = g_cleanup.staged_count.load(); i-- > 0;) {
    char digits[16];
    std::size_t n = 0;
    // Digits come out last first and are then reversed: 12 gives "2", "1" and becomes "12". The n
    // == 0 test lets 0 give one digit.
    for (int v = i; n == 0 || v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    for (std::size_t k = 0; k < n; ++k) path[folder + 1 + k] = digits[n - 1 - k];
    path[folder + 1 + n] = '\0';
    ::unlink(path);
  }
  ::rmdir(g_cleanup.staging);
}

// Only async-signal-safe calls from here on.
[[noreturn]] void EndForSignal(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_cleanup.used[i]) ::unlink(g_cleanup.remove[i]);
  RemoveStaged();
  if (g_cleanup.note_target[0] != '\0') {
    if (g_cleanup.note_direct) {
      // A FIFO with no reader makes this open fail at once; without O_NONBLOCK the exit would
      // hang.
      int fd = ::open(g_cleanup.note_target, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        WriteAll(fd, g_cleanup.note_text, g_cleanup.note_size);
        ::close(fd);
      }
    } else {
      // The text goes to a second file that is synced and then renamed over the target, so a
      // failed open, sync or rename leaves the earlier target as it was.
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
  // SIGINT is 2, so with no status set the process exits with 130.
  int status = g_cleanup.exit_status.load();
  ::_exit(status >= 0 ? status : 128 + sig);
}

void OnSignal(int sig) {
  if (g_cleanup.deferred.load() > 0) {
    int none = 0;
    // Only the first signal is kept: with SIGINT pending, a later SIGTERM changes nothing.
    g_cleanup.pending.compare_exchange_strong(none, sig);
    // Deferred until now, and the last deferral ended meanwhile.
    if (g_cleanup.deferred.load() > 0) return;
    sig = g_cleanup.pending.load();
  }
  EndForSignal(sig);
}

}  // namespace

void HoldInterrupts() {
  sigset_t set = InterruptSignals();
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseHeldInterrupts() {
  sigset_t set = InterruptSignals();
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void InstallInterruptCleanup() {
  {
    SignalsBlocked blocked;
    g_cleanup.exit_status = -1;
    g_cleanup.start_hold = true;
    ++g_cleanup.deferred;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // A deferred signal returns to what it interrupted: a read or write goes on.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
  ReleaseHeldInterrupts();  // a signal held so far now waits for the status file
}

void ReleaseStartHold() {
  if (!g_cleanup.start_hold) return;
  // Cleared so that a second call cannot end a deferral begun elsewhere.
  g_cleanup.start_hold = false;
  ResumeInterrupts();
}

// By default both signals end the process; ignored, they let the failing write return an error
// instead.
void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// Returns a slot for DropRemoveOnInterrupt, or -1 when all slots are taken or the path is longer
// than kMaxPath. DropRemoveOnInterrupt ignores a -1, so the result can be passed on unchecked.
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

bool SetStagingOnInterrupt(const std::string& real_folder, int count) {
  SignalsBlocked blocked;
  g_cleanup.staged_count = count;
  if (real_folder == g_cleanup.staging) return true;
  // Emptied before the copy, so that a path too long leaves no folder to remove rather than the
  // earlier one.
  g_cleanup.staging[0] = '\0';
  return CopyPath(g_cleanup.staging, real_folder);
}

void SetInterruptNote(const std::string& real_target, std::string_view text) {
  SignalsBlocked blocked;
  // Emptied here and filled last, so each early return leaves no note; an empty real_target is
  // thus the way to cancel one.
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

void SetInterruptOutcome(std::string_view text, int exit_status) {
  SignalsBlocked blocked;
  if (text.size() <= kMaxNote) {
    std::memcpy(g_cleanup.note_text, text.data(), text.size());
    g_cleanup.note_size = text.size();
  }
  g_cleanup.exit_status = exit_status;
}

void DeferInterrupts() { ++g_cleanup.deferred; }

void ResumeInterrupts() {
  int sig = 0;
  {
    SignalsBlocked blocked;
    // With two nested deferrals the first call lowers the count from 2 to 1 and leaves a pending
    // signal waiting; the second reaches 0 and picks it up. The test for a positive count keeps an
    // unpaired call from going below 0.
    if (g_cleanup.deferred.load() > 0 && --g_cleanup.deferred == 0) sig = g_cleanup.pending.load();
  }
  if (sig != 0) {
    SignalsBlocked blocked;  // the handler is not to start the same end again
    EndForSignal(sig);
  }
}

// Lets work done under a deferral learn that a signal is waiting; pending is not reset, so this
// stays true.
bool InterruptPending() { return g_cleanup.pending.load() != 0; }

}  // namespace qrfx
