// Shared pieces of the level-structure renumbering: list access in core or on an MD
// file, the stable in-place sort, and the stages that the driver GPSREN calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/prefault.h"
#include "runtime/onebased.h"

namespace nivro {

using runtime::OneBased;

// ERROR code of a list that lies outside CONNEC, holds an entry outside 1..N, or cannot
// be read from the MD file.
constexpr std::int32_t kBadListError = 5;

// The adjacency as the renumbering reads it. DEGREE entries are negated while a node is
// marked (numbered, or in the structure being built); |DEGREE(i)| is always the length.
struct Graph {
  std::int32_t n = 0;
  OneBased<std::int32_t> degree;
  OneBased<const std::int32_t> rstart;
  OneBased<std::int32_t> connec;  // the lists (IFILE <= 0) or the transfer buffer
  std::int32_t ifile = 0;
};

// ERROR and SPACE of the run; SPACE is kept wide until it is handed back.
struct Status {
  std::int32_t error = 0;
  std::int64_t space = 0;
  bool fail(std::int32_t code, std::int64_t need) {
    error = code;
    space = need;
    return false;
  }
};

// Reads entries [offset, offset+count) of a list from the MD file into the buffer, count
// = min(buffer size, length - offset). Returns null when the read fails or an entry is
// outside 1..N.
const std::int32_t* ReadListPiece(const Graph& g, std::int32_t node, std::int32_t offset,
                                  std::int32_t& count);

// Entries [offset, ...) of the list of `node`: in core the rest of the list, on the file
// as many as the buffer holds (count). Null when they cannot be read.
inline const std::int32_t* ListPiece(const Graph& g, std::int32_t node, std::int32_t offset,
                                     std::int32_t& count) {
  if (g.ifile <= 0) {
    count = std::abs(g.degree(node)) - offset;
    return g.connec.data() + (g.rstart(node) - 1 + offset);
  }
  return ReadListPiece(g, node, offset, count);
}

// Calls f(entry) for every entry of the list of `node`, in list order. The callback must
// not read another list (out of core they share the buffer). False: unreadable list.
template <typename F>
bool ForEachEntry(const Graph& g, std::int32_t node, F&& f) {
  const std::int32_t len = std::abs(g.degree(node));
  for (std::int32_t off = 0; off < len;) {
    std::int32_t count = 0;
    const std::int32_t* p = ListPiece(g, node, off, count);
    if (p == nullptr) return false;
    for (std::int32_t k = 0; k < count; ++k) f(p[k]);
    off += count;
  }
  return true;
}

// Stable in-place sort of the positions 0..n-1: less(i, j) compares the elements at
// positions i and j, swap(i, j) exchanges them. It orders exactly as a stable insertion
// sort would, in O(n log^2 n) moves without extra storage: insertion sort on short
// blocks, then merges by rotation (symmetric merging).
namespace stable_detail {

template <typename Swap>
void ReverseRange(std::int64_t a, std::int64_t b, Swap& swap) {  // [a, b)
  for (--b; a < b; ++a, --b) swap(a, b);
}

template <typename Less, typename Swap>
void merge(std::int64_t a, std::int64_t m, std::int64_t b, Less& less, Swap& swap) {
  // Merges the sorted runs [a, m) and [m, b).
  if (a >= m || m >= b) return;
  if (m - a == 1) {
    // One left element: it goes before the first right element not smaller than it.
    std::int64_t lo = m, hi = b;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (less(mid, a)) lo = mid + 1; else hi = mid;
    }
    for (std::int64_t k = a; k < lo - 1; ++k) swap(k, k + 1);
    return;
  }
  if (b - m == 1) {
    // One right element: it goes before the first left element greater than it.
    std::int64_t lo = a, hi = m;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (!less(m, mid)) lo = mid + 1; else hi = mid;
    }
    for (std::int64_t k = m; k > lo; --k) swap(k, k - 1);
    return;
  }
  const std::int64_t mid = a + (b - a) / 2;
  const std::int64_t n = mid + m;
  std::int64_t start, r;
  if (m > mid) {
    start = n - b;
    r = mid;
  } else {
    start = a;
    r = m;
  }
  const std::int64_t p = n - 1;
  while (start < r) {
    const std::int64_t c = start + (r - start) / 2;
    if (!less(p - c, c)) start = c + 1; else r = c;
  }
  const std::int64_t end = n - start;
  if (start < m && m < end) {
    ReverseRange(start, m, swap);
    ReverseRange(m, end, swap);
    ReverseRange(start, end, swap);
  }
  if (a < start && start < mid) merge(a, start, mid, less, swap);
  if (mid < end && end < b) merge(mid, end, b, less, swap);
}

}  // namespace stable_detail

