// Faults too big for a fixture folder: inputs generated here and converted by
// the real executable. Small faults (unwritable output or status file, folders
// where files belong, NUL bytes, over-long parameter lines) are fixture folders
// named fault_* beside this file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace qrfx::test {
namespace {

// Appends count copies of byte to a file without holding them in memory.
void AppendRepeated(const std::string& path, char byte, std::size_t count) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  std::string block(1 << 20, byte);
  while (count > 0) {
    std::size_t n = count < block.size() ? count : block.size();
    ASSERT_EQ(::write(fd, block.data(), n), static_cast<ssize_t>(n));
    count -= n;
  }
  ::close(fd);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char* const kParameters = "Service=PRODIGY\r\nDnldData=q.csv\r\nOutputData=%s\r\n";

std::string Parameters(const std::string& output) {
  std::string par = kParameters;
  par.replace(par.find("%s"), 2, output);
  return par;
}

TEST(Faults, HundredMegabyteLineWithoutLineEnd) {
  // The long line is read in pieces that hold no price; the lines around it convert.
  TempDir work;
  WriteFile(work / "run.par", Parameters("out.csv"));
  WriteFile(work / "q.csv", "\"A\",\"03/09/93\",1.5,0,1,2,1,100,\"\"\r\n");
  AppendRepeated(work / "q.csv", 'x', std::size_t{100} << 20);
  std::string tail = "\r\n\"C\",\"03/09/93\",2.5,0,1,3,2,200,\"\"\r\n";
  int fd = ::open((work / "q.csv").c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  ::close(fd);

  ProcessResult r = RunQrfx({"--today", "1996-03-15", "run.par", "status.txt"}, work.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(work / "out.csv"),
            "\"A\",1.5000,\"03/09/93\",\"PRC\",1\r\n"
            "\"C\",2.5000,\"03/09/93\",\"PRC\",2\r\n");
  EXPECT_EQ(ReadFile(work / "status.txt"), "0 No errors.\r\n");
  EXPECT_NE(r.out.find("Processing: A\nProcessing: C\n"), std::string::npos) << r.out;
}

TEST(Faults, FullDeviceAfterManyLines) {
  // More lines than one write buffer holds: the failure shows once, where it
  // happens, and no price is announced after it.
  TempDir work;
  WriteFile(work / "run.par", Parameters("/dev/full"));
  std::string download;
  for (int i = 0; i < 20000; ++i)
    download += "\"S" + std::to_string(i) + "\",\"03/09/93\",38.75,0,1,2,1,100,\"\"\r\n";
  WriteFile(work / "q.csv", download);

  ProcessResult r = RunQrfx({"--today", "1996-03-15", "run.par", "status.txt"}, work.path());
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(ReadFile(work / "status.txt"), "2 Can't Process File:/DEV/FULL\r\n");
  const std::string box = "|Can't Process File:/DEV/FULL";
  ASSERT_EQ(Count(r.out, box), 1u) << r.out.substr(0, 2000);
  std::size_t error_at = r.out.find(box);
  EXPECT_GT(Count(r.out.substr(0, error_at), "Processing: "), 0u);
  EXPECT_LT(Count(r.out.substr(0, error_at), "Processing: "), 20000u);
  EXPECT_EQ(r.out.find("Processing: ", error_at), std::string::npos);
  EXPECT_NE(r.out.find("|Conversion complete.", error_at), std::string::npos);
  EXPECT_EQ(r.out.find("Output data is in"), std::string::npos);
  EXPECT_TRUE(FileExists("/dev/full"));
}

// Database faults live in tests/databases/database_fault_test.cc (MASTER,
// F<n>.DAT, XMASTER and NDX files cut at every length, MASTER counts, file
// number 0, price files missing, folders or pipes, MBF exponent bytes of 0, 1,
// 254 and 255 in dates, prices and volumes, dates past 99991232, volumes out
// of the 32-bit range, TELEFILE and BASENAME faults, ticker lists that are
// folders) and in the fixtures tests/e2e/fault_db_* (the window text, status
// line and exit status of a cut price file, a cut XMASTER and a damaged
// TeleChart directory).

}  // namespace
}  // namespace qrfx::test
