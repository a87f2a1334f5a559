// A whole conversion of a downloaded file by an online-service reader. The
// first bytes choose the service, HistFlg, VolumeDiv, the dates, OutputFmt,
// today and whether the lines go to a file or to the window; the rest is the
// downloaded file. A service whose reader is not in the program is reported
// as "Service Name" and converts nothing.

#include "fuzz_support.h"
#include "run/conversion_run.h"

namespace {

using namespace qrfx;

constexpr const char* kServices[] = {"COMPUSERVE", "PRODIGY", "AOL", "GENIE", "DELPHI", "CSV"};
constexpr const char* kDates[] = {"",        "03/15/96", "01/01/93", "12/29",
                                  "3/26/96", "960105",   "19930319", "00/00/00"};
constexpr const char* kHistFlg[] = {"0", "1", "2", "-1"};
constexpr const char* kColumns[] = {"Symbol", "Date", "Type",   "Open", "Close", "Change",
                                    "High",   "Low",  "Volume", "Vol",  "Bid",   ""};
constexpr CivilDate kToday[] = {{1996, 3, 15}, {2000, 1, 5}, {1993, 12, 31}, {2049, 2, 28}};

template <typename T, std::size_t N>
const T& Pick(const T (&table)[N], unsigned byte) {
  return table[byte % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qrfx::fuzz;
  static const std::string par_path = ScratchPath("RUN.PAR");
  static const std::string dnld_path = ScratchPath("DNLD.TXT");
  static const std::string out_path = ScratchPath("OUT.CSV");
  static const std::string status_path = ScratchPath("STATUS.TXT");

  ByteReader in(data, size);
  const std::uint8_t service = in.Take();
  const std::uint8_t flags = in.Take();
  const auto volume_div = static_cast<std::int8_t>(in.Take());
  const std::uint8_t dates = in.Take();
  const std::uint8_t columns = in.Take();

  std::string par = "Service=";
  par += Pick(kServices, service);
  par += "\r\nDnldData=C:\\DNLD.TXT\r\n";
  const bool to_file = (flags & 1) == 0;
  if (to_file) par += "OutputData=C:\\OUT.CSV\r\n";
  par += "HistFlg=";
  par += Pick(kHistFlg, flags >> 1);
  par += "\r\nVolumeDiv=" + std::to_string(volume_div);
  par += "\r\nBegDate=";
  par += Pick(kDates, dates);
  par += "\r\nEndDate=";
  par += Pick(kDates, dates >> 3);
  if (columns != 0) {
    // Up to nine names from the next bytes; 0 keeps the default order.
    par += "\r\nOutputFmt=";
    for (unsigned i = 0; i < (columns % 10u); ++i) {
      if (i > 0) par += ',';
      par += Pick(kColumns, in.Take());
    }
  }
  par += "\r\n";
  WriteBytes(par_path, par);
  WriteBytes(dnld_path, in.Rest());
  RemovePath(out_path);
  RemovePath(status_path);

  FuzzConversion run(Pick(kToday, flags >> 3));
  run.conv.ParameterFileName = "C:\\RUN.PAR";
  run.conv.StatusFileName = "C:\\STATUS.TXT";
  FUZZ_CHECK(RunConversion(run.conv).ok());
  CheckRunEnded(run, status_path);

  if (to_file) {
    // The output file holds exactly the lines counted, or is gone after a fatal error.
    if (run.conv.report.StatusCode != 0) {
      FUZZ_CHECK(!PathExists(out_path));
    } else {
      FUZZ_CHECK(PathExists(out_path));
      std::string out = ReadBytes(out_path);
      std::int64_t lines = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\n') continue;
        FUZZ_CHECK(i > 0 && out[i - 1] == '\r');
        ++lines;
      }
      FUZZ_CHECK(lines == run.conv.emitted_count);
      FUZZ_CHECK(out.empty() || out.back() == '\n');
    }
  }
  return 0;
}
