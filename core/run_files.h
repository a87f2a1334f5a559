#pragma once
// The run's output stream, and the path operations shared by the run report,
// the database readers and the shell.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bounded_text.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace qrfx {

struct Conversion;

struct OutputStream {
  FileWriter file;        ///< Open while the run has its output file.
  std::string real_path;  ///< The regular file this run opened, for deleting it; else empty.
  bool lost = false;      ///< A write failed; the output was reported and dropped.
};

/// Closes the output stream (a failed write or close is then reported) and the download stream.
std::int16_t CloseRunFiles(Conversion& conv);

/// What a DOS path names.
PathKind TestPath(const Conversion& conv, std::string_view path);

/// Makes a directory path end in a backslash.
template <std::size_t N>
void AppendBackslash(BoundedText<N>& path) {
  if (path.empty() || path[path.size() - 1] != '\\') path.push_back('\\');
}
void AppendBackslash(std::string& path);

}  // namespace qrfx
