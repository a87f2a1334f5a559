/*
 * Control bytes, tab and line feed included, turn into "?" here; every other byte goes through
 * AppendAsUtf8, in input order.
 */
#include "databases/text_encoding.h"

#include "platform/code_page.h"

namespace qrfx {

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
      out += '?';
    } else {
      AppendAsUtf8(CodePage::k1252, byte, out);
    }
  }
  return out;
}

}  // namespace qrfx
