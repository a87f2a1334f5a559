#pragma once
// The texts of the databases are Windows code page 1252; listings show them
// in UTF-8.

#include <string>
#include <string_view>

namespace qrfx {

/// The UTF-8 form of a code page 1252 text; the five bytes the code page
/// leaves undefined and control characters become "?".
std::string Cp1252ToUtf8(std::string_view text);

}  // namespace qrfx