template <typename Less, typename Swap>
void StableSort(std::int64_t n, Less less, Swap swap) {
  constexpr std::int64_t kBlock = 16;
  for (std::int64_t a = 0; a < n; a += kBlock) {
    const std::int64_t b = std::min(a + kBlock, n);
    for (std::int64_t i = a + 1; i < b; ++i)
      for (std::int64_t j = i; j > a && less(j, j - 1); --j) swap(j, j - 1);
  }
  for (std::int64_t size = kBlock; size < n; size *= 2) {
    for (std::int64_t a = 0; a + size < n; a += 2 * size)
      stable_detail::merge(a, a + size, std::min(a + 2 * size, n), less, swap);
  }
}

// Estimate of the work length a level structure needed when it ran out of room: M nodes
// listed and D levels opened out of `total` nodes.
inline std::int64_t StructureEstimate(std::int64_t total, std::int64_t m, std::int64_t d) {
  const std::int64_t left = total + 1 - m;
  return 3 * (left * d / total + left);
}

// ---- Stages (see each definition for its contract) ----

// Result of the pseudo-diameter search for one component.
struct Diameter {
  std::int32_t s1 = 0, s2 = 0;      // start node and end node
  std::int32_t active = 0;          // nodes in the component
  std::int32_t depth = 0;           // levels of both structures
  std::int32_t wf = 0, wb = 0;      // width of the forward and of the best backward one
  std::int32_t fcol = 1, bcol = 3;  // columns (1..3) that hold them
};

bool GPSRLS(Graph& g, OneBased<std::int32_t> area, std::int32_t root, std::int32_t nleft,
            std::int32_t& active, std::int32_t& depth, std::int32_t& width, Status& st);
bool GPSSLS(Graph& g, OneBased<std::int32_t> area, std::int32_t root, std::int32_t active,
            std::int32_t mxdpth, std::int32_t limit, std::int32_t& depth,
            std::int32_t& width, Status& st);
bool GPSDIA(Graph& g, OneBased<std::int32_t> work, std::int32_t num, std::int32_t availb,
            std::int32_t stnode, std::int32_t nleft, Diameter& d, Status& st);
void GPSLVL(OneBased<std::int32_t> area, const Diameter& d, bool reversed,
            OneBased<std::int32_t> tree, std::int32_t n);

// Two level-number vectors TREE1 (at WRKLEN-N+1) and TREE2 (at NUM).
struct LevelNumbers {
  std::int32_t tree1 = 0, tree2 = 0;  // first word of each in WORK
  bool one_is_forward = false;          // TREE1 holds the forward structure
  std::int32_t w1 = 0, w2 = 0;        // their widths
};

bool GPSTRN(OneBased<std::int32_t> work, std::int32_t n, std::int32_t num,
            std::int32_t wrklen, std::int32_t availb, const Diameter& d, LevelNumbers& t,
            Status& st);
bool GPSCMB(Graph& g, OneBased<std::int32_t> work, std::int32_t num, std::int32_t wrklen,
            const Diameter& d, const LevelNumbers& t, bool& rev, std::int64_t& s,
            Status& st);
bool GPSCMP(Graph& g, OneBased<std::int32_t> tree1, OneBased<std::int32_t> lists,
            OneBased<std::int32_t> starts, OneBased<std::int32_t> sizes, std::int32_t offdia,
            std::int32_t mxcomp, std::int32_t& ncomp, Status& st);
bool GPSCHK(OneBased<std::int32_t> work, std::int32_t n, std::int32_t num,
            std::int32_t wrklen, const Diameter& d, Status& st);

// Where GPSCHK lists the combined structure of a component, and the numberings read it:
// PTR = WORK(LEVPTR..LEVPTR+D), LEVPTR = WRKLEN-N-D, LIST = WORK(LEVLST..LEVPTR-1),
// LEVLST = LEVPTR-ACTIVE, and TREE1 = WORK(WRKLEN-N+1..WRKLEN).
struct Combined {
  OneBased<std::int32_t> ptr;    // PTR(1..D+1): first position of each level, then end
  OneBased<std::int32_t> list;   // nodes, level after level, increasing inside a level
  OneBased<std::int32_t> tree1;  // combined level of each node (0 outside)
  std::int32_t levlst = 0;       // first word of LIST in WORK
};

