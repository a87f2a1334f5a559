#include "core/download_file.h"

#include "core/conversion.h"

namespace qrfx {

std::int16_t OpenDownloadFile(Conversion& conv, std::string_view name, std::string_view as_written) {
  conv.download.name.assign(name.substr(0, 255));
  conv.download.file.Close();
  if (name.empty()) return -1;
  if (!conv.download.file.Open(conv.paths.Resolve(name, as_written))) return -1;
  return 0;
}

void CloseDownloadFile(Conversion& conv) { conv.download.file.Close(); }

}  // namespace qrfx
