// A whole conversion of a MetaStock or TeleChart directory made from the
// fuzzer's bytes. The first bytes choose the service, the directory named,
// Frequency, the dates, VolumeDiv and whether a ticker list is used; the rest
// is a list of files, each a name byte, a 16-bit length and the contents:
//
//   name byte & 0x0F: 0 MASTER, 1 EMASTER, 2 XMASTER, 3 F<n>.DAT, 4 F<n>.MWD,
//     5 F<n>.DOP, 6 BASENAME, 7 TELEFILE, 8 <letter>\<symbol>.NDX, 9 the
//     ticker list (C:\TICKERS.TXT); n and the symbol come from the next byte
//     (for an NDX file, 0xFF takes the symbol from the contents instead: a
//     length byte and that many characters, letters and digits kept)
//   name byte & 0x80: the file goes into the DATA subfolder of C:\DB
//
// A MetaStock file failure costs only its issue or index: the run goes on
// to its end, and the first such error is its status.

#include <filesystem>
#include <string>

#include "core/bounded_text.h"
#include "fuzz_support.h"
#include "run/conversion_run.h"

namespace {

using namespace qrfx;

constexpr const char* kSymbols[] = {"A", "CPL", "IBM", "INTC", "CCBF", "X", "ABC", "Z9", "FIIIX", "T"};
constexpr const char* kFrequencies[] = {"D", "W", "M", "w"};
constexpr const char* kServiceDirs[] = {"C:\\DB", "C:\\DB\\", "C:\\DB\\DATA", "c:\\db\\data\\"};
struct DateRange {
  const char* begin;
  const char* end;
};
constexpr DateRange kRanges[] = {
    {"01/01/90", "12/31/99"}, {"03/15/96", "03/15/96"}, {"", ""},
    {"01/01/00", "12/31/49"}, {"1/1/50", "12/31/49"},   {"12/31/99", "01/01/90"}};

template <typename T, std::size_t N>
const T& Pick(const T (&table)[N], unsigned byte) {
  return table[byte % N];
}

std::string FileName(unsigned kind, unsigned arg) {
  const std::string n = std::to_string(arg % 256);
  switch (kind) {
    case 0:
      return "MASTER";
    case 1:
      return "EMASTER";
    case 2:
      return "XMASTER";
    case 3:
      return "F" + n + ".DAT";
    case 4:
      return "F" + n + ".MWD";
    case 5:
      return "F" + n + ".DOP";
    case 6:
      return "BASENAME";
    case 7:
      return "TELEFILE";
    default:
      return {};
  }
}

// The path of an NDX file below the data folder; may take its symbol from the contents.
std::string NdxName(unsigned arg, std::string_view& contents) {
  std::string symbol;
  if (arg == 0xFF && !contents.empty()) {
    std::size_t length = static_cast<std::uint8_t>(contents[0]);
    contents.remove_prefix(1);
    for (char c : contents.substr(0, length)) {
      c = ToUpperAscii(c);
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) symbol += c;
    }
    contents.remove_prefix(length < contents.size() ? length : contents.size());
  }
  if (symbol.empty()) symbol = Pick(kSymbols, arg);
  return std::string(1, symbol[0]) + "/" + symbol + ".NDX";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qrfx::fuzz;
  static const std::string par_path = ScratchPath("RUN.PAR");
  static const std::string root = ScratchPath("DB");
  static const std::string tickers_path = ScratchPath("TICKERS.TXT");
  static const std::string out_path = ScratchPath("OUT.CSV");
  static const std::string status_path = ScratchPath("STATUS.TXT");

  ByteReader in(data, size);
  const std::uint8_t choice = in.Take();
  const std::uint8_t range = in.Take();
  const auto volume_div = static_cast<std::int8_t>(in.Take());

  RemovePath(root);
  RemovePath(tickers_path);
  RemovePath(out_path);
  RemovePath(status_path);
  std::filesystem::create_directories(root + "/DATA");
  while (!in.AtEnd()) {
    const std::uint8_t name = in.Take();
    const std::uint8_t arg = in.Take();
    const std::size_t length = static_cast<std::uint16_t>(in.TakeInt16());
    std::string_view contents = in.TakeBytes(length);
    if ((name & 0x0F) == 9) {
      WriteBytes(tickers_path, contents);
      continue;
    }
    std::string file = (name & 0x0F) == 8 ? NdxName(arg, contents) : FileName(name & 0x0F, arg);
    if (file.empty()) continue;
    std::string path = root;
    path += (name & 0x80) ? "/DATA/" : "/";
    path += file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, contents);
  }

  std::string par = (choice & 1) ? "Service=METASTOCK\r\n" : "Service=TELECHART\r\n";
  par += "ServiceDir=";
  par += Pick(kServiceDirs, choice >> 1);
  par += "\r\nFrequency=";
  par += Pick(kFrequencies, choice >> 3);
  if (choice & 0x20) par += "\r\nTickData=C:\\TICKERS.TXT";
  par += "\r\nOutputData=C:\\OUT.CSV\r\nBegDate=";
  const DateRange& dates = Pick(kRanges, range);
  par += dates.begin;
  par += "\r\nEndDate=";
  par += dates.end;
  par += "\r\nVolumeDiv=" + std::to_string(volume_div);
  par += "\r\nOutputFmt=Symbol,Date,Open,High,Low,Close,Volume\r\n";
  WriteBytes(par_path, par);

  FuzzConversion run;
  run.conv.ParameterFileName = "C:\\RUN.PAR";
  run.conv.StatusFileName = "C:\\STATUS.TXT";
  const Status status = RunConversion(run.conv);
  FUZZ_CHECK(!status.fatal());  // a MetaStock error must not end the run
  FUZZ_CHECK(status.code() == 0);
  CheckRunEnded(run, status_path);
  if (run.conv.report.error_number != 0) {
    FUZZ_CHECK(run.conv.report.error_number >= 1 && run.conv.report.error_number <= 23);
    FUZZ_CHECK(run.console.text().find("ERROR: ") != std::string::npos);
  }
  if (run.conv.report.StatusCode != 0 && run.conv.report.error_number == 0) {
    FUZZ_CHECK(!PathExists(out_path));
  } else {
    // One line per price, each ending in CR LF; a ticker from the files may
    // hold a line feed of its own, which the text file writes as CR LF too.
    std::string out = ReadBytes(out_path);
    std::int64_t lines = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] != '\n') continue;
      FUZZ_CHECK(i > 0 && out[i - 1] == '\r');
      ++lines;
    }
    FUZZ_CHECK(lines >= run.conv.emitted_count);
    FUZZ_CHECK(out.empty() || out.back() == '\n');
  }
  return 0;
}
