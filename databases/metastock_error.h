#pragma once
// The MetaStock file errors: their numbers and texts. Raising one prints
// "ERROR: " and the text; the reader then goes on with the next issue or
// index, and the first error of a run becomes the run's status.

#include <string>

namespace qrfx {

/// The numbers of the MetaStock errors. The reader raises 3, 6, 7, 8, 9, 12,
/// 14, 16 and 17; the others belong to writing and maintaining the files,
/// which this program does not do, and keep their numbers and texts.
enum MetaStockErrorCode : int {
  kCantWriteRecord = 1,        ///< "can't write record to file"
  kCantReplaceIssue = 2,       ///< "can't replace MASTER file issue information"
  kCantReadIssueRecord = 3,    ///< "can't read issue record"
  kCantCreateDat = 4,          ///< "can't create new DAT file"
  kCantCreateDop = 5,          ///< "can't create new DOP file"
  kCantReadIssueCount = 6,     ///< "can't read MASTER file number data"
  kInvalidFileNumber = 7,      ///< "invalid file number"
  kCantOpenMaster = 8,         ///< "can't open MASTER file"
  kCantFindTicker = 9,         ///< "can't find ticker in directory"
  kCantSeekData = 10,          ///< "can't set pointer location in DATA file"
  kCantSeekMaster = 11,        ///< "can't set pointer location in MASTER file"
  kCantReadRecordCount = 12,   ///< "can't read number of records"
  kCantWriteRecordCount = 13,  ///< "can't write new number of records"
  kReadPastEnd = 14,           ///< "attempt to read past end of file"
  kCantFindDop = 15,           ///< "can't find DOP file"
  kCantFindDat = 16,           ///< "can't find DAT file"
  kRecordOutOfRange = 17,      ///< "record number is out of range"
  kCantLocatePosition = 18,    ///< "can't locate current file position"
  kCantDeleteDop = 19,         ///< "can't delete .dop file"
  kCantDeleteDat = 20,         ///< "can't delete .dat file"
  kCantSetFileSize = 21,       ///< "can't set file size"
  kCantGetFileSize = 22,       ///< "can't get file size"
  kCantReadFromFile = 23,      ///< "can't read from file"
};

/// The text of a MetaStock error code; "Unknown error code" for any other number.
const char* MetaStockErrorText(int code);

/// Thrown after the "ERROR: " line has been printed.
struct MetaStockError {
  int code;
  std::string text;
};

}  // namespace qrfx
