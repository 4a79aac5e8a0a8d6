// POSIX implementation of the thin file layer, with the fault-injection seam.
#include "platform/osfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Injected faults, one slot per kind of call.
struct FaultSlot {
  int countdown = 0;        // calls until the failure; 0 = disarmed
  int err = 0;              // errno of the failure
  bool persistent = false;  // keep failing after the first failure
  bool firing = false;      // persistent failure reached
  int injected = 0;         // failures injected so far
};

// One instance serves the whole process; Inject counts the slots down and Capped applies the
// transfer limit.
struct FaultState {
  FaultSlot slots[static_cast<int>(OsOp::kCount)];
  std::size_t max_transfer = 0;  // cap per system read/write; 0 = none
};

FaultState g_faults;

// True when this call of kind `op` must fail; *err gets the errno then.
bool Inject(OsOp op, int* err) {
  // Calls come from helper threads too (the output's writer).
  static std::mutex guard;
  const std::lock_guard<std::mutex> hold(guard);
  FaultSlot& s = g_faults.slots[static_cast<int>(op)];
  bool fail = false;
  // A persistent fault that was reached fails at once, without counting. Otherwise a countdown of
  // 3 goes to 2 and 1 on calls that pass, and the third call reaches 0 and fails; 0 then leaves a
  // one-time fault disarmed.
  if (s.firing) {
    fail = true;
  } else if (s.countdown > 0 && --s.countdown == 0) {
    fail = true;
    s.firing = s.persistent;
  }
  if (!fail) return false;
  ++s.injected;
  if (err) *err = s.err;
  return true;
}

void SetErr(int* err, int value) {
  if (err) *err = value;
}

// Stores the errno of a failed call in *err and returns -1.
int Failed(int* err) {
  // Must directly follow the failed call, since any other library call in between may change
  // errno.
  SetErr(err, errno);
  return -1;
}

// Calls `call` until it is not interrupted by a signal; returns its result.
template <typename Call>
auto RetryOnEintr(Call call) {
  // Fits calls that return a negative number and set errno on failure; errno is looked at only
  // then, as a success leaves it undefined.
  decltype(call()) r;
  do {
    r = call();
  } while (r < 0 && errno == EINTR);
  return r;
}

// Removes the name of the just opened `fd`; when that fails, closes fd and
// fails with the unlink's errno.
int UnlinkOpened(int fd, const char* path, int* err) {
  if (::unlink(path) == 0) return fd;
  // Saved before close, which may overwrite errno.
  const int e = errno;
  ::close(fd);
  SetErr(err, e);
  return -1;
}

// With a cap of 4, a transfer of 10 bytes takes system calls of 4, 4 and 2, which exercises the
// loops of the callers.
std::size_t Capped(std::size_t n) {
  return g_faults.max_transfer != 0 && n > g_faults.max_transfer ? g_faults.max_transfer : n;
}

int OpenFlags(unsigned flags) {
  int f = O_CLOEXEC;
  const bool r = flags & kOsRead, w = flags & kOsWrite;
  // With neither access flag set the file is opened for reading.
  f |= (r && w) ? O_RDWR : (w ? O_WRONLY : O_RDONLY);
  if (flags & kOsCreate) f |= O_CREAT;
  // O_EXCL has a defined meaning for ordinary files only together with O_CREAT, so without
  // kOsCreate the flag is dropped.
  if ((flags & kOsCreate) && (flags & kOsExclusive)) f |= O_EXCL;
  if (flags & kOsTruncate) f |= O_TRUNC;
  return f;
}

std::string TempDir(std::string_view dir) {
  if (!dir.empty()) return std::string(dir);
  const char* t = std::getenv("TMPDIR");
  if (t && *t) return t;
  return "/tmp";
}

// Folds only ASCII letters, whatever the locale; bytes from 0x80 up must be equal. Unsigned char
// keeps those bytes from turning negative in the comparisons.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// Uses lstat so that a symbolic link with a missing target still counts as an existing name.
bool LExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The single entry of `dir` equal to `comp` but for letter case, or "" when
// there is none or more than one.
std::string UniqueCaseMatch(const std::string& dir, std::string_view comp) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  int matches = 0;
  while (const dirent* e = ::readdir(d)) {
    if (EqualNoCase(e->d_name, comp)) {
      // A second match already makes the name ambiguous, so reading on is pointless; `matches`
      // stays 2 and the result is "".
      if (++matches > 1) break;
      found = e->d_name;
    }
  }
  ::closedir(d);
  return matches == 1 ? found : std::string();
}

}  // namespace

