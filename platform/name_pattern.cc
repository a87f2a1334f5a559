/*
 * Tries a name against each semicolon-separated piece of a filter until one matches, using a
 * wildcard matcher that needs no recursion.
 */
#include "platform/name_pattern.h"

#include <cstddef>

#include "platform/ascii.h"

namespace qrfx {
namespace {

bool MatchOne(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") return true;
  // Iterative wildcard match with one backtrack point for the last "*".
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || ToLowerAscii(pattern[p]) == ToLowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and the rest is retried: for "aab" and "*ab", "b"
      // fails at the second "a", so matching resumes there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesFilter(std::string_view name, std::string_view pattern) {
  while (true) {
    std::size_t semi = pattern.find(';');
    if (MatchOne(name, pattern.substr(0, semi))) return true;
    if (semi == std::string_view::npos) return false;
    // Blanks around a semicolon stay part of the pattern; an empty piece matches only an empty
    // name.
    pattern.remove_prefix(semi + 1);
  }
}

}  // namespace qrfx
