#include "core/security_names.h"

#include <gtest/gtest.h>

namespace qrfx {
namespace {

std::string Suffixed(std::string_view name, int n) { return std::string(name) + "-" + std::to_string(n); }

TEST(SecurityNames, ANameBelongsToOneSymbol) {
  struct Case {
    const char* symbol;
    const char* natural;  // what the rule makes of the symbol
    const char* name;
    const char* holder;
  } cases[] = {
      {"BRK/B", "BRK-B", "BRK-B", ""},
      {"BRK-B-2", "BRK-B-2", "BRK-B-2", ""},
      // Its own name and the first variant are taken: the next one that is free.
      {"BRK-B", "BRK-B", "BRK-B-3", "BRK/B"},
      // A symbol that comes back keeps its name.
      {"BRK/B", "BRK-B", "BRK-B", ""},
      {"BRK-B", "BRK-B", "BRK-B-3", "BRK/B"},
      {"^GSPC", "GSPC", "GSPC", ""},
      {"GSPC", "GSPC", "GSPC-2", "^GSPC"},
  };
  SecurityNames names;
  for (const Case& c : cases) {
    const SecurityNames::Name& given = names.Give(c.symbol, c.natural, Suffixed);
    EXPECT_EQ(given.name, c.name) << c.symbol;
    EXPECT_EQ(given.holder, c.holder) << c.symbol;
  }
  ASSERT_NE(names.Find("GSPC"), nullptr);
  EXPECT_EQ(names.Find("GSPC")->name, "GSPC-2");
  EXPECT_EQ(names.Find("IBM"), nullptr);
  names.Clear();
  EXPECT_EQ(names.Give("GSPC", "GSPC", Suffixed).name, "GSPC") << "a new run hands out names anew";
}

}  // namespace
}  // namespace qrfx
