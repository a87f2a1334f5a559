/*
 * Runs argument lists through ParseCommandLine and checks that --jobs, -j and the joined --jobs=N
 * form give a thread count from 1 to 64, or an error that quotes the refused value.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace qrfx {
namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "qrfx");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(JobsOption, TakesOneToSixtyFourThreads) {
  EXPECT_EQ(Parse({"run.par"}).jobs, 0) << "the Jobs key or the cores decide";
  EXPECT_EQ(Parse({"--jobs", "1", "run.par"}).jobs, 1);
  EXPECT_EQ(Parse({"-j", "12", "run.par"}).jobs, 12);
  EXPECT_EQ(Parse({"--jobs=4"}).jobs, 4);
  EXPECT_EQ(Parse({"--jobs=64"}).jobs, 64);
  // 65 is the first number past the range, and 3x is refused although it starts with a digit.
  for (const char* bad : {"0", "-2", "four", "", "12345", "3x", "65", "1000"}) {
    SCOPED_TRACE(bad);
    CommandLine cl = Parse({"--jobs", bad, "run.par"});
    EXPECT_EQ(cl.error, std::string("'--jobs' takes a number of threads from 1 to 64, not '") + bad + "'");
  }
  EXPECT_EQ(Parse({"--jobs"}).error, "option '--jobs' needs a value");
}

}  // namespace
}  // namespace qrfx
