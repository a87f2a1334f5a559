#pragma once
// The parameter file: its key=value lines, and the command line's settings
// over them, read into the run's RunParameters.

#include <string_view>

#include "core/run_parameters.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;
struct Run;

/// Resets the parameters and reads the file ParameterFileName names, then
/// applies the command line's settings over it (with settings and no file
/// name, no file is read); ok, or the file error reported ("Can't Process
/// File:") when the file cannot be opened.
Status ParseParameterFile(Conversion& conv);

/// Parses a column list such as "Symbol,Date,Close" into OutputFmt; a name
/// that ends the list early is noted.
void ParseColumnList(Run& run, std::string_view value);

/// The name to report as an invalid parameter when the output keys ask for
/// something that cannot be: a value a key does not take, or a database
/// without OutputData. nullptr when they are sound.
const char* OutputParameterFault(const RunParameters& params);

/// Applies one key and value as a parameter-file line would; false when the
/// key is none the file knows (nothing is changed then).
[[nodiscard]] bool ApplyParameter(Run& run, std::string_view key, std::string_view value);

/// The known key nearest to a text, without regard to case, for a hint.
std::string_view NearestParameterKey(std::string_view key);

}  // namespace qrfx
