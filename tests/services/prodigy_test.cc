#include "services/prodigy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "string_reading.h"

namespace qrfx {
namespace {

TEST(ProdigyFile, ReadFromAString) {
  test::ExpectPrices(
      ReadProdigyFile,
      {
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
      },
      "03/27/96");
}

TEST(ProdigyFile, AFailedWriteEndsTheReading) {
  for (const char* input : {"CPL,03/26/96,32.5,0,0,33,32,100,x\nGE,03/26/96,72,0,0,73,72,50,x\n",
                            "SYMBOL,CLOSE PRICE,DATE\nCPL,32.5,03/26/96\nGE,72,03/26/96\n"}) {
    test::ExpectFailedWriteEndsReading(ReadProdigyFile, input, "03/27/96");
  }
}

}  // namespace
}  // namespace qrfx
