// Writes MetaStock sample databases:
//   metastock_sample example DIR            the database of examples/metastock
//   metastock_sample large DIR ISSUES RECORDS   a large one for timing runs

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/metastock_writer.h"

int main(int argc, char** argv) {
  std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "example" && argc == 3) {
    qrfx::WriteMetaStockDirectory(argv[2], qrfx::ExampleDatabase(), qrfx::SampleNames::kLower);
    return 0;
  }
  if (mode == "large" && argc == 5) {
    qrfx::WriteMetaStockDirectory(argv[2], qrfx::LargeDatabase(std::atoi(argv[3]), std::atoi(argv[4])));
    return 0;
  }
  std::fputs("usage: metastock_sample example DIR | large DIR ISSUES RECORDS\n", stderr);
  return 2;
}
