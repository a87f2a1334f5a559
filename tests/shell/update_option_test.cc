/*
 * Checks the Update setting at both ends: ParseCommandLine turns --update into a key and value
 * pair, and ApplyParameter turns such a pair into the flag in the run's parameters or marks the
 * key as refused.
 */
#include <gtest/gtest.h>

#include "core/conversion.h"
#include "core/parameter_file.h"
#include "core/run_parameters.h"
#include "shell/command_line.h"
#include "test_support.h"

namespace qrfx {
namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "qrfx");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// --update is the key Update=YES, in its place among the --set settings.
TEST(UpdateOption, IsTheUpdateKeyAmongTheSettings) {
  using Settings = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Parse({"run.par"}).settings, Settings{});
  EXPECT_EQ(Parse({"--update", "run.par"}).settings, (Settings{{"Update", "YES"}}));
  // Both settings are kept, in the order given, instead of being merged into one.
  EXPECT_EQ(Parse({"--update", "--set", "Update=NO"}).settings,
            (Settings{{"Update", "YES"}, {"Update", "NO"}}));
  EXPECT_EQ(Parse({"--update=1"}).error, "option '--update' takes no value");
}

TEST(UpdateOption, KeyTakesYesAndNo) {
  for (auto [value, update, refused] : {std::tuple{"YES", true, false},
                                        {"yes", true, false},
                                        {"1", true, false},
                                        {"NO", false, false},
                                        {"", false, false},
                                        {"MAYBE", false, true}}) {
    SCOPED_TRACE(value);
    test::TestConversion t;
    // Starting from the opposite value proves that the flag was written: YES starts at false and
    // must end true, while MAYBE starts at true and must stay there.
    t.conv.params.Update = !update;  // a refused value leaves it as it was
    // The result is true even for MAYBE; a refused value shows in refused_key instead.
    ASSERT_TRUE(ApplyParameter(t.conv, "Update", value));
    EXPECT_EQ(t.conv.params.refused_key != nullptr, refused);
    EXPECT_EQ(t.conv.params.Update, refused ? !update : update);
  }
}

}  // namespace
}  // namespace qrfx