int OsOpen(std::string_view path, unsigned flags, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kOpen, err)) return -1;
  const std::string p(path);
  // The mode matters only when a file is created, and the umask is still taken off it: with umask
  // 002 the file gets 0644 with kOsOwnerWrite and 0664 without.
  const int fd = RetryOnEintr([&] { return ::open(p.c_str(), OpenFlags(flags), (flags & kOsOwnerWrite) ? 0644 : 0666); });
  if (fd < 0) return Failed(err);
  // With kOsDeleteOnClose the name goes at once and the system frees the file when its last
  // descriptor is closed.
  return (flags & kOsDeleteOnClose) ? UnlinkOpened(fd, p.c_str(), err) : fd;
}

int OsOpenTemp(std::string_view dir, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kOpen, err)) return -1;
  std::string templ = TempDir(dir);
  if (templ.back() != '/') templ += '/';
  templ += "nivroXXXXXX";
  // mkostemp writes the chosen name over the X's, so it needs a writable, NUL-terminated buffer;
  // UnlinkOpened must then get `buf`, not `templ`.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  const int fd = RetryOnEintr([&] { return ::mkostemp(buf.data(), O_CLOEXEC); });
  if (fd < 0) return Failed(err);
  return UnlinkOpened(fd, buf.data(), err);
}

// Loops until the buffer is full, so a count below `buf.size()` means the end of the file or an
// injected short read. An error gives -1 even after some bytes have arrived. The descriptor's own
// file position is not moved.
std::int64_t OsPread(int fd, std::span<std::byte> buf, std::int64_t offset, int* err) {
  SetErr(err, 0);
  std::size_t done = 0;
  while (done < buf.size()) {
    if (Inject(OsOp::kRead, err)) {
      // Without `err` the injected errno cannot be seen, so the fault counts as a plain failure.
      if (err == nullptr || *err != 0) return -1;
      break;  // an injected fault with errno 0: the read stops short here
    }
    const ssize_t n = ::pread(fd, buf.data() + done, Capped(buf.size() - done),
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(err);
    }
    if (n == 0) break;  // end of file
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

// Returns the full size or -1, never a partial count; after -1 a leading part of the data may
// already be in the file.
std::int64_t OsPwrite(int fd, std::span<const std::byte> data, std::int64_t offset, int* err) {
  SetErr(err, 0);
  std::size_t done = 0;
  while (done < data.size()) {
    if (Inject(OsOp::kWrite, err)) {
      if (err == nullptr || *err != 0) return -1;
      SetErr(err, ENOSPC);  // an injected fault with errno 0: the write makes no progress
      return -1;
    }
    const ssize_t n = ::pwrite(fd, data.data() + done, Capped(data.size() - done),
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(err);
    }
    if (n == 0) {  // no progress: the device takes no more
      SetErr(err, ENOSPC);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

// Unlike OsPread, hands back what one successful system call delivers, so a short count is normal
// on a pipe or terminal; for a buffer that is not empty, 0 is the end of the input.
std::int64_t OsRead(int fd, std::span<std::byte> buf, int* err) {
  SetErr(err, 0);
  for (;;) {
    // Inside the loop, so a read retried after a signal counts as another call for the injected
    // fault.
    if (Inject(OsOp::kRead, err)) return -1;
    const ssize_t n = ::read(fd, buf.data(), Capped(buf.size()));
    if (n >= 0) return static_cast<std::int64_t>(n);
    if (errno != EINTR) return Failed(err);
  }
}

std::int64_t OsWrite(int fd, std::span<const std::byte> data, int* err) {
  SetErr(err, 0);
  std::size_t done = 0;
  while (done < data.size()) {
    if (Inject(OsOp::kWrite, err)) return -1;
    const ssize_t n = ::write(fd, data.data() + done, Capped(data.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(err);
    }
    // Taken as a full device; going round again without progress could loop forever.
    if (n == 0) {
      SetErr(err, ENOSPC);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t OsFileSize(int fd, int* err) {
  SetErr(err, 0);
  struct stat st;
  if (::fstat(fd, &st) != 0) return Failed(err);
  return static_cast<std::int64_t>(st.st_size);
}

int OsTruncate(int fd, std::int64_t size, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kTruncate, err)) return -1;
  // Growing the file fills the new part with zero bytes.
  if (RetryOnEintr([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) != 0) return Failed(err);
  return 0;
}

int OsSync(int fd, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kSync, err)) return -1;
  if (RetryOnEintr([&] { return ::fsync(fd); }) != 0) return Failed(err);
  return 0;
}

int OsClose(int fd, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kClose, err)) {
    ::close(fd);  // the descriptor must not leak even when the failure is simulated
    return -1;
  }
  // Linux has already released the descriptor when close reports EINTR. Closing again could hit a
  // descriptor another thread has just been given, so this counts as success.
  if (::close(fd) != 0 && errno != EINTR) return Failed(err);
  return 0;
}

// Follows links, so a link with a missing target does not exist here, though it does for LExists.
bool OsExists(std::string_view path) {
  struct stat st;
  return ::stat(std::string(path).c_str(), &st) == 0;
}

int OsAccess(std::string_view path, int mode, int* err) {
  SetErr(err, 0);
  if (::access(std::string(path).c_str(), mode) != 0) return Failed(err);
  return 0;
}

int OsRemove(std::string_view path, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kRemove, err)) return -1;
  if (::unlink(std::string(path).c_str()) != 0) return Failed(err);
  return 0;
}

int OsRename(std::string_view from, std::string_view to, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kRename, err)) return -1;
  if (::rename(std::string(from).c_str(), std::string(to).c_str()) != 0) return Failed(err);
  return 0;
}

