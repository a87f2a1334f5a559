#pragma once
// Whether the terminal named by TERM can carry a full-screen window.

#include <string>

namespace qrfx {

/// True when TERM names a known terminal that can place the cursor; otherwise
/// false with the reason in why.
bool TerminalTypeUsable(int fd, std::string* why);

/// True when standard input and standard output are both terminals.
bool StandardStreamsAreTerminals();

}  // namespace qrfx
