#pragma once
// The 8-bit code pages that captures and security names come in, and the
// characters their bytes above 127 stand for.

#include <optional>
#include <string>
#include <string_view>

namespace qrfx {

enum class CodePage {
  k437 = 437,    ///< The PC's own (DOS), with line-drawing characters.
  k850 = 850,    ///< DOS, western European.
  k1252 = 1252,  ///< Windows, western European: the default.
};

/// The code page of a number such as "1252"; nothing for one not known.
std::optional<CodePage> FindCodePage(std::string_view number);

/// Appends the UTF-8 form of a byte above 127; "?" where the code page
/// defines no character.
void AppendAsUtf8(CodePage page, unsigned char byte, std::string& out);

/// Most bytes the UTF-8 form of one byte of a code page takes.
constexpr int kMaxUtf8Bytes = 3;

/// Writes the UTF-8 form of a byte (a byte below 128 as it is, "?" where the
/// code page defines no character) at out; returns the end.
char* PutAsUtf8(CodePage page, unsigned char byte, char* out);

/// True when text holds a byte above 127 and is well-formed UTF-8 (shortest
/// forms, no surrogates): text that is UTF-8 already, such as a delimited
/// file's, which a code page 1252 text almost never is.
bool IsUtf8Text(std::string_view text);

}  // namespace qrfx