int OsStat(std::string_view path, bool follow_links, OsFileInfo* info, int* err) {
  SetErr(err, 0);
  struct stat st;
  const std::string p(path);
  // Only lstat can report a link itself, so `is_link` is true only when `follow_links` is false.
  if ((follow_links ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) != 0) return Failed(err);
  if (info) {
    info->is_dir = S_ISDIR(st.st_mode);
    info->is_link = S_ISLNK(st.st_mode);
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
    info->mode = static_cast<unsigned>(st.st_mode) & 07777u;
    info->dev = static_cast<std::uint64_t>(st.st_dev);
    info->ino = static_cast<std::uint64_t>(st.st_ino);
    info->size = static_cast<std::int64_t>(st.st_size);
  }
  return 0;
}

int OsChmod(std::string_view path, unsigned mode, int* err) {
  SetErr(err, 0);
  const std::string p(path);
  if (RetryOnEintr([&] { return ::chmod(p.c_str(), static_cast<mode_t>(mode)); }) != 0) {
    return Failed(err);
  }
  return 0;
}

int OsChmodFd(int fd, unsigned mode, int* err) {
  SetErr(err, 0);
  if (RetryOnEintr([&] { return ::fchmod(fd, static_cast<mode_t>(mode)); }) != 0) {
    return Failed(err);
  }
  return 0;
}

unsigned OsCreationMask() {
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<unsigned>(mask);
}

int OsRealPath(std::string_view path, std::string* out, int* err) {
  SetErr(err, 0);
  // Given a null buffer, realpath allocates the result, which is freed below once copied.
  char* r = ::realpath(std::string(path).c_str(), nullptr);
  if (r == nullptr) return Failed(err);
  if (out) *out = r;
  std::free(r);
  return 0;
}

int OsRenameNoReplace(std::string_view from, std::string_view to, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kRename, err)) return -1;
  const std::string f(from), t(to);
  if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL and ENOSYS mean that the file system or the kernel lacks the flag; every other error,
  // EEXIST included, is the final answer.
  if (errno != EINVAL && errno != ENOSYS) return Failed(err);
  // The file system cannot refuse to replace: test first.
  struct stat st;
  if (::lstat(t.c_str(), &st) == 0) {
    SetErr(err, EEXIST);
    return -1;
  }
  if (::rename(f.c_str(), t.c_str()) != 0) return Failed(err);
  return 0;
}

// `templ` must end in "XXXXXX" and receives the real name on success; on failure it is unchanged.
// The file keeps its name, unlike that of OsOpenTemp, so the caller has both the descriptor and
// the file to dispose of.
int OsMakeTemp(std::string* templ, int* err) {
  SetErr(err, 0);
  if (Inject(OsOp::kOpen, err)) return -1;
  std::vector<char> buf(templ->begin(), templ->end());
  buf.push_back('\0');
  const int fd = RetryOnEintr([&] { return ::mkostemp(buf.data(), O_CLOEXEC); });
  if (fd < 0) return Failed(err);
  templ->assign(buf.data());
  return fd;
}

int OsListDir(std::string_view dir, std::vector<std::string>* names, int* err) {
  SetErr(err, 0);
  names->clear();
  // An empty `dir` means the current directory. The temporary string lives until opendir has
  // returned.
  DIR* d = ::opendir(dir.empty() ? "." : std::string(dir).c_str());
  if (d == nullptr) return Failed(err);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names->emplace_back(n);
  }
  ::closedir(d);
  return 0;
}

int OsMakeDir(std::string_view path, int* err) {
  SetErr(err, 0);
  if (::mkdir(std::string(path).c_str(), 0777) != 0) return Failed(err);
  return 0;
}

