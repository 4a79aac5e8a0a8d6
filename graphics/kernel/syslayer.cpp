// System layer of the graphics kernel.
#include "graphics/kernel/syslayer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "graphics/kernel/errors.h"
#include "graphics/kernel/kstate.h"
#include "platform/osfile.h"

namespace quib {

namespace {

// Integer handles stand for memory blocks held in one process-wide table: MEMGET hands out a
// handle, MOVWRD copies words in or out, and MEMFRE gives the slot back for reuse. The rest wraps
// console and file transfer, sleeping, environment, time and device options for callers that keep
// text as one character per 32-bit word. Copies are cut to the room the caller provides, except
// that a block transfer which does not fit is refused as a whole.
struct Block {
  std::vector<std::int32_t> words;
};

// Handles are indices + 1 into the table; a freed slot is reused.
struct BlockTable {
  std::vector<std::unique_ptr<Block>> blocks;
  // Number of coming MEMGET calls that are to fail, counted down by one on each.
  std::int32_t fail_next = 0;
  std::map<const void*, std::int32_t> locations;
};
// A function-local static is built on first use, so the table does not depend on the order in
// which other globals are initialised.
BlockTable& Blocks() {
  static BlockTable table;
  return table;
}

// Null for a handle that is out of range or freed. The pointer is good only until MEMFRE is called
// on the same handle.
Block* Find(std::int32_t handle) {
  auto& b = Blocks().blocks;
  if (handle < 1 || static_cast<std::size_t>(handle) > b.size()) return nullptr;
  return b[handle - 1].get();
}

// Each block's words lie in a window of 2**22 indices of its own.
constexpr std::int32_t kBaseStride = 1 << 22;

// Keeps the low 8 bits of each word and stops at the shorter of n and the span.
std::string WordText(std::span<const std::int32_t> t, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n && i < t.size(); ++i) s.push_back(static_cast<char>(t[i] & 255));
  return s;
}

}  // namespace

void MOVWRD(std::int32_t block, std::int32_t i, std::span<std::int32_t> a, std::int32_t n,
            std::int32_t dir) {
  if (n <= 0) return;
  Block* b = Find(block);
  // Worked out in 64 bits, since i + n can pass the 32-bit range. In a block of 10 words, i = 9
  // with n = 2 ends at 10 and fits, while n = 3 ends at 11 and is refused.
  const std::int64_t last = static_cast<std::int64_t>(i) + n - 1;
  if (b == nullptr || i < 1 || last > static_cast<std::int64_t>(b->words.size()) ||
      static_cast<std::size_t>(n) > a.size()) {
    ERRREP(194, block);
    return;
  }
  std::int32_t* w = b->words.data() + (i - 1);
  // A nonzero direction writes A into the block; 0 reads the block into A.
  if (dir != 0) {
    std::copy_n(a.begin(), n, w);
  } else {
    std::copy_n(w, n, a.begin());
  }
}

void MOVDIR(std::int32_t block, std::int32_t i, std::span<std::int32_t> a, std::int32_t n,
            std::string_view t) {
  // Only a leading 'R' reads; any other text, the empty one included, writes.
  MOVWRD(block, i, a, n, (!t.empty() && t[0] == 'R') ? 0 : 1);
}

// Gives each address a number the first time it is seen, starting at 0x40000001, and the same
// number afterwards. Entries are not removed, so the table size always yields an unused one.
std::int32_t LOC(const void* x) {
  auto& locs = Blocks().locations;
  const auto it = locs.find(x);
  if (it != locs.end()) return it->second;
  // Identifiers of variables stand apart from block handles.
  const std::int32_t id = 0x40000000 + static_cast<std::int32_t>(locs.size()) + 1;
  locs.emplace(x, id);
  return id;
}

