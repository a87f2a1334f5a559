/*
 * Builds the files of a data directory in memory and then writes them out. One function encodes a
 * price list, the next pairs such bytes with relative paths, and the last puts each pair on disk,
 * so contents can be checked without touching the disk.
 */
#include "testing/telechart_writer.h"

#include <sys/stat.h>

#include <cstdint>

#include "databases/mbf.h"
#include "platform/text_file.h"

namespace qrfx {

float NdxDate(int year, int month, int day) {
  // 2011-12-27 gives 1110000 + 1200 + 27 = 1111227, below 2^24, so the float holds it exactly.
  return static_cast<float>((year - 1900) * 10000L + month * 100L + day);
}

std::string NdxFileBytes(const std::vector<NdxPrice>& prices) {
  std::string bytes(24, '\0');
  for (const NdxPrice& p : prices) {
    // The order of this list is the record layout.
    for (float v : {p.date, p.high, p.low, p.close, p.volume, p.open}) {
      std::uint8_t mbf[4];
      EncodeMbf(v, mbf);
      bytes.append(reinterpret_cast<const char*>(mbf), 4);
    }
  }
  return bytes;
}

std::vector<TeleChartFile> TeleChartDirectoryFiles(const std::vector<TeleChartSecurity>& securities) {
  std::string list = std::to_string(securities.size()) + "\r\n";
  for (const TeleChartSecurity& s : securities) list += s.symbol + "\r\n";
  std::vector<TeleChartFile> files{{"BASENAME", std::move(list)}};
  for (const TeleChartSecurity& s : securities) {
    if (s.symbol.empty()) continue;
    files.push_back({s.symbol.substr(0, 1) + "\\" + s.symbol + ".NDX", NdxFileBytes(s.prices)});
  }
  return files;
}

bool WriteTeleChartDirectory(const std::string& real_dir, const std::vector<TeleChartSecurity>& securities) {
  bool ok = true;
  for (const TeleChartFile& file : TeleChartDirectoryFiles(securities)) {
    std::string path = real_dir + "/" + file.path;
    if (const std::size_t slash = path.find('\\'); slash != std::string::npos) {
      path[slash] = '/';
      ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    FileWriter out;
    if (!out.Create(path)) return false;
    out.Write(file.bytes);
    // Close() stands first so that it runs even after an earlier failure.
    ok = out.Close() && ok;
  }
  return ok;
}

}  // namespace qrfx