namespace {

// Removes everything inside the open directory DFD, then DFD is closed.
// Entries that cannot be removed are left; each is tried once.
void RemoveContent(int dfd) {
  // On success the stream owns `dfd`, and the closedir at the end closes it; only on failure is it
  // closed by hand.
  DIR* d = ::fdopendir(dfd);
  if (d == nullptr) {
    ::close(dfd);
    return;
  }
  // The names are gathered before anything is removed, because readdir need not give a reliable
  // listing while the directory changes.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  for (const std::string& n : names) {
    struct stat st {};
    // A link to a directory is seen as a link, so it is unlinked itself and its target's content
    // stays.
    if (::fstatat(dfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Opened relative to `dfd` and without following links: should the entry have become a link
      // since the fstatat, the open fails and the entry is skipped.
      const int sub = RetryOnEintr(
          [&] { return ::openat(dfd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
      if (sub < 0) continue;
      // The recursion takes over `sub`. Each level keeps its directory open meanwhile, so the
      // depth of the tree costs descriptors.
      RemoveContent(sub);
      ::unlinkat(dfd, n.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(dfd, n.c_str(), 0);
    }
  }
  ::closedir(d);
}

}  // namespace

int OsRemoveTree(std::string_view path) {
  const std::string p(path);
  const int fd = RetryOnEintr(
      [&] { return ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (fd < 0) return -1;  // not a directory we can enter: nothing is removed
  RemoveContent(fd);
  // rmdir succeeds only on an empty directory, so 0 also tells that nothing inside was left
  // behind.
  return ::rmdir(p.c_str()) == 0 ? 0 : -1;
}

int OsCurrentDir(std::string* out, int* err) {
  SetErr(err, 0);
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      out->assign(buf.data());
      return 0;
    }
    // ERANGE means the buffer is too small. It doubles from 256 bytes up to 1 MiB, and if that is
    // still too little the error is returned.
    if (errno != ERANGE || buf.size() >= (1u << 20)) return Failed(err);
    buf.resize(buf.size() * 2);
  }
}

int OsChangeDir(std::string_view path, int* err) {
  SetErr(err, 0);
  if (::chdir(std::string(path).c_str()) != 0) return Failed(err);
  return 0;
}

// Does nothing but unlink, which is async-signal-safe; building a string or taking Inject's lock
// would not be. It may change errno.
int OsRemoveInSignalHandler(const char* path) { return ::unlink(path); }

std::string OsErrorText(int err) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not be `buf`.
  const char* t = ::strerror_r(err, buf, sizeof buf);
  return t ? std::string(t) : std::string();
}

// Walks the name from left to right and corrects each component to its spelling on disk:
// "Cfg/A.INI" becomes "cfg/a.ini" if those are the only matches. An exact name wins over a match
// by case. Missing or ambiguous components stay as given, so the result can also name a file still
// to be created.
std::string ResolveName(std::string_view name) {
  if (name.empty()) return {};
  // `dir` followed by `comp`; "." stands for the current directory.
  auto join = [](const std::string& dir, const std::string& comp) {
    return dir == "." ? comp : (dir.back() == '/' ? dir + comp : dir + "/" + comp);
  };
  const bool absolute = name.front() == '/';
  std::string out = absolute ? "/" : "";
  std::string dir = absolute ? "/" : ".";
  bool searching = true;  // false once a component is missing: nothing below it exists
  std::size_t i = absolute ? 1 : 0;
  bool first = true;
  // `<=` lets a trailing "/" give one last empty component, so "a/" comes out as "a/".
  while (i <= name.size()) {
    std::size_t j = name.find('/', i);
    if (j == std::string_view::npos) j = name.size();
    std::string comp(name.substr(i, j - i));
    if (!first) out += '/';
    first = false;
    // Empty, "." and ".." components are copied as they are, without a search.
    if (searching && !comp.empty() && comp != "." && comp != "..") {
      if (!LExists(join(dir, comp))) {
        std::string m = UniqueCaseMatch(dir, comp);
        if (!m.empty()) {
          comp = m;
        } else {
          searching = false;
        }
      }
    }
    out += comp;
    // Uses the corrected `comp`, so the next component is looked for in the directory that really
    // exists.
    if (searching && !comp.empty()) dir = join(dir, comp);
    if (j == name.size()) break;
    i = j + 1;
  }
  return out;
}

// `n` counts from the next call: 1 fails that very call, and 0 or less disarms the slot. The count
// of injected failures is kept.
void OsFailNthForTest(OsOp op, int n, int err, bool persistent) {
  FaultSlot& s = g_faults.slots[static_cast<int>(op)];
  s.countdown = n > 0 ? n : 0;
  s.err = err;
  s.persistent = persistent;
  s.firing = false;
}

// False again once a one-time fault has struck; a persistent one stays armed until it is reset.
bool OsFaultArmed(OsOp op) {
  const FaultSlot& s = g_faults.slots[static_cast<int>(op)];
  return s.countdown > 0 || s.firing;
}

void OsShortTransfersForTest(std::size_t max_bytes) { g_faults.max_transfer = max_bytes; }

// Also removes the transfer cap and sets the counts of injected failures back to 0.
void OsClearFaultsForTest() { g_faults = FaultState{}; }

int OsInjectedFailuresForTest(OsOp op) { return g_faults.slots[static_cast<int>(op)].injected; }

}  // namespace platform
