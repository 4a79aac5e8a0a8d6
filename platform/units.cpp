// Unit table of the record-file run time: OPEN, CLOSE, REWIND, BACKSPACE,
// INQUIRE, flushing, and the standard streams on units 5 and 6.
#include "platform/units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/iostat.h"
#include "platform/osfile.h"
#include "platform/unit_table.h"
#include "platform/workers.h"

namespace platform {
namespace unit {

Unit* FindInTable(int unit) {
  Table& t = T();
  auto it = t.units.find(unit);
  if (it == t.units.end()) return nullptr;
  // The older of the two is dropped.
  t.found_unit[1] = t.found_unit[0];
  t.found[1] = t.found[0];
  t.found_unit[0] = unit;
  t.found[0] = &it->second;
  return t.found[0];
}


std::string TrimName(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\0')) --n;
  return std::string(name.substr(0, n));
}

void EnsureExitHook() {
  Table& t = T();
  if (t.exit_hook) return;
  t.exit_hook = true;
  std::atexit([] { CloseAllUnits(); });
}

namespace {

// Makes the record of F in BYTES, with its line end.
void MakeFill(OutBytes& bytes, const Fill& f) {
  f.fill(f.data.data(), bytes.data() + f.offset);
  bytes[f.offset + f.length] = '\n';
}

// Makes the records of FILLS in BYTES, on the worker pool's threads beside this one
// when there are many and the pool is running.
void MakeFills(OutBytes& bytes, std::vector<Fill>& fills) {
  constexpr std::size_t kPerPart = 512;
  auto make = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) MakeFill(bytes, fills[i]);
  };
  WorkerPool* pool = fills.size() >= 2 * kPerPart ? WorkerPool::Started() : nullptr;
  if (pool == nullptr) {
    make(0, fills.size());
  } else {
    const int parts = static_cast<int>(std::min<std::size_t>(fills.size() / kPerPart, static_cast<std::size_t>(pool->Helpers()) + 1));
    const std::size_t n = fills.size();
    pool->Run(parts, [&](int t) {
      make(n * static_cast<std::size_t>(t) / static_cast<std::size_t>(parts),
           n * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(parts));
    });
  }
  fills.clear();
}

// The thread that writes out full buffers while the program goes on filling the next:
// one buffer at a time, its records made first. The unit a buffer came from stays open
// until its outcome is collected (every close, rewind or flush collects it first), and
// its later writes wait for it, so that the file takes its bytes in order.
class Writer {
 public:
  // The writer of this process, or nullptr when no thread is to be had (the buffers are
  // then written at once). A process forked from one with a writer starts its own.
  static Writer* Get() {
    if (Writer* w = Running()) return w;
    if (failed_) return nullptr;
    Writer* w = new Writer;  // never destroyed: the thread outlives any caller
    try {
      const HelperThreadStart quiet;
      std::thread([w] { w->Serve(); }).detach();
    } catch (const std::system_error&) {
      delete w;
      failed_ = true;
      return nullptr;
    }
    return writer_ = w;
  }
  // The writer when this process has started one, else nullptr.
  static Writer* Running() { return writer_ != nullptr && writer_->pid_ == ::getpid() ? writer_ : nullptr; }

  // Hands the first HEAD bytes of U's buffer, with their fills, to the thread; the rest
  // of the buffer stays for U's next writes. The buffer before must have been collected.
  void Start(Unit& u, std::size_t head) {
    std::swap(job_.bytes, u.wbuf);
    u.wbuf.reserve(kWriteBufferSize + kWriteAlignment);
    u.wbuf.resize(job_.bytes.size() - head);
    if (!u.wbuf.empty()) std::memcpy(u.wbuf.data(), job_.bytes.data() + head, u.wbuf.size());
    job_.bytes.resize(head);
    std::swap(job_.fills, u.fills);
    u.fills.clear();
    job_.unit = &u;
    job_.fd = u.fd;
    job_.start = u.wstart;
    job_.error = 0;
    u.wstart += static_cast<std::int64_t>(head);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = true;
    }
    wake_.notify_one();
  }

  // Waits for the buffer handed over last, if it came from U, and gives U its outcome.
  void CollectFor(const Unit& u) {
    if (job_.unit == &u) Collect();
  }

