// I/O status numbers of the record-file run time, and the one mapping from errno.
#pragma once

namespace platform {

// 0 is success; -1 is the end of file; the positive numbers are the run time's
// error statuses (their texts are runtime::IOSTXT's table).
enum IoStatus : int {
  kIosOk = 0,
  kIosEof = -1,
  kIosEofDuringRead = 24,     // end of file where an error is wanted
  kIosRecordRange = 25,       // direct-access record number outside range
  kIosNotOpen = 26,           // unit not open
  kIosCloseError = 28,
  kIosFileNotFound = 29,
  kIosOpenFailure = 30,
  kIosMixedAccess = 31,       // sequential operation on a direct unit or vice versa
  kIosBadUnit = 32,
  kIosUnitOpen = 34,
  kIosNoRecord = 36,          // direct-access record that was never written
  kIosRecordLength = 37,      // record longer than RECL
  kIosWriteError = 38,
  kIosReadError = 39,
  kIosFileNameError = 43,
  kIosKeywordError = 45,
  kIosInfiniteFormatLoop = 60, // items left but the format has no data edit descriptor
  kIosFormatMismatch = 61,
  kIosFormatSyntax = 62,
  kIosOutputConversion = 63,
  kIosInputConversion = 64,
  kIosRecordOverflow = 66,    // output record longer than allowed
  kIosTooMuchData = 67,       // input items beyond the record
  kIosAccessDenied = 600,
  kIosFileExists = 601,
  kIosTooManyFiles = 603,
  kIosBadUnformatted = 605,   // corrupt unformatted record frame
  kIosReadOnly = 607,
  kIosNoSpace = 608,
  kIosBadNumber = 616,
};

// Maps a saved errno to a status. `reading` selects 39 or 38 for errors that
// have no number of their own.
int IosFromErrno(int err, bool reading);

// The same mapping for a failed OPEN: errors without a number of their own give
// 30 (open failure) instead of 38 or 39.
int IosFromOpenErrno(int err);

}  // namespace platform
