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

// OPEN. On success returns 0 and the unit is positioned at the start of the
// file (at its end with `append`). Trailing blanks and NULs of the name are
// dropped and the name is resolved without regard to letter case
// (ResolveName). OLD opens an existing file, NEW creates one exclusively,
// UNKNOWN opens or creates; without `read_only` a file that may only be read
// is opened for reading, and writes to it give 607. A scratch file is made in
// $TMPDIR (else /tmp) and unlinked as soon as it is open, so it never outlives
// the process. Files are opened close-on-exec.
// On failure returns the status, the unit stays as it was: 32 negative unit,
// 43 blank name, 45 a direct unit without RECL (or a negative RECL), 34 unit
// already open on another file (an open unit of the same file is reopened in
// place: 0, nothing changes), 29 OLD file missing, 601 NEW file exists, 600
// access denied (or a directory), 607 read-only file system, 603 too many
// files, 30 any other failure. Units 5 and 6 may be opened on a file; they
// return to the standard streams when closed.
int OpenUnit(int unit, const OpenParams& p);

// CLOSE with the default disposition (a scratch file is gone). A record left
// open by "$" is ended and buffered output written. Closing a unit that is not
// open is 0. Returns 0, or the first write failure of the unit's life (608 no
// space, 38 ...), or 28 when the close itself failed; the unit is closed either
// way.
int CloseUnit(int unit);

// CLOSE with STATUS "DELETE": as CloseUnit, then the file is removed (use it to
// drop a half-written output file). A failed removal gives its status.
int CloseUnitDelete(int unit);

// REWIND: back to the first record; the next write truncates the file there.
// A record left open by "$" is ended first. Rewinding a unit that is not open,
// or a standard stream, is 0; a direct-access unit gives 31.
int RewindUnit(int unit);

// BACKSPACE: back to the start of the record before the position (nothing at
// the first record). Like REWIND, the next write truncates the file there.
// Returns 0, 26 when the unit is not open, 31 for a direct-access unit, 605
// when the frame of the previous unformatted record is corrupt.
int BackspaceUnit(int unit);

// INQUIRE by unit: is it open, and on which file (empty for a scratch file and
// for the standard streams). Units 5 and 6 are always open.
bool UnitIsOpen(int unit);
std::string UnitFileName(int unit);

// The size in bytes of the file a unit is open on, as the file system has it now (what
// is still buffered for writing not counted); -1 for a unit not open on a file or a
// file whose size cannot be had.
std::int64_t UnitFileSize(int unit);

// INQUIRE by file: does it exist (after case-insensitive resolution).
bool FileExists(std::string_view name);

// The case-insensitive name resolution that OpenUnit applies (see osfile.h).
std::string ResolveName(std::string_view name);

// Formatted sequential records. WriteRecord writes one record (a line); a
// trailing "no advance" leaves the line open for the next write. Output is
// buffered: a write failure may show only at a later write, FlushUnit or
// CloseUnit, and once a unit failed every later write returns the same status (and
// nothing more reaches the file: it keeps what was written before the failure).
// Writing after REWIND, BACKSPACE or a read cuts the file at the position.
// Returns 0, 26 unit not open, 31 an unformatted or direct unit, 66 a record
// longer than a sequential RECL, 607 a unit opened for reading, 608 no space,
// 38 another write error. Writing to unit 5 (standard input) gives 38.
// ReadRecord gives the next line without its end (a trailing CR is dropped; a
// last line without end counts; a line beyond 1 MiB is cut there, the rest
// skipped): 0, -1 at end of file, 26, 31, or 39 for a read error. Reading unit
// 5 from standard input first flushes standard output (a prompt shows).
int WriteRecord(int unit, std::string_view record, bool no_advance = false);