  // Waits for the buffer handed over last and gives its unit the outcome.
  void Collect() {
    if (job_.unit == nullptr) return;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return !busy_; });
    }
    if (job_.unit->error == 0) job_.unit->error = job_.error;
    job_.unit = nullptr;
  }

 private:
  struct Job {
    Unit* unit = nullptr;  // the unit of the buffer under way, until it is collected
    int fd = -1;
    std::int64_t start = 0;
    OutBytes bytes;
    std::vector<Fill> fills;
    int error = 0;
  };

  Writer() : pid_(::getpid()) {}
  ~Writer() = default;  // only for a writer whose thread never started

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return busy_; });
      lock.unlock();
      MakeFills(job_.bytes, job_.fills);
      int err = 0;
      const auto* p = reinterpret_cast<const std::byte*>(job_.bytes.data());
      if (OsPwrite(job_.fd, {p, job_.bytes.size()}, job_.start, &err) < 0) job_.error = IosFromErrno(err, false);
      lock.lock();
      busy_ = false;
      done_.notify_one();
    }
  }

  static inline Writer* writer_ = nullptr;
  static inline bool failed_ = false;
  const pid_t pid_;
  Job job_;  // the thread's while BUSY_, the caller's otherwise
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  bool busy_ = false;
};

// Forgets the buffered output of a unit that failed. Returns its status.
int DropWrites(Unit& u) {
  u.wbuf.clear();
  u.fills.clear();
  return u.error;
}

// Writes out the buffered output up to the last multiple of kWriteAlignment of the
// file's offsets and keeps the rest, so that the writes of a long output begin and end
// on page boundaries: the page cache then takes whole pages (half pages split between
// two writes cost the system more). The writer thread writes it when there is one.
// Returns 0 or the unit's write status.
int FlushWholePages(Unit& u) {
  const auto end = static_cast<std::uint64_t>(u.wstart) + u.wbuf.size();
  const std::size_t tail = static_cast<std::size_t>(end % kWriteAlignment);
  if (tail >= u.wbuf.size()) return u.error;
  const std::size_t head = u.wbuf.size() - tail;
  // Records that reach into the rest are made now: the rest stays as bytes.
  while (!u.fills.empty() && u.fills.back().offset + u.fills.back().length + 1 > head) {
    MakeFill(u.wbuf, u.fills.back());
    u.fills.pop_back();
  }
  Writer* w = Writer::Get();
  if (w != nullptr) w->Collect();
  // Nothing is written after a failure: the file keeps the bytes before it, no hole.
  if (u.error != 0) return DropWrites(u);
  if (w != nullptr) {
    w->Start(u, head);
    return kIosOk;
  }
  MakeFills(u.wbuf, u.fills);
  int err = 0;
  const auto* p = reinterpret_cast<const std::byte*>(u.wbuf.data());
  if (OsPwrite(u.fd, {p, head}, u.wstart, &err) < 0 && u.error == 0) {
    u.error = IosFromErrno(err, false);
  }
  u.wbuf.erase(u.wbuf.begin(), u.wbuf.begin() + static_cast<std::ptrdiff_t>(head));
  u.wstart += static_cast<std::int64_t>(head);
  return u.error;
}

// The start of an append: the checks, the cut of the file where a rewind or read left
// it, and the buffer's start. Returns 0 or a status.
int BeginEmit(Unit& u) {
  if (u.error != 0) return u.error;
  if (u.read_only) return kIosReadOnly;
  u.stamp = ++T().last_stamp;
  u.rbuf.clear();  // what was read ahead may be overwritten
  if (u.truncate_pending) {
    // A file that this open created holds nothing before its first write: cutting it
    // at 0 would change nothing, and on some file systems it makes the close wait for
    // the data to be written out. Another unit on the file may have written it.
    if (!(u.created_empty && u.pos == 0 && !u.shared) || OsFaultArmed(OsOp::kTruncate)) {
      int err = 0;
      if (OsTruncate(u.fd, u.pos, &err) != 0) return u.error = IosFromErrno(err, false);
    }
    u.truncate_pending = false;
  }
  u.created_empty = false;
  if (u.wbuf.empty()) {
    u.wstart = u.pos;
    // Room for a whole buffer at once: growing would copy it, into fresh pages each time.
    if (u.wbuf.capacity() < kWriteBufferSize + kWriteAlignment) u.wbuf.reserve(kWriteBufferSize + kWriteAlignment);
  }
  return kIosOk;
}

// The end of an append of ADDED bytes.
int EndEmit(Unit& u, std::size_t added) {
  u.pos += static_cast<std::int64_t>(added);
  if (u.wbuf.size() >= kWriteBufferSize) return FlushWholePages(u);
  return kIosOk;
}

}  // namespace

int FlushWrites(Unit& u) {
  if (Writer* w = Writer::Running()) w->CollectFor(u);
  if (u.wbuf.empty() || u.error != 0) return DropWrites(u);
  MakeFills(u.wbuf, u.fills);
  int err = 0;
  const auto* p = reinterpret_cast<const std::byte*>(u.wbuf.data());
  if (OsPwrite(u.fd, {p, u.wbuf.size()}, u.wstart, &err) < 0 && u.error == 0) {
    u.error = IosFromErrno(err, false);
  }
  u.wbuf.clear();
  return u.error;
}

