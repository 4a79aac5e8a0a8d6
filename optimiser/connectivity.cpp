// Node connectivity: reading the element cards and building the adjacency lists.
#include "optimiser/connectivity.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "optimiser/bwprof.h"
#include "optimiser/mdwords.h"
#include "optimiser/cardstream.h"
#include "optimiser/elements.h"
#include "optimiser/exclusion.h"
#include "optimiser/optmsg.h"
#include "optimiser/optuni.h"
#include "platform/format.h"
#include "platform/prefault.h"
#include "platform/units.h"
#include "platform/workers.h"
#include "runtime/files.h"
#include "runtime/messages.h"

#include "datahandling/mdaccess.h"
#include "datahandling/opening.h"
#include "datahandling/params.h"

namespace nivro {
namespace {

using runtime::OneBased;

// The highest word pointer of an MD file.
constexpr std::int64_t kMdFileWords = 2147483640;

MdOpeningHook g_md_opening_hook = nullptr;  // called by MDFINI before OPEN00

// The data handling system's word routines with the argument list of the seam.
void Mars(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw, std::int32_t* array) {
  quardo::MARS02(ifile, ipt, nw, array);
}
void Maws(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw, std::int32_t* array) {
  quardo::MAWS02(ifile, ipt, nw, array);
}
std::int32_t Ierr() { return quardo::DHSPAR().IERR; }

// Memory mapped for a vector on its own and given back when freed: the process keeps
// freed heap memory for later use (platform::KeepFreedMemory), and the lists built
// outside CONNEC are gone before the renumbering needs its memory.
template <typename T>
struct MappedAllocator {
  using value_type = T;
  MappedAllocator() = default;
  template <typename U>
  MappedAllocator(const MappedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) { ::munmap(p, n * sizeof(T)); }
  friend bool operator==(const MappedAllocator&, const MappedAllocator&) { return true; }
};
using MappedWords = std::vector<std::int32_t, MappedAllocator<std::int32_t>>;

// Lists of the nodes kept outside CONNEC while the cards are read, for a model whose
// initial slots do not fit into CONNEC (see FIGELF). Each list lies in one block of a
// pool, so that reading it costs a cache miss or two; a list that outgrows its block
// moves to a block twice as large at the end of the pool (the old one is left unused),
// so an entry is appended in constant time on average. At IEND the lists are laid out
// in CONNEC one after the other.
struct SideLists {
  static constexpr std::int32_t kFirstRoom = 8;  // entries of a node's first block
  MappedWords pool;
  std::vector<std::int64_t> start;  // start[i]: pool index of node i's block
  std::vector<std::int32_t> room;   // room[i]: entries node i's block holds, 0 none
  std::int64_t words = 0;           // entries of all lists

  // Helpers map in the pool's pages ahead of its end, and CONNEC's as far as the lists
  // will reach once laid out there at IEND (they are written for the first time), a
  // piece at a time as the lists grow: only pages that are about to be written.
  static constexpr std::size_t kAheadWords = std::size_t{1} << 19;
  std::size_t pool_mapped = 0;               // pool words asked for
  const std::int32_t* pool_base = nullptr;   // the pool they lie in
  std::int32_t* connec = nullptr;            // CONNEC(1..CONNEC_WORDS)
  std::size_t connec_words = 0, connec_mapped = 0;
  bool map_ahead = true;  // false: no helper maps pages in (the pool of one thread's part)

