#pragma once
// The command line: switches, then the parameter file and the status file.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/code_page.h"

namespace qrfx {

struct CommandLine {
  std::vector<std::string> arguments;  ///< Parameter file and status file, as typed.
  bool help = false;
  bool version = false;
  bool batch = false;                                ///< Stream back-end even on a terminal.
  bool check = false;                                ///< Read everything a run would, write nothing.
  std::optional<CivilDate> today;                    ///< Replaces the system's date.
  std::vector<std::pair<char, std::string>> drives;  ///< Drive letter mappings.
  std::string list_database;                         ///< A MetaStock directory to list.
  std::string browse;                                ///< A database directory to browse in the window.
  int jobs = 0;                                      ///< Worker threads; 0: the Jobs key or the cores.
  /// --set KEY=VALUE, in order: parameter-file lines applied over every parameter file.
  std::vector<std::pair<std::string, std::string>> settings;
  CodePage code_page = CodePage::k1252;  ///< How the window shows bytes above 127.
  std::string error;                     ///< Set when the command line is refused.
};

/// Reads argv; unknown switches and surplus arguments set error.
CommandLine ParseCommandLine(int argc, const char* const* argv);

/// The --help text.
std::string UsageText();

/// The --version text.
std::string VersionText();

}  // namespace qrfx
