#include "console/terminal_type.h"

#include <unistd.h>

// term.h defines a macro for every capability name, so it stays in this file.
#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace qrfx {

bool TerminalTypeUsable(int fd, std::string* why) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *why = "TERM is not set";
    return false;
  }
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) {
    *why = err == 0 ? "the terminal type '" + std::string(term) + "' is unknown"
                    : "the terminal database cannot be found";
    return false;
  }
  const char* cup = tigetstr("cup");
  // curses marks a capability that is not a string with (char*)-1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    *why = "the terminal type '" + std::string(term) + "' cannot place the cursor";
    return false;
  }
  return true;
}

bool StandardStreamsAreTerminals() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

}  // namespace qrfx