  // LIM: the most entries the lists may hold in all, in CONNEC(1..LIM) at IEND (no
  // CONNEC when CONNEC_FIRST is null: the lists go elsewhere).
  void Reset(std::int32_t n, std::int32_t lim, std::int32_t* connec_first) {
    pool.clear();
    // A list's block holds less than twice its entries and the blocks it gave up less
    // than its block: room for twice the most entries spares the copies of a growing
    // pool in most models (pages that no list reaches cost nothing).
    pool.reserve(2 * static_cast<std::size_t>(lim) + static_cast<std::size_t>(kFirstRoom) * n);
    start.assign(static_cast<std::size_t>(n) + 1, 0);
    room.assign(static_cast<std::size_t>(n) + 1, 0);
    words = 0;
    pool_mapped = connec_mapped = 0;
    pool_base = pool.data();
    connec = connec_first;
    connec_words = connec_first != nullptr ? static_cast<std::size_t>(std::max(lim, 0)) : 0;
    if (map_ahead) MapAhead();
  }
  void MapAhead() {
    if (pool.data() != pool_base) {  // the pool moved: its words so far are written
      pool_base = pool.data();
      pool_mapped = pool.size();
    }
    if (pool.size() + kAheadWords / 2 > pool_mapped && pool_mapped < pool.capacity()) {
      const std::size_t n = std::min(kAheadWords, pool.capacity() - pool_mapped);
      platform::PrefaultForWrite(pool.data() + pool_mapped, n * sizeof(std::int32_t));
      pool_mapped += n;
    }
    const auto w = static_cast<std::size_t>(words);
    if (w + kAheadWords / 2 > connec_mapped && connec_mapped < connec_words) {
      const std::size_t n = std::min(kAheadWords, connec_words - connec_mapped);
      platform::PrefaultForWrite(connec + connec_mapped, n * sizeof(std::int32_t));
      connec_mapped += n;
    }
  }
  // Node I's list (its first entries), or nullptr when it has none.
  const std::int32_t* List(std::int32_t i) const {
    const auto ui = static_cast<std::size_t>(i);
    return room[ui] > 0 ? pool.data() + start[ui] : nullptr;
  }
  // Appends IN(1..D-D0) to node I's list of D0 entries.
  void Append(std::int32_t i, std::int32_t d0, std::int32_t d, OneBased<const std::int32_t> in) {
    const auto ui = static_cast<std::size_t>(i);
    if (d > room[ui]) {
      const std::int32_t grown = std::max(d, room[ui] > 0 ? 2 * room[ui] : kFirstRoom);
      const auto at = static_cast<std::int64_t>(pool.size());
      pool.resize(pool.size() + static_cast<std::size_t>(grown));
      if (d0 > 0) std::memcpy(pool.data() + at, pool.data() + start[ui], sizeof(std::int32_t) * d0);
      start[ui] = at;
      room[ui] = grown;
    }
    std::int32_t* list = pool.data() + start[ui];
    for (std::int32_t k = d0; k < d; ++k) list[k] = in(static_cast<std::size_t>(k - d0 + 1));
    words += d - d0;
    if (map_ahead && (pool.size() + kAheadWords / 2 > pool_mapped ||
                      static_cast<std::size_t>(words) + kAheadWords / 2 > connec_mapped))
      MapAhead();
  }
};

// Elements whose entries wait while the cards are read, for lists built outside CONNEC
// (SIDE or HELD): the lists are built from them by several threads at once, each taking
// the nodes of one range through the elements in their order (so every list gets its
// entries in the order of entering each element at once), and at IEND the degrees
// follow. Only elements that can change nothing but the lists' contents wait: BOUND
// keeps the degree each node could reach at most, and an element that could pass MAXDEG,
// TMP, a slot or the room of the lists has the waiting ones built first, which brings
// the bounds down to the degrees; when it still could, the waiting ends: the elements
// that waited are entered one by one, and so are the rest.
struct Waiting {
  bool on = false;
  MappedWords nodes;                // the elements' nodes, each element ended by a 0
  std::int64_t elements = 0;        // the elements in NODES
  std::size_t built = 0;            // the elements in NODES(0..BUILT-1) are in the lists
  std::vector<std::int32_t> bound;  // BOUND[i]: node i's degree at most
  std::int64_t bound_words = 0;     // the sum of BOUND
  std::int32_t cap = 0;             // the degree no node may pass while elements wait
  std::int64_t cap_words = 0;       // the most entries all lists may reach
  // The lists of nodes FROM[t]..FROM[t+1]-1 in PARTS[t] (node i as entry i - FROM[t] + 1),
  // and the degrees they have.
  std::vector<std::int32_t> from;
  std::vector<SideLists> parts;
  std::vector<std::int32_t> degree;
};

// The lists being built and the bounds of one FIGELF call.
struct Lists {
  std::int32_t n = 0;                 // nodes 1..N
  std::int32_t maxdeg = 0;            // highest degree allowed
  std::int32_t lim = 0;               // words of CONNEC
  std::int32_t slots = 80;            // initial slot and least growth
  std::int32_t maxnod = 1;            // highest node met so far
  std::int32_t ooc = 0;               // > 0: the lists are words of this MD file
  std::int32_t md_status = 0;         // the failed transfer's status (out of core)
  bool side = false;                  // lists built in STORE, laid out at IEND
  // Out of core: the lists kept in STORE, RSTART following their places on the file;
  // they go there at IEND (WriteHeldLists).
  bool held = false;
  SideLists store;                    // the lists while SIDE or HELD is set
  Waiting waiting;                    // elements not yet entered (SIDE or HELD)
  OneBased<std::int32_t> tmp;         // list of the node being updated
  OneBased<std::int32_t> degree;      // DEGREE(1..N+1)
  OneBased<std::int32_t> rstart;      // RSTART(1..N+1)
  OneBased<std::int32_t> connec;      // CONNEC(1..LIM)
  OneBased<std::int32_t> elnod;       // nodes of the element being read
  bool no_room = false;               // the lists ran out of CONNEC
  // SEEN(v) = EPOCH: v is in the list being searched (see CollectMissing); SEEN(0)
  // takes entries outside 1..N.
  std::vector<std::uint32_t> seen;
  std::uint32_t epoch = 0;
};

// What FIGELF leaves for the run.
struct FigelfBlock {
  bool no_room = false;  // the last call ended for want of room
  std::int64_t waited = 0;  // elements of the last call whose lists the threads built
};
FigelfBlock g_figelf;

// The -1 of lists that do not fit into CONNEC.
std::int32_t NoRoom(Lists& l) {
  l.no_room = true;
  return -1;
}

// The card buffer of the reader: the card last read.
struct Reader {
  std::string_view form;
  Card card;
  void Next() { ReadCard(form, card); }
  // The next card as a continuation card of the record named RECORD.
  void NextContinuation(std::string_view record) { ReadContinuation(form, card, record); }
};

// Closes the gaps between the lists of nodes 1..N, as CMPCON does, while NODE's list
// of DEGREE(NODE) words in CONNEC is about to become NEED words long: the layout
// counts NEED words for it, so that the words it is about to take stay free, but
// only its DEGREE(NODE) words are copied (the words after them belong to the next
// list until the slot has grown). RSTART(N+1) is left as it was.
void CompactFor(Lists& l, std::int32_t node, std::int32_t need) {
  auto used = [&](std::int32_t i) { return i == node ? need : l.degree(i); };
  for (std::int32_t i = 1; i <= l.n - 1; ++i) {
    const std::int32_t e = used(i) + l.rstart(i);
    if (e >= l.rstart(i + 1)) continue;
    const std::int32_t from = l.rstart(i + 1);
    const std::int32_t len = l.degree(i + 1);
    for (std::int32_t k = 0; k < len; ++k) l.connec(e + k) = l.connec(from + k);
    l.rstart(i + 1) = e;
  }
}

// The two lines that report the growth of a slot for a GELMNT2 element.
void ReportExpansion(const Lists& l, std::int32_t node, std::int32_t inc, std::int64_t t) {
  const std::array<platform::OutItem, 5> items = {std::int64_t{inc}, t, std::int64_t{node},
                                                  std::int64_t{l.maxnod}, std::int64_t{l.lim}};
  platform::WriteFormatted(OPTUNI().print,
                           "(5X,'FIGELM  Expanding connectivity table.'/13X,'IEXP:',I8,"
                           "' ITMP:',I8,' NODELI:',I8,' MAXTMP:',I8,' MAXWOR:',I10)",
                           items);
}

std::int32_t ExpandOnFile(Lists& l, std::int32_t node, std::int32_t inc, std::int64_t t,
                          bool report);

// Grows the slot of NODE, whose list is to become NEED words long (DEGREE(NODE) still
// counts the words it has in CONNEC): INC = max(SLOTS, NEED - slot);
// T = DEGREE(N) + RSTART(N) + INC with NODE's new degree; when T >= LIM the lists are
// compacted (CompactFor) and T is recomputed with the same INC. Then the lists of
// NODE+1..MAXNOD move up by INC and RSTART(NODE+1..N+1) follow. A GELMNT2 element's
// growth is reported on the print unit. Returns 0 or -1 (no room).
std::int32_t Expand(Lists& l, std::int32_t node, std::int32_t need, bool report) {
  const std::int32_t inc = std::max(l.slots, need - (l.rstart(node + 1) - l.rstart(node)));
  auto top = [&] {
    const std::int32_t dn = node == l.n ? need : l.degree(l.n);
    return static_cast<std::int64_t>(dn) + l.rstart(l.n) + inc;
  };
  std::int64_t t = top();
  if (l.ooc > 0) return ExpandOnFile(l, node, inc, t, report);
  if (t >= l.lim) {
    CompactFor(l, node, need);
    t = top();
    if (t >= l.lim) return NoRoom(l);
  }
  // Only the lists of NODE+1..MAXNOD hold words; above MAXNOD every list is empty.
  const std::int64_t first = l.rstart(node + 1);
  const std::int64_t last =
      l.maxnod > node ? static_cast<std::int64_t>(l.rstart(l.maxnod)) + l.degree(l.maxnod) - 1
                      : first - 1;
  if (last + inc > l.lim) return NoRoom(l);
  if (report) ReportExpansion(l, node, inc, t);
  if (last >= first) {
    std::int32_t* base = l.connec.data();  // base[k - 1] is CONNEC(k)
    std::memmove(base + (first - 1 + inc), base + (first - 1),
                 static_cast<std::size_t>(last - first + 1) * sizeof(std::int32_t));
  }
  for (std::int32_t m = node + 1; m <= l.n + 1; ++m) l.rstart(m) += inc;
  return 0;
}

// Out of core: the words of the lists of NODE+1..MAXNOD move up by INC on the MD file,
// in one read and one write through CONNEC when they fit into it, else list by list
// from MAXNOD down (no words move when NODE is the highest node met). No room test
// applies but the file's own limit. Returns 0, or -1 (the file would pass its limit),
// or the negative status of a failed transfer (in MD_STATUS too).
std::int32_t ExpandOnFile(Lists& l, std::int32_t node, std::int32_t inc, std::int64_t t,
                          bool report) {
  if (static_cast<std::int64_t>(l.rstart(l.n + 1)) + inc > kMdFileWords) return NoRoom(l);
  if (report) ReportExpansion(l, node, inc, t);
  // Lists held in memory are not on the file yet: only their places move.
  if (l.maxnod > node && !l.held) {
    const std::int64_t first = l.rstart(node + 1);
    const std::int64_t last = static_cast<std::int64_t>(l.rstart(l.maxnod)) + l.degree(l.maxnod) - 1;
    const std::int64_t count = last - first + 1;
    std::int32_t st = 0;
    if (count <= 0) {
      st = 0;
    } else if (count <= l.lim) {
      const auto nw = static_cast<std::int32_t>(count);
      st = ReadMdWords(l.ooc, first, nw, l.connec.data());
      if (st == 0) st = WriteMdWords(l.ooc, first + inc, nw, l.connec.data());
    } else {
      for (std::int32_t m = l.maxnod; m > node && st == 0; --m) {
        const std::int32_t d = l.degree(m);
        for (std::int32_t done = 0; done < d && st == 0;) {
          // From the top of the list down, so that no word is overwritten before it moved.
          const std::int32_t nw = std::min(l.lim, d - done);
          const std::int64_t at = static_cast<std::int64_t>(l.rstart(m)) + d - done - nw;
          st = ReadMdWords(l.ooc, at, nw, l.connec.data());
          if (st == 0) st = WriteMdWords(l.ooc, at + inc, nw, l.connec.data());
          done += nw;
        }
      }
    }
    if (st != 0) {
      l.md_status = st;
      return st;
    }
  }
  for (std::int32_t m = node + 1; m <= l.n + 1; ++m) l.rstart(m) += inc;
  return 0;
}

// Makes room for NEED words at NODE's list in CONNEC: a slot that is too short grows
// (Expand). Node N's slot can reach past the end of CONNEC once earlier slots have
// grown; its list is then compacted down before it would pass the end.
// Returns 0 or -1 (no room).
std::int32_t MakeRoom(Lists& l, std::int32_t node, std::int32_t need, bool report) {
  if (need > l.rstart(node + 1) - l.rstart(node)) {
    const std::int32_t st = Expand(l, node, need, report);
    if (st != 0) return st;
  }
  if (l.ooc > 0) return 0;
  auto end = [&] { return static_cast<std::int64_t>(l.rstart(node)) + need - 1; };
  if (end() > l.lim) {
    CompactFor(l, node, need);
    if (end() > l.lim) return NoRoom(l);
  }
  return 0;
}

// Whether LIST(0..N-1) holds V: the whole list, without a branch per entry, kept as a
// whole number so that the compiler compares several entries at a time.
inline bool Holds(const std::int32_t* list, std::int32_t n, std::int32_t v) {
  std::int32_t known = 0;
  for (std::int32_t m = 0; m < n; ++m) known |= static_cast<std::int32_t>(list[m] == v);
  return known != 0;
}

// A list about to grow to NEXT entries: beyond MAXDEG or the length of TMP it is
// reported (an internal error for GELMNT1); beyond MAXDEG alone DEGREE_ERROR is set and
// the entry is made all the same. False when the list outgrows TMP: the run ends.
bool DegreeFits(const Lists& l, std::int64_t next, bool gelmnt1, bool& degree_error) {
  const std::int64_t room = static_cast<std::int64_t>(l.tmp.size());
  if (next <= l.maxdeg && next <= room) return true;
  OPTMSG(-6);
  if (gelmnt1 && next > l.maxdeg) runtime::SYSERR("FIGELF");
  runtime::MSGFIN(std::min<std::int64_t>(l.maxdeg, room));
  runtime::MSGUSE(-1);
  if (next > room) return false;
  degree_error = true;
  return true;
}

// Below this many comparisons (other nodes x entries) a list is searched entry by
// entry; from it on its entries are stamped first, which costs one store an entry and
// one load a node (bricks and large tetrahedron lists; a quadrilateral's list is short).
constexpr std::int32_t kStampFrom = 24;

// The other nodes of ELNOD(1..NEL) (all but the J-th) that LIST(0..D0-1) lacks, in
// their order, into TMP from TMP(BASE+1) on. Returns the list's new length D0 + the
// number found, or -1 when it grew past what DEGREEFITS allows.
inline std::int32_t CollectMissing(Lists& l, const std::int32_t* list, std::int32_t d0,
                                   std::int32_t j, std::int32_t nel, std::int32_t base,
                                   bool gelmnt1, bool& degree_error) {
  std::int32_t d = d0;
  // Only the D0 entries the list had are stamped: a node that comes twice in the
  // element is entered twice, as the search finds neither.
  const bool stamped = static_cast<std::int64_t>(nel - 1) * d0 >= kStampFrom;
  std::uint32_t epoch = 0;
  if (stamped) {
    if (l.seen.empty()) l.seen.assign(static_cast<std::size_t>(l.n) + 1, 0);
    if (++l.epoch == 0) {
      std::fill(l.seen.begin(), l.seen.end(), 0);
      l.epoch = 1;
    }
    epoch = l.epoch;
    std::uint32_t* const seen = l.seen.data();
    const auto n = static_cast<std::uint32_t>(l.n);
    for (std::int32_t m = 0; m < d0; ++m) {
      const auto v = static_cast<std::uint32_t>(list[m]);
      seen[v <= n ? v : 0] = epoch;
    }
  }
  for (std::int32_t k = 1; k <= nel; ++k) {
    if (k == j) continue;
    const std::int32_t v = l.elnod(k);
    if (stamped ? l.seen[static_cast<std::size_t>(v)] == epoch : Holds(list, d0, v)) continue;
    const std::int64_t next = static_cast<std::int64_t>(d) + 1;
    if (!DegreeFits(l, next, gelmnt1, degree_error)) return -1;
    d = static_cast<std::int32_t>(next);
    l.tmp(static_cast<std::size_t>(base + d - d0)) = v;
  }
  return d;
}

// Adds the other nodes of ELNOD(1..NEL) (all but the J-th) that NODE's list of D0 words
// in CONNEC lacks, in their order, to the end of that list. Only the D0 words it held
// are searched, as a node that comes twice in an element is entered twice. The new
// entries wait in TMP while the slot makes room: growing or compacting moves D0 words.
// Returns 0 or -1 (no room, or the list outgrew TMP).
std::int32_t ExtendInPlace(Lists& l, std::int32_t node, std::int32_t d0, std::int32_t j,
                           std::int32_t nel, bool gelmnt1, bool& degree_error) {
  const std::int32_t d =
      CollectMissing(l, l.connec.data() + (l.rstart(node) - 1), d0, j, nel, 0, gelmnt1, degree_error);
  if (d < 0) return -1;
  if (d == d0) return 0;
  const std::int32_t room_st = MakeRoom(l, node, d, !gelmnt1);
  if (room_st != 0) return room_st;
  l.degree(node) = d;
  std::int32_t* end = l.connec.data() + (l.rstart(node) - 1 + d0);
  for (std::int32_t k = 0; k < d - d0; ++k) end[k] = l.tmp(static_cast<std::size_t>(k + 1));
  return 0;
}

// The part of W that holds node K.
std::size_t PartOf(const Waiting& w, std::int32_t k) {
  return static_cast<std::size_t>(std::upper_bound(w.from.begin(), w.from.end(), k) - w.from.begin() - 1);
}

// Node K's list outside CONNEC: in the part of the waiting elements' build that holds
// it, or in STORE.
const std::int32_t* OutsideList(const Lists& l, std::int32_t k) {
  const Waiting& w = l.waiting;
  if (w.parts.empty()) return l.store.List(k);
  const std::size_t t = PartOf(w, k);
  return w.parts[t].List(k - w.from[t] + 1);
}

// Out of core: writes the lists held in STORE to the file at their places, lists that lie
// close together (ListRunFrom) in one transfer of at most a million words (the few words
// between them zero, as a file that grows has them), and lets the build go on on the
// file. Returns 0 or the failed transfer's status (in MD_STATUS too).
std::int32_t WriteHeldLists(Lists& l) {
  l.held = false;
  constexpr std::int64_t kPiece = std::int64_t{1} << 20;
  const OneBased<const std::int32_t> degree(l.degree.data(), l.degree.size());
  const OneBased<const std::int32_t> rstart(l.rstart.data(), l.rstart.size());
  std::vector<std::int32_t> run;  // file words RSTART(I) on
  // A run of many lists is put together by the pool's threads, each taking the words
  // of a range of them (their places rise with the nodes in a run).
  platform::WorkerPool* const pool = platform::WorkerPool::Started();
  for (std::int32_t i = 1; i <= l.n;) {
    if (l.degree(i) == 0) {
      ++i;
      continue;
    }
    const ListRun r = ListRunFrom(i, l.n, degree, rstart, kPiece);
    // A list longer than a piece goes alone.
    const std::int32_t j = r.j > i ? r.j : i + 1;
    const std::int64_t from = l.rstart(i);
    const std::int64_t to = r.j > i ? r.to : from + l.degree(i);
    run.resize(static_cast<std::size_t>(to - from));
    const int parts = pool == nullptr ? 1 : std::min(pool->Helpers() + 1, 1 + (j - i) / 4096);
    auto fill = [&](int t) {
      const std::int32_t k0 = i + static_cast<std::int32_t>(static_cast<std::int64_t>(j - i) * t / parts);
      const std::int32_t k1 = i + static_cast<std::int32_t>(static_cast<std::int64_t>(j - i) * (t + 1) / parts);
      // (Nodes without words after the last list can have places past the run's end.)
      const std::int64_t w0 = std::min<std::int64_t>(l.rstart(k0) - from, to - from);
      const std::int64_t w1 = t == parts - 1 ? to - from : std::min<std::int64_t>(l.rstart(k1) - from, to - from);
      std::fill(run.begin() + w0, run.begin() + w1, 0);
      for (std::int32_t k = k0; k < k1; ++k) {
        if (const std::int32_t* list = OutsideList(l, k); list != nullptr && l.degree(k) > 0)
          std::copy(list, list + l.degree(k), run.begin() + (l.rstart(k) - from));
      }
    };
    if (parts > 1) {
      pool->Run(parts, fill);
    } else {
      fill(0);
    }
    const std::int32_t st = WriteMdWords(l.ooc, from, static_cast<std::int32_t>(run.size()), run.data());
    if (st != 0) {
      l.md_status = st;
      return st;
    }
    i = j;
  }
  l.store = SideLists{};
  l.waiting.parts.clear();
  return 0;
}

// Enters the element ELNOD(1..NEL) into the lists. Returns 0, or -1 when the
// lists ran out of room or a list outgrew TMP. A degree above MAXDEG is an
// internal error for GELMNT1; for GELMNT2 it is reported, DEGREE_ERROR is set
// and the entry is made all the same.
std::int32_t UpdateLists(Lists& l, std::int32_t nel, bool gelmnt1, bool& degree_error) {
  const OneBased<const std::int32_t> tmp_in(l.tmp.data(), l.tmp.size());
  const bool in_connec = !l.side && l.ooc <= 0;  // the lists lie in CONNEC
  // The lists of the element's nodes lie apart in CONNEC or the side store: ask for all
  // of them at once, so that their cache misses overlap instead of following one another.
  if (in_connec) {
    for (std::int32_t j = 1; j <= nel; ++j) {
      __builtin_prefetch(l.connec.data() + (l.rstart(l.elnod(j)) - 1));
    }
  } else if (l.side || l.held) {
    for (std::int32_t j = 1; j <= nel; ++j) {
      if (const std::int32_t* list = l.store.List(l.elnod(j))) __builtin_prefetch(list);
    }
  }
  for (std::int32_t j = 1; j <= nel; ++j) {
    const std::int32_t node = l.elnod(j);
    l.maxnod = std::max(l.maxnod, node);
    const std::int32_t d0 = l.degree(node);
    if (in_connec) {
      const std::int32_t st = ExtendInPlace(l, node, d0, j, nel, gelmnt1, degree_error);
      if (st != 0) return st;
      continue;
    }
    if (l.side) {
      // The list is searched where it lies; the entries it lacks wait in TMP(1..).
      const std::int32_t d =
          CollectMissing(l, l.store.List(node), d0, j, nel, 0, gelmnt1, degree_error);
      if (d < 0) return -1;
      if (d == d0) continue;
      // The lists must fit into CONNEC once they are laid out one after the other.
      if (l.store.words + (d - d0) > l.lim) return NoRoom(l);
      l.store.Append(node, d0, d, tmp_in);
      l.degree(node) = d;
      continue;
    }
    if (l.held) {
      // As on the file, but the list is extended where it lies in memory.
      const std::int32_t d =
          CollectMissing(l, l.store.List(node), d0, j, nel, 0, gelmnt1, degree_error);
      if (d < 0) return -1;
      if (d == d0) continue;
      const std::int32_t room_st = MakeRoom(l, node, d, !gelmnt1);
      if (room_st != 0) return room_st;
      l.store.Append(node, d0, d, tmp_in);
      l.degree(node) = d;
      if (static_cast<std::int64_t>(l.store.pool.size()) > MdListsHeldWords()) {
        const std::int32_t st = WriteHeldLists(l);
        if (st != 0) return st;
      }
      continue;
    }
    // A list on the MD file is taken into TMP(1..D0), extended there and written back;
    // DEGREE(node) stays d0 until written.
    {
      const std::int32_t st = ReadMdWords(l.ooc, l.rstart(node), d0, l.tmp.data());
      if (st != 0) {
        l.md_status = st;
        return st;
      }
    }
    const std::int32_t d =
        CollectMissing(l, l.tmp.data(), d0, j, nel, d0, gelmnt1, degree_error);
    if (d < 0) return -1;
    const std::int32_t room_st = MakeRoom(l, node, d, !gelmnt1);
    if (room_st != 0) return room_st;
    l.degree(node) = d;
    const std::int32_t st = WriteMdWords(l.ooc, l.rstart(node), d, l.tmp.data());
    if (st != 0) {
      l.md_status = st;
      return st;
    }
  }
  return 0;
}

// Lets the elements wait (see Waiting) when the lists are built outside CONNEC, the
// model is large enough and helpers can be had. CAP: MAXDEG, TMP's length and (out of
// core) the slots; the room: CONNEC's words in core, and out of core that of the lists
// held in memory (a list's blocks in STORE take at most 4 words an entry, 16 at least).
void StartWaiting(Lists& l) {
  Waiting& w = l.waiting;
  w = Waiting{};
  if (!(l.side || l.held) || l.n < ListsWaitMinNodes() || platform::AutomaticHelpers() < 1) return;
  w.cap_words = l.side ? l.lim : (MdListsHeldWords() - 16 * static_cast<std::int64_t>(l.n)) / 4;
  if (w.cap_words <= 0) return;
  std::int64_t cap = std::min<std::int64_t>(l.maxdeg, static_cast<std::int64_t>(l.tmp.size()));
  if (l.held) cap = std::min<std::int64_t>(cap, l.slots);
  w.cap = static_cast<std::int32_t>(cap);
  w.bound.assign(static_cast<std::size_t>(l.n) + 1, 0);
  w.degree.assign(static_cast<std::size_t>(l.n) + 1, 0);
  w.on = true;
}

// Enters the elements from BUILT on into the lists, on as many threads as the pool gives
// (up to 16), the nodes shared out in ranges of about equal bounds at the first build.
// The bounds become the degrees.
void BuildWaiting(Lists& l) {
  Waiting& w = l.waiting;
  if (w.built == w.nodes.size()) return;
  g_figelf.waited = w.elements;
  if (w.parts.empty()) {
    constexpr int kMostParts = 16;
    platform::WorkerPool& pool =
        platform::WorkerPool::Shared(std::min(platform::AutomaticHelpers(), kMostParts - 1));
    const int parts = std::min(pool.Helpers() + 1, kMostParts);
    w.from.assign(1, 1);
    std::int64_t sum = 0;
    for (std::int32_t i = 1; i <= l.n && static_cast<int>(w.from.size()) < parts; ++i) {
      sum += w.bound[static_cast<std::size_t>(i)];
      if (sum * parts >= w.bound_words * static_cast<std::int64_t>(w.from.size())) w.from.push_back(i + 1);
    }
    while (static_cast<int>(w.from.size()) < parts + 1) w.from.push_back(l.n + 1);
    w.from.back() = l.n + 1;
    w.parts.assign(static_cast<std::size_t>(parts), SideLists{});
    for (int t = 0; t < parts; ++t) {
      const std::int32_t lo = w.from[static_cast<std::size_t>(t)];
      const std::int32_t hi = w.from[static_cast<std::size_t>(t) + 1] - 1;
      std::int64_t words = 0;
      for (std::int32_t i = lo; i <= hi; ++i) words += w.bound[static_cast<std::size_t>(i)];
      SideLists& part = w.parts[static_cast<std::size_t>(t)];
      part.map_ahead = false;
      part.Reset(std::max(hi - lo + 1, 0), static_cast<std::int32_t>(std::min<std::int64_t>(words / 2, INT32_MAX / 4)),
                 nullptr);
    }
  }
  const std::int32_t* const nodes = w.nodes.data();
  const std::size_t from_node = w.built, to_node = w.nodes.size();
  std::vector<std::int64_t> words(w.parts.size(), 0);
  platform::WorkerPool::Shared(0).Run(static_cast<int>(w.parts.size()), [&](int t) {
    const std::int32_t lo = w.from[static_cast<std::size_t>(t)];
    const std::int32_t hi = w.from[static_cast<std::size_t>(t) + 1] - 1;
    if (hi < lo) return;
    SideLists& part = w.parts[static_cast<std::size_t>(t)];
    std::int32_t* const degree = w.degree.data();
    std::vector<std::int32_t> found;
    for (std::size_t b = from_node, end = b; b < to_node; b = end + 1) {
      for (end = b; nodes[end] != 0; ++end) {
      }
      for (std::size_t q = b; q < end; ++q) {
        const std::int32_t node = nodes[q];
        if (node < lo || node > hi) continue;
        const std::int32_t k = node - lo + 1;
        const std::int32_t d0 = degree[node];
        const std::int32_t* list = part.List(k);
        found.clear();
        for (std::size_t r = b; r < end; ++r) {
          if (r != q && !Holds(list, d0, nodes[r])) found.push_back(nodes[r]);
        }
        if (found.empty()) continue;
        const auto d = d0 + static_cast<std::int32_t>(found.size());
        part.Append(k, d0, d, OneBased<const std::int32_t>(found.data(), found.size()));
        degree[node] = d;
      }
    }
    std::int64_t sum = 0;
    for (std::int32_t i = lo; i <= hi; ++i) {
      w.bound[static_cast<std::size_t>(i)] = degree[i];
      sum += degree[i];
    }
    words[static_cast<std::size_t>(t)] = sum;
  });
  w.bound_words = 0;
  for (const std::int64_t sum : words) w.bound_words += sum;
  w.built = to_node;
}

// IEND: the lists of the elements still waiting, and the degrees. (No element that
// waited could grow a slot, so the places stay as they are.)
void FinishWaiting(Lists& l) {
  BuildWaiting(l);
  Waiting& w = l.waiting;
  w.on = false;
  if (w.parts.empty()) return;
  for (std::int32_t i = 1; i <= l.n; ++i) l.degree(i) = w.degree[static_cast<std::size_t>(i)];
  if (l.side) {
    platform::PrefaultForWrite(l.connec.data(), static_cast<std::size_t>(w.bound_words) * sizeof(std::int32_t));
  }
  // Only the lists are needed from here on.
  MappedWords().swap(w.nodes);
  std::vector<std::int32_t>().swap(w.bound);
  std::vector<std::int32_t>().swap(w.degree);
}

// Ends the waiting before ELNOD(1..NEL): the elements that waited are entered one by
// one, in their order, and so are the elements after them. (None of them can end the
// build or print a line: each was let wait for that.)
void EnterWaiting(Lists& l, std::int32_t nel) {
  Waiting w = std::move(l.waiting);
  l.waiting = Waiting{};
  w.parts.clear();
  // ELNOD(1..NEL): the element that ends the waiting.
  const std::vector<std::int32_t> current(l.elnod.data(), l.elnod.data() + nel);
  for (std::size_t b = 0, end = 0; b < w.nodes.size(); b = end + 1) {
    for (end = b; w.nodes[end] != 0; ++end) l.elnod(static_cast<std::size_t>(end - b + 1)) = w.nodes[end];
    bool degree_error = false;
    if (UpdateLists(l, static_cast<std::int32_t>(end - b), false, degree_error) != 0 || degree_error)
      runtime::SYSERR("FIGELF");
  }
  std::copy(current.begin(), current.end(), l.elnod.data());
}

// Whether ELNOD(1..NEL) can wait: no node's bound passes CAP, nor all of them CAP_WORDS.
// The bounds are raised when it can.
bool WaitFits(Waiting& w, const Lists& l, std::int32_t nel) {
  const std::int32_t more = std::max(nel - 1, 0);
  if (w.bound_words + static_cast<std::int64_t>(nel) * more > w.cap_words) return false;
  std::int32_t j = 1;
  for (; j <= nel; ++j) {
    std::int32_t& b = w.bound[static_cast<std::size_t>(l.elnod(j))];
    if (static_cast<std::int64_t>(b) + more > w.cap) break;
    b += more;
  }
  if (j <= nel) {
    for (std::int32_t k = 1; k < j; ++k) w.bound[static_cast<std::size_t>(l.elnod(k))] -= more;
    return false;
  }
  w.bound_words += static_cast<std::int64_t>(nel) * more;
  return true;
}

// Lets the element ELNOD(1..NEL) wait while it can change nothing but the lists'
// contents, building the waiting ones first where that brings the bounds low enough;
// else ends the waiting and returns false.
bool Wait(Lists& l, std::int32_t nel) {
  Waiting& w = l.waiting;
  bool fits = WaitFits(w, l, nel);
  // A build is worth its round when enough has waited since the last one (in words of
  // NODES, two or more an element): the bounds of those lie high above their degrees.
  if (!fits && w.nodes.size() - w.built >= std::max<std::size_t>(512, w.built / 16)) {
    BuildWaiting(l);
    fits = WaitFits(w, l, nel);
  }
  if (!fits) {
    EnterWaiting(l, nel);
    return false;
  }
  for (std::int32_t k = 1; k <= nel; ++k) w.nodes.push_back(l.elnod(k));
  w.nodes.push_back(0);
  ++w.elements;
  return true;
}

// Lays the lists of STORE out in CONNEC, one after the other: RSTART(i) = 1 + the
// degrees of nodes 1..i-1, for i = 1..N+1.
void LayOut(Lists& l) {
  std::int32_t pos = 1;
  for (std::int32_t i = 1; i <= l.n; ++i) {
    l.rstart(i) = pos;
    const std::int32_t d = l.degree(i);
    if (d > 0) std::copy_n(OutsideList(l, i), d, l.connec.data() + (pos - 1));
    pos += d;
  }
  l.rstart(l.n + 1) = pos;
}

// A failed transfer on the MD file: the line on the print unit.
void ReportFileError() {
  platform::WriteRecord(OPTUNI().print, " *** FIGELF Error writing connection table.");
}

// Reports an element node outside 1..N: message lines and severity -1.
void ReportBadNode(std::int32_t node, std::int32_t n) {
  runtime::MSGPUT("Node number outside the model in an element card");
  runtime::MSGPUT("Node number             : $$$$$$$$$$$$$$");
  runtime::MSGFIN(node);
  runtime::MSGPUT("Number of nodes         : $$$$$$$$$$$$$$");
  runtime::MSGFIN(n);
  runtime::MSGUSE(-1);
}

// Checks ELNOD(1..NEL) against 1..N. Returns false after the report.
bool NodesValid(const Lists& l, std::int32_t nel) {
  for (std::int32_t j = 1; j <= nel; ++j) {
    const std::int32_t node = l.elnod(j);
    if (node < 1 || node > l.n) {
      ReportBadNode(node, l.n);
      return false;
    }
  }
  return true;
}

// Checks that an element of NEL nodes fits into ELNOD. Returns false after
// message 4.
bool ElementFits(const Lists& l, std::int32_t nel) {
  if (nel <= static_cast<std::int32_t>(l.elnod.size())) return true;
  OPTMSG(-4);
  runtime::MSGUSE(-1);
  return false;
}

void StoreNode(Lists& l, std::int32_t pos, std::int32_t nel, std::int32_t value) {
  if (pos >= 1 && pos <= nel) l.elnod(pos) = value;
}

// One GELMNT1 element whose first card is in R. Returns 0 or ISTAT's value.
std::int32_t ReadGelmnt1(Lists& l, Reader& r) {
  std::int32_t nel = 0;
  std::int32_t st = 0;
  ELNODS(Anint(r.card.value(3)), nel, st);
  if (st < 0) {
    quardo::WALK00();
    return st;
  }
  if (!ElementFits(l, nel)) return -1;
  for (std::int32_t k = 1; k <= nel; ++k) l.elnod(k) = 0;
  const std::int32_t ncards = (nel - 1) / 4 + 1;
  for (std::int32_t c = 0; c < ncards; ++c) {
    r.NextContinuation("GELMNT1");
    for (int k = 1; k <= 4; ++k) StoreNode(l, 4 * c + k, nel, Anint(r.card.value(k)));
  }
  if (!NodesValid(l, nel)) return -1;
  if (l.waiting.on && Wait(l, nel)) return 0;
  bool unused = false;
  return UpdateLists(l, nel, true, unused);
}

// One GELMNT2 element whose first card is in R. Returns 0 or ISTAT's value;
// DEGREE_ERROR is set when a degree passed MAXDEG (reading goes on).
std::int32_t ReadGelmnt2(Lists& l, Reader& r, bool& degree_error) {
  for (int c = 0; c < 4; ++c) r.NextContinuation("GELMNT2");
  const std::int32_t nel = std::max(0, Anint(r.card.value(1)));
  if (!ElementFits(l, nel)) return -1;
  for (std::int32_t k = 1; k <= nel; ++k) l.elnod(k) = 0;
  for (int k = 1; k <= 3; ++k) StoreNode(l, k, nel, Anint(r.card.value(k + 1)));
  if (nel > 3) {
    const std::int32_t ncards = (nel - 4) / 4 + 1;
    for (std::int32_t c = 0; c < ncards; ++c) {
      r.NextContinuation("GELMNT2");
      const std::int32_t pos = 4 + 4 * c;
      StoreNode(l, pos, nel, Anint(r.card.value(1)));
      for (int k = 2; k <= 4; ++k) {
        const std::int32_t v = Anint(r.card.value(k));
        if (v > 0) StoreNode(l, pos + k - 1, nel, v);
      }
    }
  }
  if (!NodesValid(l, nel)) return -1;
  if (l.waiting.on && Wait(l, nel)) return 0;
  return UpdateLists(l, nel, false, degree_error);
}

}  // namespace

void MDFINI() {
  std::int32_t lenext = 800000;
  quardo::IDHS00("LENEXT", lenext, 1);
  runtime::PUTNAM("PUT-MD-FILE-01", "NIVRO-MD-01");
  if (g_md_opening_hook != nullptr) g_md_opening_hook();
  std::int32_t ncda = 0, nsf = 0, nwr = 1024;
  std::int32_t mnwsr[1] = {0};
  const std::int32_t mnws[1] = {1}, mcdfu[2] = {0, 0}, mmdfu[1] = {-11}, msfu[1] = {0};
  quardo::OPEN00(ncda, 1, nsf, nwr, mnwsr, mnws, mcdfu, mmdfu, msfu);
  const std::int32_t one[1] = {1};
  quardo::MDPR00(1, one, one);
  SetMdWordTransfer(Mars, Maws, Ierr);
}

void CloseMdFile() {
  SetMdWordTransfer(nullptr, nullptr, nullptr);
  quardo::DhsCloseFiles();
}

void SetMdOpeningHook(MdOpeningHook hook) { g_md_opening_hook = hook; }

void FIGELF(std::string_view form, std::int32_t n, std::int32_t maxdeg, std::int32_t lim,
            std::int32_t& nexcl1, std::int32_t& nexcl2, std::int32_t exflag,
            runtime::OneBased<std::int32_t> excl, runtime::OneBased<std::int32_t> tmp,
            runtime::OneBased<std::int32_t> degree, runtime::OneBased<std::int32_t> rstart,
            runtime::OneBased<std::int32_t> connec, std::int32_t ooc,
            runtime::OneBased<std::int32_t> elnod, std::int64_t& bw0, std::int64_t& pr0,
            std::int32_t nnodes, std::int32_t slevel, std::int32_t& istat) {
  istat = 0;
  nexcl1 = 0;
  nexcl2 = 0;
  g_figelf.no_room = false;
  g_figelf.waited = 0;
  Lists l;
  l.n = n;
  l.maxdeg = maxdeg;
  l.lim = std::min<std::int32_t>(lim, static_cast<std::int32_t>(connec.size()));
  l.slots = slevel > 1 ? n : 80;
  l.tmp = tmp;
  l.degree = degree;
  l.rstart = rstart;
  l.connec = connec;
  l.elnod = elnod;
  l.ooc = ooc > 0 ? ooc : 0;
  // The slots of SLOTS words lie in CONNEC when N * SLOTS words fit. Otherwise (at
  // level 0 from about 23,000 nodes) the lists are built outside CONNEC and laid out
  // one after the other at IEND; no slot grows then.
  // Out of core the slots are words of the MD file and always fit.
  l.side = l.ooc == 0 && static_cast<std::int64_t>(l.slots) * n > l.lim;
  if (l.side) l.store.Reset(n, l.lim, connec.data());
  // Out of core the lists are kept in memory while the cards are read (up to
  // MdListsHeldWords() words), their places on the file following the slots there, and
  // written to the file at IEND: the file is written once, not read and written for
  // every node of every element.
  l.held = l.ooc > 0 && MdListsHeldWords() > 0;
  // (Room for 32 entries a node: the lists of a brick mesh, about 26 each, grow in it
  // without the pool moving.)
  if (l.held) {
    const std::int64_t room = std::min<std::int64_t>(MdListsHeldWords(), 32LL * n);
    l.store.Reset(n, static_cast<std::int32_t>(room), nullptr);
  }
  StartWaiting(l);
  // Each page of the slots is written for the first time while the cards are read: a
  // helper maps them in ahead of the lists.
  if (!l.side && l.ooc == 0) {
    const std::int64_t words = std::min<std::int64_t>(static_cast<std::int64_t>(l.slots) * n, l.lim);
    platform::PrefaultForWrite(connec.data(), static_cast<std::size_t>(words) * sizeof(std::int32_t));
  }
  for (std::int32_t i = 1; i <= n + 1; ++i) {
    rstart(i) = l.side ? 1 : 1 + (i - 1) * l.slots;
    excl(i) = 0;
    degree(i) = 0;
  }

  Reader r{form, {}};
  bool degree_error = false;
  r.Next();
  while (!NameIs(r.card, "IEND")) {
    if (NameIs(r.card, "BNBCD")) {
      if (exflag < 2) {
        r.Next();
        continue;
      }
      do {
        const std::int32_t node = Itrunc(r.card.value(1));
        const std::int32_t ndof = Itrunc(r.card.value(2));
        std::int32_t count = (r.card.value(3) == 4.0f) + (r.card.value(4) == 4.0f);
        r.NextContinuation("BNBCD");
        for (int k = 1; k <= 4; ++k) count += r.card.value(k) == 4.0f;
        if (count == ndof) {
          if (node < 1 || node > nnodes) {
            ReportBadNode(node, nnodes);
            istat = -1;
            return;
          }
          // A node fixed twice is counted once.
          if (excl(node) == 0) {
            excl(node) = node;
            nexcl1 += 1;
          }
        }
        r.Next();
      } while (NameIs(r.card, "BNBCD"));
    } else if (NameIs(r.card, "GELMNT1") || NameIs(r.card, "GELMNT2")) {
      const bool g1 = NameIs(r.card, "GELMNT1");
      const std::string_view name = g1 ? "GELMNT1" : "GELMNT2";
      do {
        const std::int32_t st = g1 ? ReadGelmnt1(l, r) : ReadGelmnt2(l, r, degree_error);
        if (st != 0) {
          if (l.md_status != 0) ReportFileError();
          istat = st;
          g_figelf.no_room = l.no_room;
          return;
        }
        r.Next();
      } while (NameIs(r.card, name));
    } else if (NameIs(r.card, "DATE") || NameIs(r.card, "TEXT")) {
      // ANINT as the node count and the copy read it, so that every reader
      // finds the record's end at the same line.
      SkipLines(form, Anint(r.card.value(3)));
      r.Next();
    } else if (IsTdName(r.card)) {
      SkipTdRecord(form, r.card);
    } else {
      SkipRun(form, r.card);
    }
  }
  if (l.waiting.on) FinishWaiting(l);
  if (l.held) {
    const std::int32_t st = WriteHeldLists(l);
    if (st != 0) {
      ReportFileError();
      istat = st;
      return;
    }
  }
  if (degree_error) istat = -1;
  if (l.side) LayOut(l);

  // Finish: take out the excluded nodes, then bandwidth and profile of the rest.
  if (nexcl1 > 0 && nexcl1 <= nnodes / 2) {
    const std::int32_t st =
        EXCNOD(excl, tmp, elnod, degree, rstart, connec, l.ooc, nnodes, nexcl1, nexcl2, exflag);
    if (st != 0) {
      if (l.ooc > 0) ReportFileError();
      istat = st;
      return;
    }
  } else {
    nexcl1 = 0;
    nexcl2 = 0;
  }
  const std::int32_t nact = nnodes - nexcl1 - nexcl2;
  // TMP(1..NEXCL2) holds the neighbours already (EXCNOD's EXCL2); the fixed nodes
  // follow them. BWPROF's numbering goes to EXCL, which becomes the identity.
  for (std::int32_t k = 1; k <= nexcl1; ++k) tmp(nexcl2 + k) = excl(k);
  const std::int32_t bst = BWPROF(nact, degree, rstart, connec, l.ooc, bw0, pr0, excl);
  if (bst != 0) {
    if (l.ooc > 0) {
      ReportFileError();
      istat = Ierr() < 0 ? Ierr() : -1;
    } else {
      istat = -1;
    }
  }
  for (std::int32_t i = 1; i <= nnodes; ++i) excl(i) = i;
}

bool FigelfRanOutOfRoom() { return g_figelf.no_room; }

std::int64_t FigelfElementsWaited() { return g_figelf.waited; }

std::int32_t& ListsWaitMinNodes() {
  static std::int32_t nodes = 20000;
  return nodes;
}

}  // namespace nivro