int Emit(Unit& u, std::string_view bytes, bool line_end) {
  if (const int rc = BeginEmit(u)) return rc;
  const std::size_t at = u.wbuf.size();
  u.wbuf.resize(at + bytes.size() + (line_end ? 1 : 0));
  if (!bytes.empty()) std::memcpy(u.wbuf.data() + at, bytes.data(), bytes.size());
  if (line_end) u.wbuf.back() = '\n';
  return EndEmit(u, bytes.size() + (line_end ? 1 : 0));
}

int EmitFilled(Unit& u, std::size_t length, RecordFill fill, std::span<const std::byte, kFillDataBytes> data) {
  if (const int rc = BeginEmit(u)) return rc;
  Fill f;
  f.offset = static_cast<std::uint32_t>(u.wbuf.size());
  f.length = static_cast<std::uint32_t>(length);
  f.fill = fill;
  std::memcpy(f.data.data(), data.data(), kFillDataBytes);
  u.fills.push_back(f);
  // Neither the record nor its line end is written here: the fill makes both.
  u.wbuf.resize(u.wbuf.size() + length + 1);
  return EndEmit(u, length + 1);
}

int EndPartial(Unit& u) {
  if (!u.partial) return kIosOk;
  u.partial = false;
  u.line_len = 0;
  return Emit(u, "\n");
}

int Settle(Unit& u) {
  const int rc = EndPartial(u);
  const int frc = FlushWrites(u);
  return rc != kIosOk ? rc : frc;
}

int StdoutWrite(std::string_view record, bool no_advance) {
  Table& t = T();
  EnsureExitHook();
  const bool continues = t.stdout_partial;
  t.stdout_partial = no_advance;
  if (t.stdout_sink) {
    if (continues && !t.stdout_sink->empty()) {
      t.stdout_sink->back() += record;
    } else {
      t.stdout_sink->emplace_back(record);
    }
    return kIosOk;
  }
  std::fwrite(record.data(), 1, record.size(), stdout);
  if (!no_advance) std::fputc('\n', stdout);
  std::fflush(stdout);
  if (std::ferror(stdout)) {
    const int err = errno;
    std::clearerr(stdout);
    return IosFromErrno(err, false);
  }
  return kIosOk;
}

void StdoutFlush() { std::fflush(stdout); }

}  // namespace unit

