#pragma once
// Runs one whole conversion of a capture in a temporary folder and returns
// the output file's lines (with "\n" line ends) for the reader tests.

#include <string>
#include <string_view>

#include "run/conversion_run.h"
#include "test_support.h"

namespace qrfx::test {

/// Converts input with the parameter lines given (Service and any others);
/// DnldData and OutputData are set here.
inline std::string ConvertCapture(std::string_view parameters, std::string_view input) {
  TestConversion t;
  WriteFile(t.Path("CAPTURE.TXT"), std::string(input));
  t.SetParameterFile(std::string(parameters) + "\nDnldData=C:\\CAPTURE.TXT\nOutputData=C:\\OUT.CSV\n");
  static_cast<void>(RunConversion(t.conv));
  std::string out = FileExists(t.Path("OUT.CSV")) ? ReadFile(t.Path("OUT.CSV")) : "(no output file)";
  std::string lines;
  for (char c : out)
    if (c != '\r') lines.push_back(c);
  return lines;
}

}  // namespace qrfx::test
