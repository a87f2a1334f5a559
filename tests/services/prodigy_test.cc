#include "services/prodigy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "string_reading.h"

namespace qrfx {
namespace {

using Prices = std::vector<std::string>;

TEST(ProdigyFile, ReadFromAString) {
  struct Case {
    std::string input;
    Prices prices;
  } cases[] = {
      {"", {}},
      {"\r\n\r\n", {}},
      // Current quotes: symbol, date, close, two unused, high, low, volume.
      {"SYMBOL,DATE,LAST,CHG,OPEN,HIGH,LOW,VOLUME,TIME\n"
       "CPL,03/26/96,32.5,.125,32.25,32.75,32.25,165100,16:01\n"
       "\n"
       "GE,03/26/96,72 1/2,0,0,73,72,5000,16:02\n",
       {"CPL 03/26/96 32.5 32.75 32.25 1651 14", "GE 03/26/96 72.5 73 72 50 14"}},
      // Closing quotes: symbol, close, date; the heading line names the layout.
      {"SYMBOL,CLOSE PRICE,DATE,NAME\nCPL,32.5,03/26/96,CAROLINA\n", {"CPL 03/26/96 32.5 0 0 0 0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::ReadPrices(ReadProdigyFile, c.input, "03/27/96"), c.prices) << c.input;
  }
}

TEST(ProdigyFile, AFailedWriteEndsTheReading) {
  for (const char* input : {"CPL,03/26/96,32.5,0,0,33,32,100,x\nGE,03/26/96,72,0,0,73,72,50,x\n",
                            "SYMBOL,CLOSE PRICE,DATE\nCPL,32.5,03/26/96\nGE,72,03/26/96\n"}) {
    test::StringReading reading(input);
    reading.params.BegDate = "03/27/96";
    reading.fail_from = 1;
    EXPECT_EQ(reading.Read(ReadProdigyFile).code(), kFileError) << input;
    EXPECT_EQ(reading.prices.size(), 1u) << input;
  }
}

}  // namespace
}  // namespace qrfx
