// Converts every bundled sample in examples/ on one thread and on several
// and expects the same files and report from both, and no error.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "test_support.h"

namespace qrfx::test {
namespace {

namespace fs = std::filesystem;

// Every file a run left in its folder, by relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
  }
  return files;
}

TEST(Samples, EverySampleGivesTheSameBytesOnOneThreadAndOnSeveral) {
  int samples = 0;
  for (const auto& dir : fs::directory_iterator(SourceDir() + "/examples")) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      if (file.path().extension() != ".par") continue;
      SCOPED_TRACE(file.path().string());
      ++samples;
      std::map<std::string, std::string> left[2];
      std::string report[2];
      const char* jobs[2] = {"--jobs=1", "--jobs=4"};
      for (int i = 0; i < 2; ++i) {
        TempDir work;
        CopyTree(dir.path().string(), work.path());
        ProcessResult r = RunQrfx(
            {jobs[i], "--today", "1996-07-01", "--batch", file.path().filename().string(), "STATUS.TXT"},
            work.path());
        report[i] = r.out;
        left[i] = FilesBelow(work.path());
      }
      EXPECT_EQ(report[1], report[0]);
      EXPECT_EQ(left[1], left[0]);
      // The sample converts as it comes, out of a fresh clone.
      EXPECT_EQ(left[0]["STATUS.TXT"], "0 No errors.\r\n") << report[0];
    }
  }
  EXPECT_GT(samples, 0) << "no samples found below examples/";
}

}  // namespace
}  // namespace qrfx::test
