#include "testing/telechart_writer.h"

#include <sys/stat.h>

#include <cstdint>

#include "databases/mbf.h"
#include "platform/text_file.h"

namespace qrfx {

float NdxDate(int year, int month, int day) {
  return static_cast<float>((year - 1900) * 10000L + month * 100L + day);
}

std::string NdxFileBytes(const std::vector<NdxPrice>& prices) {
  std::string bytes(24, '\0');
  for (const NdxPrice& p : prices) {
    for (float v : {p.date, p.high, p.low, p.close, p.volume, p.open}) {
      std::uint8_t mbf[4];
      EncodeMbf(v, mbf);
      bytes.append(reinterpret_cast<const char*>(mbf), 4);
    }
  }
  return bytes;
}

bool WriteTeleChartDirectory(const std::string& real_dir, const std::vector<TeleChartSecurity>& securities) {
  std::string list = std::to_string(securities.size()) + "\n";
  for (const TeleChartSecurity& s : securities) list += s.symbol + "\n";
  FileWriter basename;
  if (!basename.Create(real_dir + "/BASENAME")) return false;
  basename.WriteText(list);
  bool ok = basename.Close();
  for (const TeleChartSecurity& s : securities) {
    if (s.symbol.empty()) continue;
    std::string letter_dir = real_dir + "/" + s.symbol.substr(0, 1);
    ::mkdir(letter_dir.c_str(), 0755);
    FileWriter ndx;
    if (!ndx.Create(letter_dir + "/" + s.symbol + ".NDX")) return false;
    ndx.Write(NdxFileBytes(s.prices));
    ok = ndx.Close() && ok;
  }
  return ok;
}

}  // namespace qrfx
