#pragma once
// qrfx in a tmux pane: keys go in with send-keys, the screen comes back with
// capture-pane. Each session has a tmux server of its own; tests wait for
// what they expect instead of sleeping.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace qrfx::test {

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string RunShell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// qrfx in a tmux pane of a fixed size; the pane's shell notes the exit
// status and the terminal settings before and after.
class Session {
 public:
  /// env: assignments such as "NO_COLOR=1" that qrfx is started with.
  Session(const std::string& cwd, const std::string& args, int columns = 100, int rows = 40,
          const std::string& env = "")
      : cwd_(cwd) {
    static int count = 0;
    socket_ = "qrfx-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    // The shell outlives a Ctrl-C meant for qrfx (a trap is not inherited).
    std::string script = "trap true INT; rm -f exit.txt stty.after; stty -g > stty.before; " + env + " " +
                         Quote(QRFX_BINARY) + " " + args +
                         "; st=$?; stty -g > stty.after; echo $st > exit.txt; sleep 60";
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
         Quote(cwd) + " " + Quote("sh -c " + Quote(script)));
  }
  ~Session() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args) const {
    return RunShell("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
  }
  std::string Screen() const { return Tmux("capture-pane -p"); }
  /// The screen with the escape sequences of its colours and attributes.
  std::string ScreenWithAttributes() const { return Tmux("capture-pane -p -e"); }
  /// The process id of qrfx (the pane's shell's child); 0 when none runs.
  int QrfxPid() const {
    std::string shell = Tmux("list-panes -F '#{pane_pid}'");
    std::string child = RunShell("pgrep -P " + std::to_string(std::atoi(shell.c_str())) + " 2>/dev/null");
    return std::atoi(child.c_str());
  }
  /// The screen's rows.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::string s = Screen();
    std::size_t from = 0;
    for (std::size_t nl; (nl = s.find('\n', from)) != std::string::npos; from = nl + 1)
      rows.push_back(s.substr(from, nl - from));
    return rows;
  }
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
  void Type(const std::string& text) const { Tmux("send-keys -l " + Quote(text)); }

  /// Polls the screen until the test holds; false after the timeout.
  bool WaitFor(const std::function<bool(const std::string&)>& test, double seconds = 10) const {
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (true) {
      if (test(Screen())) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
  bool WaitForText(const std::string& text, double seconds = 10) const {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
  }
  bool WaitForGone(const std::string& text, double seconds = 10) const {
    return WaitFor([&](const std::string& s) { return s.find(text) == std::string::npos; }, seconds);
  }
  /// The program's exit status once it has ended; -1 after the timeout.
  int WaitForExit(double seconds = 10) const {
    std::string path = cwd_ + "/exit.txt";
    for (int i = 0; i < seconds * 50; ++i) {
      if (FileExists(path)) {
        std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n') return std::stoi(text);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool TerminalRestored() const { return ReadFile(cwd_ + "/stty.before") == ReadFile(cwd_ + "/stty.after"); }

 private:
  std::string cwd_;
  std::string socket_;
};

/// A Prodigy download fed through a FIFO: a run reading it goes on for as
/// long as the feed writes (50 prices every few milliseconds), and ends when
/// the feed stops.
class PriceFeed {
 public:
  explicit PriceFeed(const std::string& fifo) {
    ::signal(SIGPIPE, SIG_IGN);
    ok_ = ::mkfifo(fifo.c_str(), 0600) == 0;
    writer_ = std::thread([this, fifo] { Write(fifo); });
  }
  ~PriceFeed() {
    Stop();
    writer_.join();
  }
  bool ok() const { return ok_; }
  /// Ends the download: the run then reaches the end of its file.
  void Stop() { stop_ = true; }
  static std::string Header() {
    return "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\"\n";
  }

 private:
  void Write(const std::string& fifo) {
    // Without a reader yet the open fails at once; it is tried until qrfx reads.
    int fd = -1;
    while (ok_ && fd < 0 && !stop_) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto put = [&](const std::string& text) {
      return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    bool ok = put(Header());
    for (int i = 0; ok && !stop_; ++i) {
      std::string burst;
      for (int j = 0; j < 50; ++j)
        burst += "\"S" + std::to_string(i) + "\",\"03/09/93\",12.5,0,12,13,12,100,\"   \"\n";
      ok = put(burst);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
  }

  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

}  // namespace qrfx::test
