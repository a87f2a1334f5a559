#pragma once
// The run's output stream, and the path operations shared by the run report,
// the database readers and the shell.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bounded_text.h"
#include "platform/dos_path.h"
#include "platform/output_file.h"

namespace qrfx {

struct Conversion;

struct OutputStream {
  OutputFile file;    ///< Open while the run has its output file.
  bool lost = false;  ///< A write failed; the output was reported and dropped.
};

/// Puts the output file in place and closes the download stream; a failed
/// write, sync or rename is reported then (the output is lost).
std::int16_t CloseRunFiles(Conversion& conv);

/// Closes the run files keeping what was written, for an error that ends
/// the program in the middle of a run.
void KeepRunFiles(Conversion& conv);

/// What a DOS path names.
PathKind TestPath(const Conversion& conv, std::string_view path);

/// Makes a directory path end in a backslash.
template <std::size_t N>
void AppendBackslash(BoundedText<N>& path) {
  if (path.empty() || path[path.size() - 1] != '\\') path.push_back('\\');
}
void AppendBackslash(std::string& path);

}  // namespace qrfx
