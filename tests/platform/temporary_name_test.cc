/*
 * Checks that a temporary file's name carries the number of the process that made it, and that the
 * number is read back only from names of exactly that form.
 */
#include "platform/temporary_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace qrfx {
namespace {

TEST(TemporaryFiles, OnlyTheExactPatternNamesAnOwner) {
  const std::string name = TemporaryNameFor("/some/folder/out.csv", 3);
  EXPECT_EQ(name, "/some/folder/.out.csv.qrfx-" + std::to_string(::getpid()) + "-3");
  EXPECT_EQ(TemporaryOwner(name.substr(name.rfind('/') + 1)), ::getpid());
  struct Case {
    const char* name;
    // Zero means no owner. With two markers the last one counts, so .x.qrfx-1.qrfx-77-0 gives 77;
    // an eleven-digit number is refused.
    long owner;
  } cases[] = {
      {".out.csv.qrfx-123-0", 123},
      {".a.qrfx-9-12", 9},
      {".x.qrfx-1.qrfx-77-0", 77},
      {"out.csv.qrfx-123-0", 0},
      {"..qrfx-123-0", 0},
      {".out.csv.qrfx-123", 0},
      {".out.csv.qrfx-123-", 0},
      {".out.csv.qrfx--0", 0},
      {".out.csv.qrfx-12a-0", 0},
      {".out.csv.qrfx-123-0.bak", 0},
      {".out.qrfx-12345678901-0", 0},
      {".notes.qrfx", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TemporaryOwner(c.name), c.owner) << c.name;
}

}  // namespace
}  // namespace qrfx
