// Memory sizes from the configuration, heap blocks as offsets, scratch-name stem.
#include "runtime/memsize.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/config.h"
#include "runtime/files.h"
#include "runtime/startup.h"
#include "runtime/sysident.h"

namespace runtime {
namespace {

// Looks up a memory size in the configuration, turns heap blocks into offsets from a caller's base
// address, and builds a scratch-name stem. The size lookup walks its keys from the most specific
// to the most general and stops at the first non-zero value. Blocks are plain malloc memory; the
// allocating and freeing calls share one address arithmetic, so a block is found again only with
// the base it was allocated against. The stem is the only state kept between calls.
constexpr std::int32_t kSizeLines = 30;      // value lines read per key
constexpr std::size_t kSizeLineLength = 50;
constexpr std::size_t kKeyLength = 50;
constexpr std::size_t kStemLength = 80;

// The scratch-name stem, once built.
struct ScratchStem {
  std::optional<std::string> stem;  // 80 characters, blank-padded
};
ScratchStem scratch;

// TXTIVL of TEXT, 0 when it is no valid integer.
std::int32_t SizeValue(std::string_view text) {
  std::int32_t ierr = 0;
  const std::int32_t v = TXTIVL(text, ierr);
  return ierr == 0 ? v : 0;
}

// The computer size and the general size under KEY for computer C.
void SizesOfKey(std::string_view key, std::string_view c, std::int32_t& computer,
                std::int32_t& general) {
  computer = 0;
  general = 0;
  std::vector<std::string> lines(kSizeLines, std::string(kSizeLineLength, ' '));
  // The refs point into the strings of lines, so CNFGET fills those strings; lines must not be
  // resized while refs is in use.
  std::vector<TextRef> refs(lines.begin(), lines.end());
  std::int32_t nfound = 0;
  CNFGET("GET", key, refs, kSizeLines, nfound);
  if (nfound < 1) return;
  // A first line such as "TESTHOST=8" is no integer, so it leaves the general size at 0.
  general = SizeValue(lines[0]);
  for (std::int32_t i = 0; i < nfound; ++i) {
    const std::string_view l = lines[i];
    // The length test keeps l[c.size()] in range, and the "=" stops TESTHOST from matching
    // "TESTHOSTX=4".
    if (l.size() > c.size() && l.substr(0, c.size()) == c && l[c.size()] == '=') {
      computer = SizeValue(l.substr(c.size() + 1));
    }
  }
}

// Offsets are taken between integers because C++ defines pointer subtraction only within one
// array.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

void GETMSZ(std::string_view name, std::int32_t& isize) {
  char ident[20];
  PRGIDN("GET", ident);
  char computer[20];
  COMPNM(computer);
  const std::string_view c = TrimmedText(std::string_view(computer, sizeof computer));
  const std::string id(TrimmedText(std::string_view(ident, sizeof ident)));
  const std::string_view area = TrimmedText(name);

  std::vector<std::string> keys;
  if (!area.empty()) {
    std::string k = "MSIZE-" + id + "-" + std::string(area);
    if (k.size() > kKeyLength) k.resize(kKeyLength);
    keys.push_back(k);
  }
  keys.push_back("MSIZE-" + id);
  keys.push_back("MSIZE");
  isize = 0;
  for (const std::string& k : keys) {
    std::int32_t csize = 0, gsize = 0;
    SizesOfKey(k, c, csize, gsize);
    // A configured 0 looks the same as no entry, so it cannot switch off a size set under a later
    // key.
    if (csize != 0) {
      isize = csize;
      return;
    }
    if (gsize != 0) {
      isize = gsize;
      return;
    }
  }
}

void ALLOCB(std::int64_t nbytes, const void* base, std::int64_t& ioff) {
  ioff = 0;
  if (nbytes < 1 || static_cast<std::uint64_t>(nbytes) > std::numeric_limits<std::size_t>::max()) {
    return;
  }
  void* p = std::malloc(static_cast<std::size_t>(nbytes));
  if (p == nullptr) return;
  ioff = static_cast<std::int64_t>(Address(p) - Address(base));
}

void FREEB(const void* base, std::int64_t& ioff) {
  if (ioff == 0) return;
  std::free(ByteBlock(base, ioff));
  ioff = 0;
}

void ALLOCW(std::int64_t nwords, const std::int32_t* base, std::int64_t& ioff) {
  ioff = 0;
  // The bound keeps nwords * 4 from overflowing the signed 64-bit range.
  if (nwords < 1 || nwords > std::numeric_limits<std::int64_t>::max() / 4) return;
  std::int64_t byte_off = 0;
  ALLOCB(nwords * 4, base, byte_off);
  if (byte_off == 0) return;
  // The heap aligns blocks to at least 4 bytes and BASE is a word array, so the
  // byte difference is a whole number of words.
  ioff = byte_off >> 2;
}

void FREEW(const std::int32_t* base, std::int64_t& ioff) {
  if (ioff == 0) return;
  std::free(WordBlock(base, ioff));
  ioff = 0;
}

void* ByteBlock(const void* base, std::int64_t ioff) {
  if (ioff == 0) return nullptr;
  return reinterpret_cast<void*>(Address(base) + static_cast<std::uintptr_t>(ioff));
}

std::int32_t* WordBlock(const std::int32_t* base, std::int64_t ioff) {
  if (ioff == 0) return nullptr;
  // A block below the base has a negative offset; the unsigned arithmetic wraps back to it. Base
  // 0x5000 and block 0x1000 give offset -0x1000 words, and adding -0x4000 bytes returns 0x1000.
  return reinterpret_cast<std::int32_t*>(Address(base) +
                                         static_cast<std::uintptr_t>(ioff) * 4u);
}

void TMPNAM(TextRef name) {
  // Later changes to TMPDIR have no effect once the stem is held.
  if (!scratch.stem) {
    char tmpdir[80];
    GETENV("TMPDIR", tmpdir);
    std::string dir(TrimmedText(std::string_view(tmpdir, sizeof tmpdir)));
    if (!dir.empty()) dir += '/';
    char user[20];
    USERNM(user);
    std::string u(TrimmedText(std::string_view(user, sizeof user)));
    if (u.empty()) u = "TMP";
    std::int32_t pid = 0;
    GETPID(pid);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010d", static_cast<int>(pid));
    std::string stem(kStemLength, ' ');
    // Ten zero-padded digits put the last four at index 6: process id 123456 becomes "0000123456"
    // and yields "3456".
    FILNAM(dir, u, std::string_view(digits + 6, 4), stem);
    scratch.stem = stem;
  }
  name.assign(*scratch.stem);
}

void MemsizeResetForTest() { scratch = ScratchStem{}; }

}  // namespace runtime
