// Units of the record-file run time: files on logical unit numbers, opened,
// read and written by record, closed, rewound and inquired.
//
// Unit 5 is standard input and unit 6 standard output until a file is opened on
// them. Every open unit is flushed and closed at program exit (CloseAllUnits,
// also registered with atexit on first use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format.h"

namespace platform {

enum class OpenStatus { kOld, kNew, kScratch, kUnknown };
enum class Access { kSequential, kDirect };
enum class Form { kFormatted, kUnformatted };

struct OpenParams {
  std::string file;            // ignored for kScratch
  OpenStatus status = OpenStatus::kUnknown;
  Access access = Access::kSequential;
  Form form = Form::kFormatted;
  std::int32_t recl = 0;       // bytes; required for direct access, else 0 = no limit
  bool read_only = false;      // ACTION "READ"
  bool append = false;         // POSITION "APPEND"
};

// OPEN. Returns 0 or the status: 29 OLD file missing, 601 NEW file exists, 34
// unit already open (an open unit of the same file is reopened in place), 600
// access denied, 603 too many files, 45 a direct unit without RECL. Names are
// resolved without regard to letter case (ResolveName). A scratch file is
// unlinked as soon as it is open, so it never outlives the process.
int OpenUnit(int unit, const OpenParams& p);

// CLOSE with the default disposition (a scratch file is gone). Closing a unit
// that is not open is 0. Returns 0 or the status of the failed flush.
int CloseUnit(int unit);

// CLOSE with STATUS "DELETE": the file is removed.
int CloseUnitDelete(int unit);

// REWIND: back to the first record; the next write truncates the file there.
int RewindUnit(int unit);

// INQUIRE by unit: is it open, and on which file (empty for a scratch file).
bool UnitIsOpen(int unit);
std::string UnitFileName(int unit);

// INQUIRE by file: does it exist (after case-insensitive resolution).
bool FileExists(std::string_view name);

// Resolves a file name component by component: the exact name first, else the
// one directory entry that differs only in letter case; several such entries,
// or none, leave the component as built.
std::string ResolveName(std::string_view name);

// Formatted sequential records. WriteRecord writes one record (a line); a
// trailing "no advance" leaves the line open for the next write. ReadRecord
// gives the next line without its end (a trailing CR is dropped): 0, -1 at end
// of file, or a status.
int WriteRecord(int unit, std::string_view record, bool no_advance = false);
int ReadRecord(int unit, std::string& record);

// Formatted WRITE/READ of items under a format (see format.h).
int WriteFormatted(int unit, std::string_view format, std::span<const OutItem> items);
int ReadFormatted(int unit, std::string_view format, std::span<const InItem> items);

// Unformatted sequential records, each framed by its byte length as a 4-byte
// little-endian integer before and after the data. Reading checks the frame:
// a bad or mismatched length or a record cut short gives 605; end of file
// before a record gives -1. `out` receives the record's bytes.
int WriteUnformatted(int unit, std::span<const std::byte> data);
int ReadUnformatted(int unit, std::vector<std::byte>& out);

// Direct-access records of RECL bytes, numbered from 1, unframed. A write of
// fewer bytes pads the record with zero bytes; more than RECL gives 37. A read of
// a record beyond the end of the file gives 36; a record number below 1 gives 25.
int WriteDirect(int unit, std::int64_t recno, std::span<const std::byte> data);
int ReadDirect(int unit, std::int64_t recno, std::span<std::byte> data);

// Flushes the buffered output of one unit, or of all units.
int FlushUnit(int unit);
void FlushAllUnits();
// Flushes and closes every open unit (scratch files are removed). Called from
// the stop path and at exit.
void CloseAllUnits();

// Test seam: unit 5 reads these lines instead of standard input, and unit 6
// output (while unit 6 is not opened on a file) is appended to `sink`.
// Passing nullptr / an empty optional restores the standard streams.
void SetStandardInputForTest(std::vector<std::string>* lines);
void SetStandardOutputForTest(std::vector<std::string>* sink);

}  // namespace platform