inline Combined combined(OneBased<std::int32_t> work, std::int32_t n, std::int32_t wrklen,
                         const Diameter& d) {
  const std::int32_t levptr = wrklen - n - d.depth;
  Combined c;
  c.levlst = levptr - d.active;
  c.ptr = work.sub(levptr, d.depth + 1);
  c.list = work.sub(c.levlst, d.active);
  c.tree1 = work.sub(wrklen - n + 1, n);
  return c;
}

bool GPSNBW(Graph& g, OneBased<std::int32_t> work, std::int32_t num, std::int32_t wrklen,
            const Diameter& d, bool rev, Status& st);
bool GPSNPR(Graph& g, OneBased<std::int32_t> work, std::int32_t& num, std::int32_t wrklen,
            const Diameter& d, Status& st);
bool GPSFBW(Graph& g, OneBased<std::int32_t> work, OneBased<std::int32_t> permut,
            std::int64_t& bandwd, std::int64_t& profil, Status& st);
bool GPSFPR(Graph& g, OneBased<std::int32_t> work, OneBased<std::int32_t> permut,
            std::int64_t& bandwd, std::int64_t& profil, Status& st);

// ---- Many width-limited structures at once ----

// Level sizes of up to kLanes breadth-first structures over the unmarked nodes, grown
// together: every node carries one bit per structure (root) for "listed", "in the
// level just completed" and "reached by the level being listed". How GPSSLS ends for a
// root depends only on the sizes of its levels, so a summary of them kept per root
// (widest level, widest of the first MXDPTH+1 levels, nodes listed, depth) gives its
// result (or its error) for any limit up to the one it ran with. In core only (the
// lists are read from CONNEC in place).
//
// The roots of a window of a pass (up to the slots given to START) are evaluated batch
// by batch in any order; each root keeps its summary in its slot, and slots stand for
// the order in which the search judges the roots. A root that completes with width W
// lowers the limit of every root in a later slot to W: by the time the search judges a
// later root its limit is W or less (or the search has ended).
//
// Scratch memory of a batch that runs, allocated once: 3 masks of kWords words, one bit
// and 3 node numbers per node (36 bytes with one word); a summary of 40 bytes per slot
// of a window, and for the batch that groups one node number per node.
class LevelSizeBatch {
 public:
  static constexpr int kWords = 1;  // 64-bit words per mask
  static constexpr int kLanes = 64 * kWords;

  enum class Kind {
    kComplete,   // DEPTH and WIDTH are those of the whole structure
    kAbandoned,  // a level reached the limit: DEPTH 0, WIDTH N+1
    kError111,   // the depth passed MXDPTH first (SPACE given)
    kError13,    // the structure does not hold the ACTIVE nodes of the component
    kScalar,     // more nodes than ACTIVE were listed: only GPSSLS itself can tell
  };
  struct Outcome {
    Kind kind = Kind::kScalar;
    std::int32_t depth = 0, width = 0;
    std::int64_t space = 0;
  };

  // Scratch for N nodes, allocated by RESERVE or at the first run.
  explicit LevelSizeBatch(std::int32_t n) : n_(n) {}
  void reserve();
  // The bytes of scratch for N nodes, a multiple of 64.
  static std::size_t ScratchBytes(std::int32_t n);
  // Takes its scratch from MEMORY: ScratchBytes(N) zero bytes, 16-byte aligned, that the
  // caller keeps for as long as this batch runs and hands back zero (as every run does).
  void reserve(std::byte* memory);
  // Forgets every summary and makes room for SLOTS roots, with ACTIVE and MXDPTH of
  // the pass.
  void start(std::int32_t slots, std::int32_t active, std::int32_t mxdpth);
  // Orders the roots NODES[0..count) of a window for evaluation: ORDER receives the
  // slots 0..count-1 so that each run of LANES of them is one batch. A batch starts at
  // the earliest slot not yet taken and grows breadth first over the adjacency among
  // the window's roots less than REACH slots after that seed (next earliest slot when
  // that runs dry), so that its roots lie close together and their structures reach
  // most nodes at nearly the same level, while roots far ahead in the search's order
  // wait for the tighter limits the earlier ones give them. REACH <= 0: a reach that
  // spans a batch of close roots, from how far apart neighbouring roots' slots lie.
  void group(const Graph& g, const std::int32_t* nodes, std::int32_t count, int lanes,
             std::int32_t reach, std::int32_t* order);
  // Grows the structures from ROOTS[0..LANES) together; root i has slot SLOTS[i] and
  // starts with limit LIMITS[i]. A root stops being followed once a level of it holds
  // its limit or more, or it has listed more than ACTIVE. UNMARKED: no node of G is
  // marked (every DEGREE positive), so the marks need not be looked at.
  void run(const Graph& g, const std::int32_t* roots, const std::int32_t* slots,
           const std::int32_t* limits, int lanes, bool unmarked = false);
  // The summary of SLOT is there.
  bool evaluated(std::int32_t slot) const { return summaries_[slot].state != State::kNone; }
  // The width of the root in SLOT if its structure was complete with ACTIVE nodes,
  // else 0.
  std::int32_t CompleteWidth(std::int32_t slot) const;
  // What GPSSLS gives for the root in SLOT with limit L (L <= the limit it ran with).
  Outcome outcome(std::int32_t slot, std::int32_t limit) const;
  // Takes the summaries of SLOTS[0..COUNT) from OTHER, which evaluated them in the same
  // window (on another thread).
  void Adopt(const LevelSizeBatch& other, const std::int32_t* slots, int count);

