#pragma once
// The byte layout of a MetaStock data directory, shared by the reader, the
// test writers and the benchmark generator. Offsets count from the start of
// a record; every index file begins with a header record of its own size.
//
//   MASTER   53-byte records: issues with file numbers 1 to 255 (F<n>.DAT)
//   EMASTER  192-byte records: the same issues with longer names
//   XMASTER  150-byte records: issues with file numbers from 256 (F<n>.MWD)
//
// Dates in MASTER and the price files are MBF singles yyymmdd (yyy = year -
// 1900); EMASTER holds them as IEEE singles, XMASTER as 32-bit yyyymmdd.

#include <cstddef>
#include <cstdint>

namespace qrfx::metastock {

// MASTER.
inline constexpr std::size_t kMasterRecordSize = 53;
inline constexpr std::size_t kMasterCount = 0;     ///< Header: issue records, 16 bits.
inline constexpr std::size_t kMasterLastFile = 2;  ///< Header: highest file number, 16 bits.
inline constexpr std::size_t kMasterFileNumber = 0;
inline constexpr std::size_t kMasterRecordLength = 3;  ///< 4 bytes per value.
inline constexpr std::size_t kMasterFieldCount = 4;
inline constexpr std::size_t kMasterName = 7;
inline constexpr std::size_t kMasterNameWidth = 16;
inline constexpr std::size_t kMasterFirstDate = 25;
inline constexpr std::size_t kMasterLastDate = 29;
inline constexpr std::size_t kMasterPeriod = 33;
inline constexpr std::size_t kMasterTicker = 36;
inline constexpr std::size_t kMasterTickerWidth = 15;
inline constexpr std::size_t kMasterAutoSelect = 51;

// EMASTER.
inline constexpr std::size_t kEMasterRecordSize = 192;
inline constexpr std::size_t kEMasterCount = 0;     ///< Header: issue records, 16 bits.
inline constexpr std::size_t kEMasterLastFile = 2;  ///< Header: highest file number, 16 bits.
inline constexpr std::size_t kEMasterId = 0;        ///< "66" in most files.
inline constexpr std::size_t kEMasterFileNumber = 2;
inline constexpr std::size_t kEMasterFieldCount = 6;
inline constexpr std::size_t kEMasterFieldBits = 7;
inline constexpr std::size_t kEMasterAutoSelect = 9;
inline constexpr std::size_t kEMasterTicker = 11;
inline constexpr std::size_t kEMasterTickerWidth = 14;
inline constexpr std::size_t kEMasterName = 32;
inline constexpr std::size_t kEMasterNameWidth = 16;
inline constexpr std::size_t kEMasterPeriod = 60;
inline constexpr std::size_t kEMasterFirstDate = 64;  ///< IEEE single yyymmdd.
inline constexpr std::size_t kEMasterLastDate = 72;   ///< IEEE single yyymmdd.
inline constexpr std::size_t kEMasterLongName = 139;
inline constexpr std::size_t kEMasterLongNameWidth = 53;

// XMASTER.
inline constexpr std::size_t kXMasterRecordSize = 150;
inline constexpr std::uint8_t kXMasterSignature[4] = {0x5D, 0xFE, 0x58, 0x4D};
inline constexpr std::size_t kXMasterCount = 10;     ///< Header: issue records, 16 bits.
inline constexpr std::size_t kXMasterLastFile = 14;  ///< Header: highest file number, 16 bits.
inline constexpr std::size_t kXMasterMark = 0;       ///< 1 in every issue record.
inline constexpr std::size_t kXMasterTicker = 1;
inline constexpr std::size_t kXMasterTickerWidth = 14;
inline constexpr std::size_t kXMasterName = 16;
inline constexpr std::size_t kXMasterNameWidth = 45;
inline constexpr std::size_t kXMasterPeriod = 62;
inline constexpr std::size_t kXMasterFileNumber = 65;  ///< 16 bits.
inline constexpr std::size_t kXMasterFieldBits = 70;
inline constexpr std::size_t kXMasterFirstDate = 108;  ///< 32-bit yyyymmdd.
inline constexpr std::size_t kXMasterLastDate = 116;   ///< 32-bit yyyymmdd.
/// File numbers below this belong to MASTER's F<n>.DAT files.
inline constexpr std::uint16_t kFirstXMasterFileNumber = 256;

// Price files F<n>.DAT and F<n>.MWD: records of 4 bytes per value present,
// the first of them a header.
inline constexpr std::size_t kValueSize = 4;
inline constexpr std::size_t kPriceLastRecord = 2;  ///< Header: records + 1, 16 bits.
inline constexpr std::size_t kPriceHeaderRead = 4;  ///< The header bytes the reader needs.

/// Value bits of a price record: which of the values a record holds. EMASTER
/// and XMASTER store them; MASTER stores only the number of values and the
/// period. The values present come in the order of kStoredOrder.
enum PriceField : std::uint8_t {
  kDateField = 1,
  kHighField = 2,
  kLowField = 4,
  kCloseField = 8,
  kVolumeField = 16,
  kOpenField = 32,
  kOpenInterestField = 64,
  kTimeField = 128,
};
inline constexpr PriceField kStoredOrder[] = {kDateField, kTimeField,  kOpenField,   kHighField,
                                              kLowField,  kCloseField, kVolumeField, kOpenInterestField};

/// The intraday period byte: its records hold the time of the bar.
inline constexpr char kIntradayPeriod = 'I';

/// The value bits of an entry of n values that stores no bits of its own:
/// the date; for an intraday entry (of at least 2 values) the time; then the
/// lowest bits in the order high, low, close, volume, open, open interest
/// (and the time, for 8 values of another period). So 5 values are DHLCV,
/// 6 DOHLCV and 7 DOHLCVI daily; 5 DTHLC, 6 DTHLCV, 7 DTOHLCV and 8
/// DTOHLCVI intraday. 0 when n is 0 or more than 8.
constexpr std::uint8_t FieldBitsOf(int number_of_fields, char period) {
  if (number_of_fields <= 0 || number_of_fields > 8) return 0;
  if (period == kIntradayPeriod && number_of_fields >= 2)
    return static_cast<std::uint8_t>(kTimeField | ((1u << (number_of_fields - 1)) - 1u));
  return static_cast<std::uint8_t>((1u << number_of_fields) - 1u);
}

}  // namespace qrfx::metastock
