// Internal: the table of open units shared by the open/close routines and the
// record transfers, with the buffered byte stream of a sequential unit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/units.h"

namespace platform::unit {

constexpr std::size_t kBufferSize = 64 * 1024;         // bytes read ahead
constexpr std::size_t kWriteBufferSize = 256 * 1024;   // output buffered before a write
constexpr std::size_t kWriteAlignment = 4096;          // see Emit

// The bytes of the write buffer: grown without being written first, as most of them are
// made later (a fill) or copied in at once.
template <typename T>
struct UnwrittenAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using OutBytes = std::vector<char, UnwrittenAllocator<char>>;

// A record of the write buffer whose bytes are made when the buffer is written out
// (WriteRecordFilled).
struct Fill {
  std::uint32_t offset = 0;  // where its bytes lie in the buffer
  std::uint32_t length = 0;  // the record's, without the line end the fill adds
  RecordFill fill = nullptr;
  std::array<std::byte, kFillDataBytes> data{};
};

struct Unit {
  int fd = -1;
  std::string name;                 // file name as opened (resolved); empty for scratch
  bool scratch = false;
  Access access = Access::kSequential;
  Form form = Form::kFormatted;
  std::int32_t recl = 0;            // bytes; 0 = no limit (sequential only)
  bool read_only = false;
  std::int64_t pos = 0;             // byte offset of the next sequential transfer
  bool truncate_pending = false;    // the next write cuts the file at pos
  bool created_empty = false;       // this open created the file and nothing wrote it yet
  OutBytes wbuf;                    // output not yet written, starting at wstart
  std::vector<Fill> fills;          // records of wbuf still to be made, in order
  std::int64_t wstart = 0;
  std::string rbuf;                 // input read ahead, starting at rstart
  std::int64_t rstart = 0;
  bool partial = false;             // the last formatted record was left open ("$")
  std::int64_t line_len = 0;        // characters in the open formatted record
  int error = 0;                    // first write failure; every later write returns it
  std::uint64_t stamp = 0;          // new at each open and each write (RecordPlace)
  bool shared = false;              // another unit was open on the same file
  bool record_flush = false;        // each complete record is written out at once
};

struct Table {
  std::map<int, Unit> units;
  std::vector<std::string>* stdin_lines = nullptr;  // test stand-in for standard input
  std::size_t stdin_next = 0;                       // next of those lines
  std::vector<std::string>* stdout_sink = nullptr;  // test stand-in for standard output
  bool stdout_partial = false;                      // standard output's record left open
  bool exit_hook = false;                           // CloseAllUnits registered with atexit
  // The entries Find gave last (a map's entries stay where they are until erased): a
  // run of record transfers that alternates between two units (a copy from one file
  // to another) looks each up once. Forgotten whenever an entry is added or erased
  // (ForgetFound).
  int found_unit[2] = {0, 0};
  Unit* found[2] = {nullptr, nullptr};
  void ForgetFound() { found[0] = found[1] = nullptr; }
  std::uint64_t last_stamp = 0;  // the stamp given last
};

inline Table& T() {
  static Table t;
  return t;
}

// Find's search of the table, past the two entries it gave last.
Unit* FindInTable(int unit);

// The unit's table entry, or nullptr when it is not open on a file. Called several
// times for every record: the two entries given last are looked at inline.
inline Unit* Find(int unit) {
  Table& t = T();
  if (t.found[0] != nullptr && t.found_unit[0] == unit) return t.found[0];
  if (t.found[1] != nullptr && t.found_unit[1] == unit) return t.found[1];
  return FindInTable(unit);
}

// True for units 5 and 6 while they are the standard streams (not open on a file).
inline bool IsStandard(int unit) { return (unit == 5 || unit == 6) && !Find(unit); }

// A file name without its trailing blanks and NULs.
std::string TrimName(std::string_view name);

// Registers CloseAllUnits with atexit, once.
void EnsureExitHook();

// Writes out the buffered output, and waits for what the writer thread still writes of
// the unit's. Returns 0 or the unit's write status.
int FlushWrites(Unit& u);

// Appends bytes (and with LINE_END a line end after them) at the unit's position
// (sequential), cutting the file there first when a rewind or read left it in the
// middle. A full buffer is handed to the writer thread, which writes it while the
// program goes on. Returns 0 or a status.
int Emit(Unit& u, std::string_view bytes, bool line_end = false);

// Appends a record of LENGTH bytes that FILL makes from DATA later, and a line end, as
// Emit appends bytes.
int EmitFilled(Unit& u, std::size_t length, RecordFill fill, std::span<const std::byte, kFillDataBytes> data);

// Ends a record left open by a non-advancing write.
int EndPartial(Unit& u);

// Ends a record left open and writes out the buffered output, so that the file
// holds every byte before the position. Returns 0 or the first failure.
int Settle(Unit& u);

// Standard output stand-in (unit 6 when not opened on a file).
int StdoutWrite(std::string_view record, bool no_advance);
void StdoutFlush();

}  // namespace platform::unit
