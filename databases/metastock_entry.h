#pragma once
// One security as a MetaStock directory's index files describe it.

#include <cstdint>
#include <string>

namespace qrfx {

struct MetaStockEntry {
  std::string ticker;     ///< Cut to the 14 characters EMASTER and XMASTER take.
  std::string name;       ///< Cut to each index file's width (MASTER's 16, EMASTER's 53, XMASTER's 45).
  int file_number = 1;    ///< 1 to 255 in MASTER, from 256 in XMASTER.
  std::uint8_t bits = 0;  ///< The values of a price record (PriceField).
  char period = 'D';
  long first_date = 0;  ///< yyymmdd (yyy = year - 1900); 0 when it has no price.
  long last_date = 0;
};

}  // namespace qrfx
