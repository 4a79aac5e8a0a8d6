// QUARDO direct-access files over the platform's file layer.
#include "datahandling/ciofiles.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "datahandling/dhsprint.h"
#include "datahandling/params.h"
#include "platform/osfile.h"
#include "runtime/text.h"

namespace quardo {
namespace {

// CioOpen puts a descriptor's entry at 0, CioSetSwap changes it and CioClose drops it. A
// descriptor without an entry is moved in native order.
std::unordered_map<int, std::int32_t> g_swap;  // swap flag per open descriptor
// Entry k - 1 belongs to file number k. Read it through Modes(), which fills in the start values
// first.
std::int32_t g_mode[100];                       // swap mode per file number
bool g_mode_set = false;

// An armed failure: countdown is the number of transfers up to and including the one that fails,
// and 0 means nothing is armed.
struct TransferFault {
  int countdown = 0;
  int err = 0;
};
TransferFault g_fault[2];  // [0] writes, [1] reads
// Counted after the argument check, so a refused call does not count, while a read answered from
// the fresh-page record does.
std::int64_t g_transfers[2];  // calls so far: [0] writes, [1] reads

// A scratch file is created empty and its name is gone at once, so only its own
// descriptor changes it: a page of it that no write has touched reads as zeros, and
// such a read is answered here without the system call. Kept per descriptor while
// every write and size change on it succeeded; any failure drops the file from here
// and its reads go to the system again.
constexpr std::int64_t kFreshPage = 4096;
struct FreshFile {
  // A read that ends beyond this size goes to the system, which then gives the short count.
  std::int64_t size = 0;               // bytes
  std::vector<std::uint64_t> touched;  // one bit per page that a write reached
  // Page 70 is bit 6 of word 1. A page past the end of the vector has had no write, so it counts
  // as untouched.
  bool Touched(std::int64_t page) const {
    const auto w = static_cast<std::size_t>(page / 64);
    return w < touched.size() && ((touched[w] >> (page % 64)) & 1u) != 0;
  }
  // Marks FIRST to LAST, both included, growing the bitmap to fit: page 130 needs three words.
  void Touch(std::int64_t first, std::int64_t last) {
    const auto need = static_cast<std::size_t>(last / 64) + 1;
    if (touched.size() < need) touched.resize(need, 0);
    for (std::int64_t p = first; p <= last; ++p) {
      touched[static_cast<std::size_t>(p / 64)] |= std::uint64_t{1} << (p % 64);
    }
  }
};
std::unordered_map<int, FreshFile> g_fresh;

// Fills the table with -2 (autodetect) on first use and again after CioResetForTest has cleared
// the flag.
std::int32_t* Modes() {
  if (!g_mode_set) {
    for (std::int32_t& m : g_mode) m = -2;
    g_mode_set = true;
  }
  return g_mode;
}

// NAME without trailing blanks; a name of blanks keeps its first character.
std::string Trimmed(std::string_view name) {
  std::string_view t = runtime::WithoutTrailingBlanks(name);
  if (t.empty() && !name.empty()) t = name.substr(0, 1);
  return std::string(t);
}

// Reverses each group of four bytes in place, so 01 02 03 04 becomes 04 03 02 01. A second pass
// restores the words.
void SwapWords(std::int32_t* buf, std::int64_t nbytes) {
  auto* b = reinterpret_cast<unsigned char*>(buf);
  for (std::int64_t i = 0; i < nbytes; i += 4) {
    std::swap(b[i], b[i + 3]);
    std::swap(b[i + 1], b[i + 2]);
  }
}

}  // namespace

void CioOpen(std::int32_t mode, std::int32_t& errno_out, std::int32_t& fd, std::int32_t& nwords,
             std::string_view name) {
  errno_out = 0;
  fd = 0;
  nwords = 0;
  const std::string n = Trimmed(name);
  if (n.size() > 512) {
    fd = -1;
    return;
  }
  unsigned flags = platform::kOsRead | platform::kOsWrite;
  switch (mode) {
    case kCioNew: flags |= platform::kOsCreate | platform::kOsExclusive; break;
    case kCioOld: break;
    case kCioUnknown: flags |= platform::kOsCreate; break;
    case kCioScratch:
      flags |= platform::kOsCreate | platform::kOsExclusive | platform::kOsDeleteOnClose;
      break;
    // Assigned rather than added, which takes away the write access set above.
    case kCioRead: flags = platform::kOsRead; break;
    default:
      fd = -1;
      errno_out = EINVAL;
      return;
  }
  int err = 0;
  const int d = platform::OsOpen(n, flags, &err);
  if (d < 0) {
    errno_out = err;
    fd = d;
    return;
  }
  const std::int64_t size = platform::OsFileSize(d, &err);
  // A size that cannot be read counts as 0 words and the opening still succeeds. A partial last
  // word is dropped: 4098 bytes give 1024 words.
  nwords = static_cast<std::int32_t>((size < 0 ? 0 : size) / 4);
  g_swap[d] = 0;
  if (mode == kCioScratch && size == 0) {
    g_fresh[d] = FreshFile{};
  } else {
    // The system reuses descriptor numbers. A record left from an earlier file would make reads of
    // this one return zeros in place of its data.
    g_fresh.erase(d);
  }
  fd = d;
}

void CioTransfer(std::int32_t fd, std::int32_t dir, std::int64_t ip, std::int32_t nw,
                 std::int32_t* buf, std::int32_t& errno_out, std::int32_t& res) {
  errno_out = 0;
  if (ip < 0 || nw < 0) {
    errno_out = EINVAL;
    res = -1;
    return;
  }
  ++g_transfers[dir == 1 ? 0 : 1];
  TransferFault& f = g_fault[dir == 1 ? 0 : 1];
  // With a countdown of 2 the first call leaves 1; the second reaches 0 and makes the platform
  // fail its next operation in this direction, the one issued below.
  if (f.countdown > 0 && --f.countdown == 0)
    platform::OsFailNthForTest(dir == 1 ? platform::OsOp::kWrite : platform::OsOp::kRead, 1,
                               f.err);
  const std::int64_t offset = 4 * ip;
  // Widened before multiplying: 600000000 words are 2400000000 bytes, more than a signed 32-bit
  // value holds.
  const std::size_t nbytes = 4 * static_cast<std::size_t>(nw);
  int err = 0;
  std::int64_t moved;
  const auto fresh = g_fresh.find(fd);
  const std::int64_t end = offset + static_cast<std::int64_t>(nbytes);
  if (dir == 1) {
    // The pages are marked before the write: one that fails may have reached them.
    if (fresh != g_fresh.end() && nbytes > 0) fresh->second.Touch(offset / kFreshPage, (end - 1) / kFreshPage);
    moved = platform::OsPwrite(
        fd, std::span<const std::byte>(reinterpret_cast<const std::byte*>(buf), nbytes), offset,
        &err);
    if (fresh != g_fresh.end()) {
      // A full write may lie inside the file, so the size grows to the larger end and does not
      // shrink. A short or failed write leaves the contents uncertain and ends the tracking.
      if (moved == static_cast<std::int64_t>(nbytes)) {
        fresh->second.size = std::max(fresh->second.size, end);
      } else {
        g_fresh.erase(fresh);
      }
    }
  } else if (fresh != g_fresh.end() && nbytes > 0 && end <= fresh->second.size &&
             !platform::OsFaultArmed(platform::OsOp::kRead) && [&] {
               // Every page the range meets must be untouched. Words 1000 to 1099 are bytes 4000
               // to 4399, so pages 0 and 1 are both tested. An armed read fault skips this path,
               // since the failure has to come from the system call.
               for (std::int64_t p = offset / kFreshPage; p <= (end - 1) / kFreshPage; ++p) {
                 if (fresh->second.Touched(p)) return false;
               }
               return true;
             }()) {
    std::memset(buf, 0, nbytes);  // zeros in either byte order
    moved = static_cast<std::int64_t>(nbytes);
  } else {
    moved = platform::OsPread(fd, std::span<std::byte>(reinterpret_cast<std::byte*>(buf), nbytes),
                              offset, &err);
  }
  if (moved < 0) {
    errno_out = err;
    res = -1;
    return;
  }
  auto it = g_swap.find(fd);
  if (it != g_swap.end() && it->second != 0 && moved > 0) SwapWords(buf, moved);
  // Counts whole words: a read that stops after 10 bytes reports 2.
  res = static_cast<std::int32_t>(moved / 4);
}

void CioCommit(std::int32_t fd, std::int32_t& errno_out, std::int32_t& res) {
  int err = 0;
  errno_out = 0;
  res = platform::OsSync(fd, &err);
  if (res < 0) errno_out = err;
}

void CioClose(std::int32_t fd, std::int32_t& errno_out, std::int32_t& res) {
  int err = 0;
  errno_out = 0;
  res = platform::OsClose(fd, &err);
  // Both records go even when the close fails, so that a later file with the same number does not
  // inherit them.
  g_swap.erase(fd);
  g_fresh.erase(fd);
  if (res < 0) errno_out = err;
}

void CioExtend(std::int32_t fd, std::int64_t nwords, std::int32_t& errno_out, std::int32_t& res) {
  int err = 0;
  errno_out = 0;
  res = platform::OsTruncate(fd, 4 * nwords, &err);
  const auto fresh = g_fresh.find(fd);
  if (fresh != g_fresh.end()) {
    // Cut and grown again, a page reads as zeros too, but stays marked: only reads
    // known to be of untouched pages skip the system.
    if (res < 0) {
      g_fresh.erase(fresh);
    } else {
      // Holds for a cut as well as a growth. Pages added here are unmarked unless written earlier,
      // so reads of them can be answered as zeros.
      fresh->second.size = 4 * nwords;
    }
  }
  if (res < 0) errno_out = err;
}

// Call it after CioOpen, which sets the flag back to 0.
void CioSetSwap(std::int32_t fd, std::int32_t value) { g_swap[fd] = value; }

void CioRename(std::string_view old_name, std::string_view new_name, std::int32_t& errno_out,
               std::int32_t& status) {
  errno_out = 0;
  const std::string o = Trimmed(old_name), n = Trimmed(new_name);
  if (o.size() > 512 || n.size() > 512) {
    status = -17;
    return;
  }
  if (!platform::OsExists(o)) {
    status = 1;
    return;
  }
  int err = 0;
  if (platform::OsAccess(o, W_OK, &err) != 0) {
    errno_out = err;
    status = -18;
    return;
  }
  // Removal comes after the checks on OLD, so statuses 1 and -18 leave an existing NEW in place.
  if (platform::OsExists(n) && platform::OsRemove(n, &err) != 0) {
    errno_out = err;
    status = -16;
    return;
  }
  if (platform::OsRename(o, n, &err) != 0) {
    errno_out = err;
    status = -1;
    return;
  }
  status = 0;
}

// A VALUE of 0 is a pure query. A K outside 1..100 returns 0 and stores nothing.
std::int32_t CioSwapMode(std::int32_t value, std::int32_t k) {
  if (k < 1 || k > 100) return 0;
  std::int32_t* m = Modes();
  if (value != 0) m[k - 1] = value;
  return m[k - 1];
}

// Copying the bytes gives the integer that a raw read of "QUAR" yields on this machine, whatever
// its byte order.
std::int32_t QuarWord() {
  std::int32_t w;
  std::memcpy(&w, "QUAR", 4);
  return w;
}

void CioByteOrder(std::int32_t indu, std::string_view name, std::int32_t& istat, std::int32_t fd) {
  // Rounds up to the packet's number: INDU 1 gives 1 and INDU kPacketLength + 1 gives 2.
  const std::int32_t k = (kPacketLength + indu - 1) / kPacketLength;
  std::int32_t* modes = Modes();
  const bool known = k >= 1 && k <= 100;
  std::int32_t mode = known ? modes[k - 1] : -2;
  // A 2 is the finding of an earlier opening, so the file is examined afresh. A forced 1 stays.
  if (mode == 2) mode = -2;
  std::string upper(runtime::TrimmedText(name));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The test ignores case and needs at least one character before the suffix.
  const bool sin = upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".SIN") == 0;
  if ((istat == kCioRead || istat == kCioOld) && sin) {
    if (mode == 1) {
      if (fd >= 0) CioSetSwap(fd, 1);
    } else if (mode == -2) {
      // The zeros stay if the file cannot be opened or read; the tag then does not match and the
      // file counts as native.
      std::int32_t w[2] = {0, 0};
      int err = 0;
      int d = fd;
      if (d < 0) d = platform::OsOpen(std::string(runtime::TrimmedText(name)), platform::kOsRead, &err);
      if (d >= 0) {
        // Read directly, not through CioTransfer, so no swap flag alters the words under test.
        platform::OsPread(d, std::span<std::byte>(reinterpret_cast<std::byte*>(w), 8), 0, &err);
        if (fd < 0) platform::OsClose(d, &err);
      }
      // The tag is text and looks the same in either order; the first word tells them apart. A
      // 1024 written in the other order arrives as 262144, above the limit.
      if (w[1] == QuarWord() && w[0] > 65535) {
        mode = 2;
        if (fd >= 0) CioSetSwap(fd, 1);
        if (istat == kCioOld) {
          istat = kCioRead;
          Put(" File is swapped, only read access is allowed.");
        }
      }
    }
  }
  // Stores the outcome for CioSwapMode; an earlier 2 falls back to -2 when this opening finds no
  // swap.
  if (known) modes[k - 1] = mode;
  if (DHSPAR().IPSWMD >= 0) {
    if (mode == 1) Put(" File is swapped (forced)");
    else if (mode == 2) Put(" File is swapped (autodetect)");
    else Put(" File is native");
  }
}

void CioFailNthTransferForTest(std::int32_t dir, int n, int err) {
  if (n <= 0) {
    g_fault[0] = g_fault[1] = TransferFault{};
    return;
  }
  // Replaces what was armed in this direction and leaves the other one alone.
  g_fault[dir == 1 ? 0 : 1] = TransferFault{n, err};
}

std::int64_t CioTransferCountForTest(std::int32_t dir) { return g_transfers[dir == 1 ? 0 : 1]; }

void CioResetForTest() {
  g_mode_set = false;
  g_swap.clear();
  g_fault[0] = g_fault[1] = TransferFault{};
}

}  // namespace quardo
