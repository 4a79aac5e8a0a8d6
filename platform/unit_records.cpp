// Record transfers of the record-file run time: formatted lines, framed
// unformatted records, direct-access records and BACKSPACE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/iostat.h"
#include "platform/osfile.h"
#include "platform/unit_table.h"
#include "platform/units.h"

namespace platform {
namespace {

using unit::IsStandard;
using unit::Unit;

// Longest formatted record kept; the rest of a longer line is skipped, as a
// format never reads that far (it protects against files without line ends).
constexpr std::size_t kMaxRecord = 1 << 20;

// Shifting out one byte at a time fixes the order, lowest byte first, whatever the machine's own
// order: 300 becomes 2C 01 00 00.
void PutLength(std::uint32_t n, char out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

// The reverse of PutLength: 2C 01 00 00 gives 44 + 256 = 300. Each byte is widened as an unsigned
// value, so one above 7F cannot spill into the higher bits.
std::uint32_t GetLength(const std::byte in[4]) {
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return n;
}

// Fills the read-ahead buffer from the unit's position. Returns the number of
// bytes now buffered there (0 at the end of the file) or -1 with *status set.
std::int64_t Refill(Unit& u, int* status) {
  int err = 0;
  // The buffer is grown to full size for the read and afterwards cut to the bytes that arrived,
  // because Buffered takes rbuf.size() as the count of valid bytes.
  u.rbuf.resize(unit::kBufferSize);
  const std::int64_t r = OsPread(u.fd, {reinterpret_cast<std::byte*>(u.rbuf.data()), u.rbuf.size()}, u.pos, &err);
  if (r < 0) {
    // After a failed read the buffer's content means nothing; emptying it makes Buffered false.
    u.rbuf.clear();
    *status = IosFromErrno(err, true);
    return -1;
  }
  u.rbuf.resize(static_cast<std::size_t>(r));
  // Ties the buffer to its place in the file. The unit's position itself is not moved here; the
  // callers advance it as they consume bytes.
  u.rstart = u.pos;
  return r;
}

// The buffer covers the positions from rstart up to, but not including, rstart + size: with rstart
// 100 and 50 bytes, 149 is inside and 150 needs a Refill. Because this is tested by position, code
// that moves u.pos need not touch the buffer.
bool Buffered(const Unit& u) {
  return u.pos >= u.rstart && u.pos < u.rstart + static_cast<std::int64_t>(u.rbuf.size());
}

// Copies up to n bytes from the unit's position to dst. Returns the count
// (short only at the end of the file) or -1 with *status set.
std::int64_t Take(Unit& u, std::byte* dst, std::size_t n, int* status) {
  std::size_t got = 0;
  while (got < n) {
    if (Buffered(u)) {
      const auto idx = static_cast<std::size_t>(u.pos - u.rstart);
      const std::size_t k = std::min(n - got, u.rbuf.size() - idx);
      std::memcpy(dst + got, u.rbuf.data() + idx, k);
      got += k;
      u.pos += static_cast<std::int64_t>(k);
      continue;
    }
    // Buffered bytes were handed out first, so this read continues exactly where they ended. It is
    // the last step of the loop: a count below the request is taken as the end of the file.
    if (n - got >= unit::kBufferSize) {  // large transfers bypass the buffer
      int err = 0;
      const std::int64_t r = OsPread(u.fd, {dst + got, n - got}, u.pos, &err);
      if (r < 0) {
        *status = IosFromErrno(err, true);
        return -1;
      }
      got += static_cast<std::size_t>(r);
      u.pos += r;
      break;
    }
    const std::int64_t r = Refill(u, status);
    if (r < 0) return -1;
    if (r == 0) break;
  }
  return static_cast<std::int64_t>(got);
}

// Next line of a formatted sequential unit, without its end and trailing CR.
int ReadLine(Unit& u, std::string& out) {
  out.clear();
  // Tells an empty line from the end of the file: "\n" gives an empty record with kIosOk, and only
  // the next call gives kIosEof. A last line without a line feed still counts as a record.
  bool any = false;
  while (true) {
    if (!Buffered(u)) {
      int status = kIosOk;
      const std::int64_t r = Refill(u, &status);
      if (r < 0) return status;
      if (r == 0) break;
    }
    const auto idx = static_cast<std::size_t>(u.pos - u.rstart);
    const std::size_t nl = u.rbuf.find('\n', idx);
    const std::size_t end = nl == std::string::npos ? u.rbuf.size() : nl;
    // Past kMaxRecord nothing more is stored, but the position below still moves over the skipped
    // bytes, so the next read starts at the next line and not in the middle of this one.
    if (out.size() < kMaxRecord) out.append(u.rbuf, idx, std::min(end - idx, kMaxRecord - out.size()));
    any = true;
    u.pos += static_cast<std::int64_t>(end - idx);
    if (nl != std::string::npos) {
      u.pos += 1;
      break;
    }
  }
  if (!any) return kIosEof;
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return kIosOk;
}

int ReadStandardInput(std::string& record) {
  unit::StdoutFlush();  // a prompt must be visible before the answer is awaited
  unit::Table& t = unit::T();
  record.clear();
  if (t.stdin_lines) {
    // Prepared lines take the place of stdin when they are set. The index lives in the unit table,
    // so successive reads go on through the lines, and reading past the last one gives an end of
    // file each time.
    if (t.stdin_next >= t.stdin_lines->size()) return kIosEof;
    record = (*t.stdin_lines)[t.stdin_next++];
  } else {
    char* line = nullptr;
    std::size_t cap = 0;
    ssize_t n;
    while (true) {
      // getline returns -1 for an end of file as well as for an error, and errno is not reset by
      // success; zeroing it first lets the code below tell the cases apart.
      errno = 0;
      n = ::getline(&line, &cap, stdin);
      if (n >= 0 || errno != EINTR) break;
      std::clearerr(stdin);
    }
    if (n < 0) {
      // errno and the end-of-file flag are both saved before free and clearerr, which could change
      // them. The line buffer must be freed even when getline fails.
      const int err = errno;
      const bool eof = std::feof(stdin);
      std::free(line);
      std::clearerr(stdin);  // a terminal may give more input after an end of file
      return eof || err == 0 ? kIosEof : IosFromErrno(err, true);
    }
    // Built from the returned count, so a zero byte inside the line does not cut it short.
    record.assign(line, static_cast<std::size_t>(n));
    std::free(line);
    if (!record.empty() && record.back() == '\n') record.pop_back();
  }
  if (!record.empty() && record.back() == '\r') record.pop_back();
  return kIosOk;
}

// The open unit, or nullptr with *status: 32 for a negative unit, else 26.
Unit* OpenEntry(int unit, int* status) {
  Unit* u = unit::Find(unit);
  if (!u) *status = unit < 0 ? kIosBadUnit : kIosNotOpen;
  return u;
}

// The unit for a sequential transfer of the given form, or nullptr with *status.
Unit* SequentialUnit(int unit, Form form, int* status) {
  Unit* u = OpenEntry(unit, status);
  if (u && (u->access != Access::kSequential || u->form != form)) {
    *status = kIosMixedAccess;
    u = nullptr;
  }
  return u;
}

Unit* DirectUnit(int unit, std::int64_t recno, std::size_t size, int* status) {
  Unit* u = OpenEntry(unit, status);
  if (!u) return nullptr;
  // The first check that fails decides the status. The range test divides instead of multiplying,
  // so that the callers' (recno - 1) * recl cannot overflow; recl is the divisor and must not be
  // zero for a direct unit. Records count from 1: with recl 80, record 3 starts at byte 160.
  if (u->access != Access::kDirect) {
    *status = kIosMixedAccess;
  } else if (recno < 1 || recno - 1 > std::numeric_limits<std::int64_t>::max() / u->recl) {
    *status = kIosRecordRange;
  } else if (size > static_cast<std::size_t>(u->recl)) {
    *status = kIosRecordLength;
  } else {
    return u;
  }
  return nullptr;
}

}  // namespace

int WriteRecord(int unit, std::string_view record, bool no_advance) {
  if (IsStandard(unit)) return unit == 6 ? unit::StdoutWrite(record, no_advance) : kIosWriteError;
  int status = kIosOk;
  Unit* u = SequentialUnit(unit, Form::kFormatted, &status);
  if (!u) return status;
  const auto len = static_cast<std::int64_t>(record.size());
  // line_len holds what earlier no-advance writes put on this line, so the limit applies to the
  // whole line: with recl 80, a piece of 50 followed by one of 40 makes 90 and is refused before
  // anything is emitted. A recl of 0 sets no limit.
  if (u->recl > 0 && u->line_len + len > u->recl) return kIosRecordOverflow;
  const int rc = unit::Emit(*u, record, !no_advance);
  if (rc != kIosOk) return rc;
  // The line state changes only after Emit has succeeded, so a failed write leaves it as it was.
  u->partial = no_advance;
  u->line_len = no_advance ? u->line_len + len : 0;
  if (u->record_flush && !no_advance) return unit::FlushWrites(*u);
  return kIosOk;
}

int WriteRecordFilled(int unit, std::size_t length, RecordFill fill,
                      std::span<const std::byte, kFillDataBytes> data) {
  Unit* u = IsStandard(unit) ? nullptr : unit::Find(unit);
  // The short way below is only for a whole record on a fresh line of a formatted sequential unit.
  // An unfinished line or a flush per record goes through WriteRecord, which does the line count
  // and the flushing; so do the cases that it has to refuse.
  if (u == nullptr || u->record_flush || u->partial || length > kMaxFilledRecord ||
      u->access != Access::kSequential || u->form != Form::kFormatted ||
      (u->recl > 0 && static_cast<std::int64_t>(length) > u->recl)) {
    // Made at once, and written (or refused) as WriteRecord does.
    char small[kMaxFilledRecord];
    std::string large(length > sizeof small ? length : 0, ' ');
    char* text = length > sizeof small ? large.data() : small;
    fill(data.data(), text);
    return WriteRecord(unit, std::string_view(text, length));
  }
  const int rc = unit::EmitFilled(*u, length, fill, data);
  if (rc != kIosOk) return rc;
  // No partial line can be pending here, since the test above sent that case to WriteRecord.
  u->line_len = 0;
  return kIosOk;
}

int ReadRecord(int unit, std::string& record) {
  if (IsStandard(unit)) {
    if (unit == 5) return ReadStandardInput(record);
    record.clear();
    return kIosReadError;
  }
  int status = kIosOk;
  Unit* u = SequentialUnit(unit, Form::kFormatted, &status);
  if (!u) return status;
  const int rc = unit::Settle(*u);  // reads see every byte written before the position
  if (rc != kIosOk) return rc;
  return ReadLine(*u, record);
}

// The view points into the unit's read-ahead buffer or into the shared static string, so it must
// be used or copied before the next read or BACKSPACE. The static string also rules out calls from
// several threads at once.
int ReadRecordView(int unit, std::string_view& record) {
  static std::string spill;  // the line when it does not lie whole in the buffer
  if (!IsStandard(unit)) {
    int status = kIosOk;
    Unit* u = SequentialUnit(unit, Form::kFormatted, &status);
    if (!u) return status;
    const int rc = unit::Settle(*u);
    if (rc != kIosOk) return rc;
    if (Buffered(*u)) {
      const auto idx = static_cast<std::size_t>(u->pos - u->rstart);
      const char* line = u->rbuf.data() + idx;
      const void* nl = std::memchr(line, '\n', u->rbuf.size() - idx);
      if (nl != nullptr) {
        auto len = static_cast<std::size_t>(static_cast<const char*>(nl) - line);
        // The step counts the whole line with its end before the CR is dropped: "ab\r\n" moves the
        // position by 4 and gives a record of 2 characters.
        u->pos += static_cast<std::int64_t>(len + 1);
        if (len > 0 && line[len - 1] == '\r') --len;
        record = std::string_view(line, len);  // shorter than the buffer, so within kMaxRecord
        return kIosOk;
      }
    }
    // Reached when nothing is buffered or the line runs past the buffer's end. The position has
    // not been moved yet, so ReadLine takes the line from its beginning.
    const int lrc = ReadLine(*u, spill);
    record = spill;
    return lrc;
  }
  const int rc = ReadRecord(unit, spill);
  record = spill;
  return rc;
}

// Reads a line elsewhere in the file and puts the unit's position back, also after a failure. The
// buffer may now cover the other place, in which case the next sequential read refills it. There
// is no Settle here, so the line must already be in the file.
int ReadRecordAt(int unit, std::int64_t pos, std::string& record) {
  int status = kIosOk;
  Unit* u = SequentialUnit(unit, Form::kFormatted, &status);
  if (!u) return status;
  const std::int64_t at = u->pos;
  u->pos = pos;
  const int rc = ReadLine(*u, record);
  u->pos = at;
  return rc;
}

int WriteFormatted(int unit, std::string_view format, std::span<const OutItem> items) {
  std::vector<std::string> records;
  bool no_advance = false;
  // All records are formed before the first is written, so a failure in FormatWrite writes
  // nothing. A failure in WriteRecord stops the loop, but the records before it stay written.
  int rc = FormatWrite(format, items, records, &no_advance);
  for (std::size_t i = 0; rc == kIosOk && i < records.size(); ++i) {
    // Only the last record can leave its line open: of three records, the first two end their
    // lines whatever the format asks.
    rc = WriteRecord(unit, records[i], no_advance && i + 1 == records.size());
  }
  return rc;
}

int ReadFormatted(int unit, std::string_view format, std::span<const InItem> items) {
  return FormatRead(format, items, [unit](std::string& rec) { return ReadRecord(unit, rec); });
}

// Unformatted sequential record: 4-byte little-endian length N, N bytes of
// data, the same 4-byte length again.
int WriteUnformatted(int unit, std::span<const std::byte> data) {
  int status = kIosOk;
  Unit* u = SequentialUnit(unit, Form::kUnformatted, &status);
  if (!u) return status;
  // The upper limit matches ReadFramed, which refuses any length above the largest signed 32-bit
  // value.
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
      (u->recl > 0 && data.size() > static_cast<std::size_t>(u->recl))) {
    return kIosRecordLength;
  }
  char frame[4];
  PutLength(static_cast<std::uint32_t>(data.size()), frame);
  // Five bytes of data take 13 bytes in the file: 4 + 5 + 4. The closing length is what lets
  // BackspaceUnit find the start of the record from its end.
  int rc = unit::Emit(*u, {frame, 4});
  if (rc == kIosOk) rc = unit::Emit(*u, {reinterpret_cast<const char*>(data.data()), data.size()});
  if (rc == kIosOk) rc = unit::Emit(*u, {frame, 4});
  return rc;
}

namespace {

// May leave out partly filled when it fails; ReadUnformatted clears it then, so callers never see
// half a record.
int ReadFramed(int unit, std::vector<std::byte>& out) {
  int status = kIosOk;
  Unit* u = SequentialUnit(unit, Form::kUnformatted, &status);
  if (!u) return status;
  if ((status = unit::Settle(*u)) != kIosOk) return status;
  std::byte head[4];
  std::int64_t got = Take(*u, head, 4, &status);
  if (got < 0) return status;
  // No bytes at all where a record would begin is the ordinary end of the file; one to three bytes
  // mean a damaged one.
  if (got == 0) return kIosEof;
  if (got < 4) return kIosBadUnformatted;  // end of file inside the frame
  const std::uint32_t len = GetLength(head);
  if (len > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return kIosBadUnformatted;
  int err = 0;
  const std::int64_t size = OsFileSize(u->fd, &err);
  if (size < 0) return IosFromErrno(err, true);
  // Checked before the resize, so a damaged length cannot ask for up to 2 GB of memory. In a file
  // of 100 bytes with the position at 4, a length of 92 just fits (4 + 92 + 4) and 93 is refused.
  if (u->pos + static_cast<std::int64_t>(len) + 4 > size) return kIosBadUnformatted;  // cut short
  out.resize(len);
  got = Take(*u, out.data(), len, &status);
  if (got < 0) return status;
  std::byte tail[4];
  if (got != static_cast<std::int64_t>(len)) return kIosBadUnformatted;
  got = Take(*u, tail, 4, &status);
  if (got < 0) return status;
  if (got != 4 || GetLength(tail) != len) return kIosBadUnformatted;
  return kIosOk;
}

}  // namespace

int ReadUnformatted(int unit, std::vector<std::byte>& out) {
  out.clear();
  const int rc = ReadFramed(unit, out);
  if (rc != kIosOk) out.clear();
  return rc;
}

int WriteDirect(int unit, std::int64_t recno, std::span<const std::byte> data) {
  int status = kIosOk;
  Unit* u = DirectUnit(unit, recno, data.size(), &status);
  if (!u) return status;
  if (u->read_only) return kIosReadOnly;
  const auto recl = static_cast<std::size_t>(u->recl);
  // Declared outside the block because data is pointed at it there and must stay valid until
  // OsPwrite returns.
  std::vector<std::byte> padded;
  // A short record is filled up to recl, so no bytes of an older record remain behind it: 4 bytes
  // with recl 10 get 6 blanks on a formatted unit, or 6 zero bytes on an unformatted one.
  if (data.size() < recl) {
    const std::byte fill = u->form == Form::kFormatted ? std::byte{' '} : std::byte{0};
    padded.assign(recl, fill);
    std::memcpy(padded.data(), data.data(), data.size());
    data = padded;
  }
  int err = 0;
  if (OsPwrite(u->fd, data, (recno - 1) * u->recl, &err) < 0) return IosFromErrno(err, false);
  return kIosOk;
}

int ReadDirect(int unit, std::int64_t recno, std::span<std::byte> data) {
  int status = kIosOk;
  Unit* u = DirectUnit(unit, recno, data.size(), &status);
  if (!u) return status;
  int err = 0;
  // Asks only for as many bytes as the caller's buffer holds; the rest of a longer record is
  // ignored.
  const std::int64_t r = OsPread(u->fd, data, (recno - 1) * u->recl, &err);
  if (r < 0) return IosFromErrno(err, true);
  // A record that is only partly in the file counts as missing too, though the start of data may
  // already have been overwritten.
  if (r < static_cast<std::int64_t>(data.size())) return kIosNoRecord;
  return kIosOk;
}

int BackspaceUnit(int unit) {
  if (IsStandard(unit)) return kIosOk;
  int rc = kIosOk;
  Unit* u = OpenEntry(unit, &rc);
  if (!u) return rc;
  if (u->access != Access::kSequential) return kIosMixedAccess;
  // Settled first, because the steps below read the file itself and not the unit's buffers.
  if ((rc = unit::Settle(*u)) != kIosOk) return rc;
  u->rbuf.clear();
  if (u->pos == 0) return kIosOk;
  int err = 0;
  if (u->form == Form::kUnformatted) {
    std::byte frame[4];
    // The smallest record is 8 bytes, two lengths with no data between. At position 13 the closing
    // length lies at 9; if it says 5, the record starts at 13 - 8 - 5 = 0.
    if (u->pos < 8 || OsPread(u->fd, frame, u->pos - 4, &err) != 4) {
      return err ? IosFromErrno(err, true) : kIosBadUnformatted;
    }
    const std::int64_t start = u->pos - 8 - static_cast<std::int64_t>(GetLength(frame));
    if (start < 0) return kIosBadUnformatted;
    std::byte head[4];
    if (OsPread(u->fd, head, start, &err) != 4) return err ? IosFromErrno(err, true) : kIosBadUnformatted;
    // Both lengths must agree before the position moves; otherwise a damaged closing length would
    // put the unit in the middle of some other data.
    if (GetLength(head) != GetLength(frame)) return kIosBadUnformatted;
    u->pos = start;
  } else {
    // The previous line starts after the line end before the one that ends it.
    std::int64_t p = u->pos - 1;  // the end of the previous line (its '\n', if any)
    // Stays 0 when no earlier line end is found: the line to go back to is then the first of the
    // file.
    std::int64_t start = 0;
    char buf[4096];
    while (p > 0) {
      // Searches backwards in pieces of up to 4096 bytes, each ending just before p, so the line
      // end at p itself is not found. For "ab\ncd\n" at position 6, p is 5, the line feed at 2 is
      // found and start becomes 3.
      const std::int64_t from = std::max<std::int64_t>(0, p - static_cast<std::int64_t>(sizeof buf));
      const auto n = static_cast<std::size_t>(p - from);
      if (OsPread(u->fd, {reinterpret_cast<std::byte*>(buf), n}, from, &err) != static_cast<std::int64_t>(n)) {
        return err ? IosFromErrno(err, true) : kIosReadError;
      }
      const void* nl = ::memrchr(buf, '\n', n);
      if (nl) {
        start = from + (static_cast<const char*>(nl) - buf) + 1;
        break;
      }
      p = from;
    }
    u->pos = start;
  }
  // Reached only when the position has really moved back; at the start of the file and on errors
  // the flag is left as it was.
  u->truncate_pending = true;
  return kIosOk;
}

}  // namespace platform
