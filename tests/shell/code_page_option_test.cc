/*
 * Checks that --code-page accepts its value as a separate argument or after an equals sign,
 * defaults to 1252, and reports a wrong or absent value.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace qrfx {
namespace {

// Puts a program name at index 0, as main receives it, so the given arguments start at index 1.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "qrfx");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CodePageOption, ChoosesHowTheWindowShowsBytesAbove127) {
  EXPECT_EQ(Parse({"run.par"}).code_page, CodePage::k1252) << "the default";
  EXPECT_EQ(Parse({"--code-page", "437", "run.par"}).code_page, CodePage::k437);
  EXPECT_EQ(Parse({"--code-page=850"}).code_page, CodePage::k850);
  CommandLine bad = Parse({"--code-page", "1251", "run.par"});
  EXPECT_EQ(bad.error, "'--code-page' takes 437, 850 or 1252, not '1251'");
  EXPECT_EQ(Parse({"--code-page"}).error, "option '--code-page' needs a value");
}

}  // namespace
}  // namespace qrfx
