// The parameter-file parser on a whole file of the fuzzer's bytes.

#include "core/parameter_file.h"
#include "core/path_text.h"
#include "fuzz_support.h"

namespace {

using namespace qrfx;

bool HasLowerCase(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// A path value is stored upper-cased, with its spelling as written beside it.
template <std::size_t N>
void CheckPath(const PathText<N>& path) {
  FUZZ_CHECK(!HasLowerCase(path.view()));
  FUZZ_CHECK(path.written().size() == path.size());
  FUZZ_CHECK(EqualsIgnoreCase(path.written(), path.view()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qrfx::fuzz;
  static const std::string par = ScratchPath("RUN.PAR");
  WriteBytes(par, std::string_view(reinterpret_cast<const char*>(data), size));

  FuzzConversion run;
  run.conv.ParameterFileName = "C:\\RUN.PAR";
  FUZZ_CHECK(ParseParameterFile(run.conv).ok());

  const RunParameters& p = run.conv.params;
  FUZZ_CHECK(!HasLowerCase(p.Service.view()));
  CheckPath(p.ServiceDir);
  CheckPath(p.TickData);
  CheckPath(p.DnldData);
  CheckPath(p.OutputData);
  FUZZ_CHECK(!(p.Frequency >= 'a' && p.Frequency <= 'z'));
  // A named column, or a fixed word that only a style sets.
  for (std::int16_t column : p.OutputFmt) {
    FUZZ_CHECK((column >= kColumnEnd && column <= kNamespaceColumn) || column == kPriceWordColumn ||
               column == kLedgerPColumn);
  }
  FUZZ_CHECK(!HasLowerCase(p.Currency.view()));
  // Nothing but a failure to open the file is reported.
  FUZZ_CHECK(run.console.text().empty());
  FUZZ_CHECK(run.conv.report.StatusCode == 0);
  return 0;
}
