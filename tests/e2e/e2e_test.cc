// Runs the real executable on every fixture folder below tests/e2e/ and
// compares what it leaves behind byte for byte.
//
// A fixture folder holds:
//   args      the command-line arguments, one per line
//   in/       files copied into an empty temporary folder, the run's current folder
//   out/      files that must exist there afterwards, with exactly these bytes
//   stdout    the window text (the stream back-end's standard output), exactly
//   stderr    the notes on standard error, exactly
//   exit      the exit status (0 when the file is missing)
//   absent    names, one per line, that must not exist afterwards

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "test_support.h"

namespace qrfx::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/tests/e2e")) {
    if (entry.is_directory() && fs::exists(entry.path() / "args"))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Fixture : public ::testing::TestWithParam<std::string> {};

// Runs a fixture with these switches before its own arguments.
void ExpectFixtureOutput(const std::string& name, const std::vector<std::string>& switches) {
  const fs::path fixture = fs::path(SourceDir()) / "tests/e2e" / name;
  TempDir work;
  if (fs::exists(fixture / "in")) CopyTree((fixture / "in").string(), work.path());

  std::vector<std::string> args = switches;
  for (std::string& a : Lines(ReadFile((fixture / "args").string()))) {
    // @DIR@ stands for the run's folder, for drive mappings.
    for (std::size_t at; (at = a.find("@DIR@")) != std::string::npos;) a.replace(at, 5, work.path());
    args.push_back(a);
  }
  ProcessResult r = RunQrfx(args, work.path());

  int expected_exit = 0;
  if (fs::exists(fixture / "exit")) expected_exit = std::stoi(ReadFile((fixture / "exit").string()));
  EXPECT_EQ(r.exit_code, expected_exit) << r.err;
  // In what the run says, @DIR@ stands for the run's folder too.
  auto said = [&](std::string text) {
    for (std::size_t at; (at = text.find(work.path())) != std::string::npos;)
      text.replace(at, work.path().size(), "@DIR@");
    return text;
  };
  if (fs::exists(fixture / "stdout")) {
    EXPECT_EQ(said(r.out), ReadFile((fixture / "stdout").string()));
  }
  if (fs::exists(fixture / "stderr")) {
    EXPECT_EQ(said(r.err), ReadFile((fixture / "stderr").string()));
  }
  if (fs::exists(fixture / "out")) {
    for (const auto& entry : fs::recursive_directory_iterator(fixture / "out")) {
      if (!entry.is_regular_file()) continue;
      fs::path rel = fs::relative(entry.path(), fixture / "out");
      std::string actual_path = (fs::path(work.path()) / rel).string();
      ASSERT_TRUE(FileExists(actual_path)) << rel << " was not written";
      EXPECT_EQ(ReadFile(actual_path), ReadFile(entry.path().string())) << rel;
    }
  }
  if (fs::exists(fixture / "absent")) {
    for (const std::string& absent : Lines(ReadFile((fixture / "absent").string()))) {
      EXPECT_FALSE(FileExists(work / absent)) << absent << " should not exist";
    }
  }
}

// Every core the machine offers, and one thread: the same bytes.
TEST_P(Fixture, OutputMatches) { ExpectFixtureOutput(GetParam(), {}); }
TEST_P(Fixture, OutputMatchesOnOneThread) { ExpectFixtureOutput(GetParam(), {"--jobs=1"}); }
TEST_P(Fixture, OutputMatchesOnThreeThreads) { ExpectFixtureOutput(GetParam(), {"--jobs=3"}); }

INSTANTIATE_TEST_SUITE_P(EndToEnd, Fixture, ::testing::ValuesIn(FixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                           std::string name = param_info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Fixture);

}  // namespace
}  // namespace qrfx::test