// A formatted record whose text is made later, when the buffered output is written
// out, so that the making of a long output's records can run beside the program: FILL
// writes the record's LENGTH bytes at OUT from DATA. FILL must depend on DATA alone; it
// may run on another thread, several at once. Otherwise as WriteRecord (one whole
// record); a record of more than kMaxFilledRecord bytes, or one for standard output or
// a unit that writes each record out at once, is made at once.
inline constexpr std::size_t kFillDataBytes = 24;
inline constexpr std::size_t kMaxFilledRecord = 256;
using RecordFill = void (*)(const std::byte* data, char* out);
int WriteRecordFilled(int unit, std::size_t length, RecordFill fill,
                      std::span<const std::byte, kFillDataBytes> data);
int ReadRecord(int unit, std::string& record);
// ReadRecord without the copy: RECORD views the line where it lies in the unit's
// read-ahead buffer, or a buffer of the reader's own when it does not lie there
// whole. The view holds until the next transfer, positioning or close of any unit.
int ReadRecordView(int unit, std::string_view& record);

// For a reader that remembers what it read on an earlier pass over a file: where the
// next record of formatted sequential UNIT begins (POS), and a STAMP that changes
// whenever the unit is opened or written. False for a unit not open on a file of its
// own (standard streams, direct or unformatted units, a file open on two units).
bool RecordPlace(int unit, std::uint64_t& stamp, std::int64_t& pos);
// Steps over the record that begins at the position of such a unit, to NEXT (where
// the next record begins, as RecordPlace gave it after the record was read).
void SkipRecord(int unit, std::int64_t next);
// Reads the record that begins at POS of such a unit again, leaving its position as it
// is. The statuses of ReadRecord.
int ReadRecordAt(int unit, std::int64_t pos, std::string& record);

// Formatted WRITE/READ of items under a format (see format.h). A bad format
// writes nothing. The statuses are those of format.h and of the records.
int WriteFormatted(int unit, std::string_view format, std::span<const OutItem> items);
int ReadFormatted(int unit, std::string_view format, std::span<const InItem> items);

// Unformatted sequential records, each framed by its byte length as a 4-byte
// little-endian integer before and after the data. Reading checks the frame:
// a length above 2**31-1, a record or frame cut short by the end of the file,
// or a trailing length that differs from the leading one gives 605; end of
// file before a record gives -1. `out` receives the record's bytes (empty on
// failure). A record above 2**31-1 bytes or above a RECL gives 37; the other
// statuses are those of WriteRecord/ReadRecord.
int WriteUnformatted(int unit, std::span<const std::byte> data);
int ReadUnformatted(int unit, std::vector<std::byte>& out);

// Direct-access records of RECL bytes, numbered from 1, unframed, at byte
// offset (recno-1)*RECL (64-bit). A write of fewer bytes pads the record with
// zero bytes (blanks on a formatted unit); more than RECL gives 37. A read
// fills `data` (at most RECL bytes, else 37) from the record's start; a record
// beyond the end of the file gives 36, one never written inside the file reads
// as zeros. A record number below 1 gives 25, a sequential unit 31, a unit not
// open 26, a write to a unit opened for reading 607. Writes are not buffered.
int WriteDirect(int unit, std::int64_t recno, std::span<const std::byte> data);
int ReadDirect(int unit, std::int64_t recno, std::span<std::byte> data);

// With `on`, every record written to the unit (open on a file) reaches the
// file at once: a process killed afterwards leaves each complete record in it.
// Holds until the unit is closed. Returns 0, or 26 when the unit is not open
// on a file.
int SetRecordFlush(int unit, bool on);

// Flushes the buffered output of one unit (0 or its write status), or of all
// units. Not open: 0.
int FlushUnit(int unit);
void FlushAllUnits();
// Flushes and closes every open unit (scratch files are removed). Called from
// the stop path and at exit.
void CloseAllUnits();

// Test seam: unit 5 reads these lines instead of standard input (from the
// first, then -1), and unit 6 output (while unit 6 is not opened on a file) is
// appended to `sink`, one element per record; a record written after a "no
// advance" one is appended to the same element. Passing nullptr restores the
// standard streams.
void SetStandardInputForTest(std::vector<std::string>* lines);
void SetStandardOutputForTest(std::vector<std::string>* sink);

}  // namespace platform