 private:
  enum class State : std::uint8_t { kNone, kRunning, kComplete, kStopped, kTooMany };
  struct Summary {
    State state = State::kNone;
    std::int32_t depth = 0, limit = 0;
    std::int32_t width = 0;        // largest level listed
    std::int32_t width_at_err = -1;  // largest of levels 1..errLevel_, -1: no such level
    std::int64_t count = 0;        // nodes listed
    std::int64_t count_at_err = 0;   // nodes listed when level errLevel_ was complete
  };
  // Per node: the lanes that reach it in the level being listed (those of its last level
  // until it is expanded) and the lanes it is listed in, side by side: every entry of a
  // list expanded looks at both.
  struct alignas(16 * kWords) Marks {
    std::uint64_t next[kWords] = {}, listed[kWords] = {};
  };
  template <bool kUnmarked>
  void RunBatch(const Graph& g, const std::int32_t* roots, const std::int32_t* slots,
                const std::int32_t* limits, int lanes);
  void CloseLevel(std::int32_t level, const std::int64_t* sizes);
  void stop(int lane, State why);

  std::int32_t n_ = 0;
  platform::Block own_;             // the scratch when no caller gives it
  Marks* marks_ = nullptr;          // MARKS_[0..N]
  std::uint64_t* frontBits_ = nullptr;  // one bit per node: in the last level of a lane
  std::size_t frontWords_ = 0;
  std::vector<std::int32_t> touched_, seen_, queue_, slotOf_;
  std::vector<std::uint64_t> lanesOf_;  // the lanes of the nodes of QUEUE_ (kWords each)
  std::vector<Summary> summaries_;
  std::uint64_t alive_[kWords] = {};
  int lanes_ = 0;
  std::int32_t active_ = 0, errLevel_ = 0;
  // The lanes of the current run.
  State state_[kLanes] = {};
  std::int32_t slot_[kLanes] = {}, limit_[kLanes] = {}, depth_[kLanes] = {};
  std::int64_t width_[kLanes] = {}, widthAtErr_[kLanes] = {};
  std::int64_t count_[kLanes] = {}, countAtErr_[kLanes] = {};
};

// Waits for what PrepareRenumbering began.
void FinishPreparation();

// GPSDIA with a choice of evaluation. In core, when at least MINBATCH roots of a pass
// remain (and the first root of a pass is behind, unless MINBATCH is 1), windows of the
// roots are evaluated together (LevelSizeBatch) in batches of LANES (1..kLanes), grouped
// by closeness when GROUPED, else in the order of the search; MINBATCH <= 0 evaluates
// every root with GPSSLS alone. THREADS batches run at once (0: as many as the machine
// and the model's size make worth it). All give the same results, columns and errors.
// FIRST_LIMIT > 0 (for measurements only, the results may differ): every pass starts
// with that limit instead of N+1; set to one above the best width the search finds, it
// leaves only the work that no order of evaluation can spare.
bool DiameterSearch(Graph& g, OneBased<std::int32_t> work, std::int32_t num,
                    std::int32_t availb, std::int32_t stnode, std::int32_t nleft,
                    Diameter& d, Status& st, std::int32_t min_batch,
                    int lanes = LevelSizeBatch::kLanes, bool grouped = true, int threads = 0,
                    std::int32_t first_limit = 0);

}  // namespace nivro
