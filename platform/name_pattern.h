#pragma once
// File name patterns, as the open-file dialog's filters and a wildcard in a
// download's name give them.

#include <string_view>

namespace qrfx {

/// True when a file name matches a filter pattern such as "*.par" or "*.*",
/// without regard to case. "*" matches any run of characters, "?" one;
/// "*.*" matches every name, as it always has, also one without a dot.
/// Several patterns may be given separated by ";".
bool MatchesFilter(std::string_view name, std::string_view pattern);

}  // namespace qrfx
