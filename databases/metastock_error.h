#pragma once
// A failure inside the MetaStock files: it ends the program with its code.

#include <string>

namespace qrfx {

/// The text of a MetaStock error code.
const char* MetaStockErrorText(int code);

/// Thrown after the "ERROR: " line has been printed; the shell ends the
/// program with code as its exit status.
struct MetaStockError {
  int code;
  std::string text;
};

}  // namespace qrfx