void MEMGET(std::int32_t nbytes, std::int32_t& p) {
  // 0 is no valid handle and stays in place on every failing path.
  p = 0;
  BlockTable& t = Blocks();
  if (t.fail_next > 0) {
    --t.fail_next;
    return;
  }
  if (nbytes < 0) return;
  auto block = std::make_unique<Block>();
  try {
    // Rounds up to whole words and zeroes them: 5 bytes take (5 + 3) / 4 = 2 words. A request for
    // 0 bytes still gets a handle, to a block without words.
    block->words.assign((static_cast<std::size_t>(nbytes) + 3) / 4, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (std::size_t i = 0; i < t.blocks.size(); ++i) {
    if (!t.blocks[i]) {
      t.blocks[i] = std::move(block);
      p = static_cast<std::int32_t>(i + 1);
      return;
    }
  }
  // INT32_MAX / 2**22 is 511, the number of index windows that fit entirely into 32 bits, so no
  // slot is added beyond that.
  if (t.blocks.size() >= static_cast<std::size_t>(INT32_MAX / kBaseStride)) return;
  t.blocks.push_back(std::move(block));
  p = static_cast<std::int32_t>(t.blocks.size());
}

void MEMFRE(std::int32_t p) {
  auto& b = Blocks().blocks;
  if (p < 1 || static_cast<std::size_t>(p) > b.size()) return;
  // The slot stays in the table, so the other handles keep their meaning. Freeing the same handle
  // again changes nothing unless MEMGET has reused it.
  b[p - 1].reset();
}

std::int32_t BlockWords(std::int32_t block) {
  const Block* b = Find(block);
  return b == nullptr ? 0 : static_cast<std::int32_t>(b->words.size());
}

std::int32_t BlockBaseIndex(std::int32_t block) {
  // Block 1 starts at index 1 and block 2 at 4194305; 0 means there is no such block.
  return Find(block) == nullptr ? 0 : (block - 1) * kBaseStride + 1;
}

void FailAllocationsForTest(std::int32_t n) { Blocks().fail_next = std::max(0, n); }

std::int32_t WRTCHR(std::int32_t fd, std::span<const std::int32_t> t, std::int32_t n) {
  if (n < 1) return n;
  // Descriptor 0 is taken as standard output here, just as REDCHR takes 1 as standard input.
  if (fd == 0) fd = 1;
  char stage[80];
  std::size_t held = 0;
  auto flush = [&] {
    if (held == 0) return;
    platform::OsWrite(fd, std::as_bytes(std::span<const char>(stage, held)), nullptr);
    held = 0;
  };
  for (std::int32_t i = 0; i < n && static_cast<std::size_t>(i) < t.size(); ++i) {
    stage[held++] = static_cast<char>(t[i] & 255);
    // Full stages go out at once: 200 characters are written as 80, 80 and 40.
    if (held == sizeof stage) flush();
  }
  flush();
  return n;
}

std::int32_t REDCHR(std::int32_t fd, std::span<std::int32_t> t, std::int32_t max) {
  if (fd == 1) fd = 0;
  std::int32_t stored = 0;
  for (;;) {
    // One byte per read, so that nothing after the line feed is consumed from
    // a pipe or file.
    char c = 0;
    const std::int64_t got =
        platform::OsRead(fd, std::as_writable_bytes(std::span<char>(&c, 1)), nullptr);
    // End of input and a read error return like a line feed, so a result of 0 may also be an empty
    // line.
    if (got <= 0 || c == '\n') return stored;
    // Characters beyond the room are read and dropped, so that the next call starts on a new line.
    if (stored < max && static_cast<std::size_t>(stored) < t.size()) {
      t[stored++] = static_cast<unsigned char>(c);
    }
  }
}

void SLEEPS(std::int32_t ms) {
  // As unsigned, a negative time becomes huge and ends up at the upper bound of 10000 ms; 0 means
  // 1000 ms.
  std::uint32_t wait = static_cast<std::uint32_t>(ms);
  if (wait == 0) wait = 1000;
  wait = std::min<std::uint32_t>(wait, 10000);
  std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

std::int32_t OPNFIL(std::span<const std::int32_t> t, std::int32_t n) {
  // At most 79 characters of the name are used, and a negative count gives an empty name and so
  // -1.
  const std::string name = WordText(t, static_cast<std::size_t>(std::clamp(n, 0, 79)));
  if (name.empty()) return -1;
  // An existing file is emptied on opening.
  return platform::OsOpen(name,
                          platform::kOsRead | platform::kOsWrite | platform::kOsCreate |
                              platform::kOsTruncate | platform::kOsOwnerWrite,
                          nullptr);
}

std::int32_t CLSFIL(std::int32_t fd) { return platform::OsClose(fd, nullptr); }

void ENVTXT(std::span<const std::int32_t> t, std::int32_t n, std::span<std::int32_t> v,
            std::int32_t& l) {
  l = 0;
  const std::string name = WordText(t, static_cast<std::size_t>(std::clamp(n, 0, 27)));
  const char* value = std::getenv(name.c_str());
  // An unset variable and one with an empty value both leave the length 0.
  if (value == nullptr) return;
  const std::string_view s(value);
  const std::size_t len = std::min<std::size_t>({s.size(), 60, v.size()});
  for (std::size_t i = 0; i < len; ++i) v[i] = static_cast<unsigned char>(s[i]);
  l = static_cast<std::int32_t>(len);
}

void TIMTXT(std::int32_t k, std::span<std::int32_t> t, std::int32_t& l) {
  l = 0;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);  // the 24-character form
  const std::string full(buf, 24);
  std::string part;
  if (k == 3) {
    // Positions 0..10 hold weekday, month and day with a trailing blank, 11..18 the time and
    // 20..23 the year, so this part has 15 characters.
    part = full.substr(0, 11) + full.substr(20, 4);
  } else if (k == 4) {
    part = full.substr(11, 8);
  } else if (k == 5) {
    part = full;
  } else {
    // Other selectors return with length 0, which IDNTXT uses to choose its own text.
    return;
  }
  const std::size_t len = std::min(part.size(), t.size());
  for (std::size_t i = 0; i < len; ++i) t[i] = static_cast<unsigned char>(part[i]);
  l = static_cast<std::int32_t>(len);
}

void IDNTXT(std::int32_t k, std::span<char, 24> t, std::int32_t& l) {
  std::int32_t words[24] = {};
  TIMTXT(k, words, l);
  std::string text;
  for (std::int32_t i = 0; i < l; ++i) text.push_back(static_cast<char>(words[i]));
  if (l == 0 && k == 1) text = "TALVO(QUIB-F)";
  // The returned length is therefore never 0.
  if (text.empty()) text = "?";
  // Blanks first, so that a short text is padded to the full 24 characters.
  std::fill(t.begin(), t.end(), ' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 24), t.begin());
  l = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 24));
}

void DEVPAR(std::span<std::int32_t> ia, std::int32_t ni, std::span<float> ra, std::int32_t nr,
            std::span<std::int32_t> la, std::span<std::span<char>> ta, std::int32_t nt) {
  const KernelState& k = K();
  // Limited by the count asked for, the 20 options held and the caller's array; elements beyond
  // that keep their old values.
  for (std::int32_t i = 0; i < std::min(ni, 20) && static_cast<std::size_t>(i) < ia.size(); ++i) {
    ia[i] = k.int_options[i];
  }
  for (std::int32_t i = 0; i < std::min(nr, 20) && static_cast<std::size_t>(i) < ra.size(); ++i) {
    ra[i] = k.real_options[i];
  }
  for (std::int32_t i = 0; i < std::min(nt, 10); ++i) {
    if (static_cast<std::size_t>(i) >= la.size() || static_cast<std::size_t>(i) >= ta.size()) break;
    // A negative stored length counts as 0, and the length reported below is the one left after
    // cutting to the destination.
    std::int32_t len = std::max(0, k.text_lengths[i]);
    std::span<char> dst = ta[i];
    len = std::min<std::int32_t>(len, static_cast<std::int32_t>(dst.size()));
    la[i] = len;
    std::fill(dst.begin(), dst.end(), ' ');
    std::copy_n(k.text_options[i].begin(), len, dst.begin());
  }
}

float DSPFAC() { return 1.0f; }

}  // namespace quib