namespace {

using unit::IsStandard;
using unit::TrimName;
using unit::Unit;

// True when descriptor fd and file `path` are the same file.
bool SameFile(int fd, const std::string& path) {
  struct stat a, b;
  if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the file for OpenUnit. Returns the descriptor or -1 with *status set;
// *read_only is set when only reading is possible.
int OpenFile(const OpenParams& p, const std::string& name, bool* read_only, int* status) {
  int err = 0;
  int fd = -1;
  if (p.status == OpenStatus::kScratch) {
    fd = OsOpenTemp("", &err);
  } else {
    unsigned flags = p.read_only ? kOsRead : (kOsRead | kOsWrite);
    if (p.status == OpenStatus::kNew) flags |= kOsCreate | kOsExclusive;
    if (p.status == OpenStatus::kUnknown) flags |= kOsCreate;
    fd = OsOpen(name, flags, &err);
    // Without ACTION "READ", a file that may only be read is still opened, for reading.
    if (fd < 0 && !p.read_only && (err == EACCES || err == EROFS) &&
        p.status != OpenStatus::kNew && OsExists(name)) {
      fd = OsOpen(name, kOsRead, &err);
      if (fd >= 0) *read_only = true;
    }
  }
  if (fd < 0) {
    *status = IosFromOpenErrno(err);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    OsClose(fd, nullptr);
    *status = kIosAccessDenied;
    return -1;
  }
  return fd;
}

int CloseImpl(int unit, bool remove) {
  if (IsStandard(unit)) {
    if (unit == 6) unit::StdoutFlush();
    return kIosOk;
  }
  Unit* u = unit::Find(unit);
  if (!u) return kIosOk;
  int rc = unit::Settle(*u);
  // A failure of the close or the removal without a number of its own is 28.
  auto close_status = [](int err) {
    const int s = IosFromErrno(err, false);
    return s == kIosWriteError ? kIosCloseError : s;
  };
  int err = 0;
  if (OsClose(u->fd, &err) != 0 && rc == kIosOk) rc = close_status(err);
  if (remove && !u->scratch && OsRemove(u->name, &err) != 0 && rc == kIosOk) rc = close_status(err);
  unit::T().ForgetFound();
  unit::T().units.erase(unit);
  return rc;
}

}  // namespace

int OpenUnit(int unit, const OpenParams& p) {
  if (unit < 0) return kIosBadUnit;
  if (p.recl < 0 || (p.access == Access::kDirect && p.recl == 0)) return kIosKeywordError;
  std::string name;
  if (p.status != OpenStatus::kScratch) {
    name = TrimName(p.file);
    if (name.empty()) return kIosFileNameError;
    name = ResolveName(name);
  }
  if (Unit* u = unit::Find(unit)) {
    if (p.status != OpenStatus::kScratch && !u->scratch && SameFile(u->fd, name)) return kIosOk;
    return kIosUnitOpen;
  }
  bool read_only = p.read_only;
  int status = kIosOk;
  const int fd = OpenFile(p, name, &read_only, &status);
  if (fd < 0) return status;
  Unit u;
  u.fd = fd;
  u.scratch = p.status == OpenStatus::kScratch;
  if (!u.scratch) u.name = name;
  u.access = p.access;
  u.form = p.form;
  u.recl = p.recl;
  u.read_only = read_only;
  u.truncate_pending = true;
  // Created exclusively, or a fresh temporary file: empty.
  u.created_empty = p.status == OpenStatus::kNew || p.status == OpenStatus::kScratch;
  if (p.append) {
    int err = 0;
    const std::int64_t size = OsFileSize(fd, &err);
    if (size < 0) {
      OsClose(fd, nullptr);
      return IosFromOpenErrno(err);
    }
    u.pos = size;
    u.truncate_pending = false;
  }
  u.stamp = ++unit::T().last_stamp;
  if (!u.scratch) {
    for (auto& [number, other] : unit::T().units) {
      if (other.name == u.name) other.shared = u.shared = true;
    }
  }
  unit::T().ForgetFound();
  unit::T().units[unit] = std::move(u);
  unit::EnsureExitHook();
  return kIosOk;
}

int CloseUnit(int unit) { return CloseImpl(unit, false); }

int CloseUnitDelete(int unit) { return CloseImpl(unit, true); }

int RewindUnit(int unit) {
  if (IsStandard(unit)) return kIosOk;
  Unit* u = unit::Find(unit);
  if (!u) return kIosOk;
  if (u->access == Access::kDirect) return kIosMixedAccess;
  const int rc = unit::Settle(*u);
  u->pos = 0;
  u->rbuf.clear();
  u->truncate_pending = true;
  return rc;
}

bool RecordPlace(int unit, std::uint64_t& stamp, std::int64_t& pos) {
  const Unit* u = unit::Find(unit);
  if (u == nullptr || u->shared || u->access != Access::kSequential || u->form != Form::kFormatted ||
      !u->wbuf.empty() || u->partial || u->error != 0) {
    return false;
  }
  stamp = u->stamp;
  pos = u->pos;
  return true;
}

void SkipRecord(int unit, std::int64_t next) {
  if (Unit* u = unit::Find(unit)) u->pos = next;
}

bool UnitIsOpen(int unit) { return unit::Find(unit) != nullptr || unit == 5 || unit == 6; }

std::int64_t UnitFileSize(int unit) {
  const Unit* u = unit::Find(unit);
  if (u == nullptr) return -1;
  int err = 0;
  const std::int64_t size = OsFileSize(u->fd, &err);
  return size < 0 ? -1 : size;
}

std::string UnitFileName(int unit) {
  const Unit* u = unit::Find(unit);
  return u ? u->name : std::string();
}

bool FileExists(std::string_view name) {
  const std::string n = TrimName(name);
  return !n.empty() && OsExists(ResolveName(n));
}

int SetRecordFlush(int unit, bool on) {
  Unit* u = unit::Find(unit);
  if (!u) return kIosNotOpen;
  u->record_flush = on;
  return on ? unit::FlushWrites(*u) : kIosOk;
}

int FlushUnit(int unit) {
  if (IsStandard(unit)) {
    if (unit == 6) unit::StdoutFlush();
    return kIosOk;
  }
  Unit* u = unit::Find(unit);
  if (!u) return kIosOk;
  return unit::FlushWrites(*u);
}

void FlushAllUnits() {
  for (auto& [n, u] : unit::T().units) unit::FlushWrites(u);
  unit::StdoutFlush();
}

void CloseAllUnits() {
  auto& t = unit::T();
  while (!t.units.empty()) CloseImpl(t.units.begin()->first, false);
  if (t.stdout_partial && !t.stdout_sink) {
    std::fputc('\n', stdout);  // end the record a prompt left open
    t.stdout_partial = false;
  }
  unit::StdoutFlush();
}

void SetStandardInputForTest(std::vector<std::string>* lines) {
  unit::T().stdin_lines = lines;
  unit::T().stdin_next = 0;
}

void SetStandardOutputForTest(std::vector<std::string>* sink) {
  unit::T().stdout_sink = sink;
  unit::T().stdout_partial = false;
}

}  // namespace platform
