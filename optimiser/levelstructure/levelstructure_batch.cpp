// Up to LevelSizeBatch::kLanes width-limited level structures grown at once, one bit
// per root in each node's masks, so that the pseudo-diameter search can judge its
// candidate end nodes without building each structure alone.
//
// A structure's levels do not depend on the order inside a level, so only their sizes
// matter, and of those only a few figures: the largest level, the largest among the
// first MXDPTH+1 levels (and the nodes listed by then) for the depth check, the depth
// and the number of nodes listed. From these OUTCOME replays GPSSLS's checks in its own
// order for any limit up to the one the root ran with.
//
// A node is expanded once per level at which some root of the batch reaches it, so a
// batch costs about (distinct distances from its roots) x (entries): roots that lie
// close together (GROUP) make that a small multiple of one breadth-first search.
#include <bit>
#include <new>

#include "optimiser/levelstructure/levelstructure_internal.h"

namespace nivro {

namespace {

constexpr int kW = LevelSizeBatch::kWords;

// Bit-sliced counters: PLANES[p][w] holds bit p of the counts of lanes 64w..64w+63;
// adding a mask adds 1 to the count of every lane set in it.
constexpr int kPlanes = 33;

// How many nodes of a level ahead their lists are fetched.
constexpr std::size_t kAhead = 4;

inline void CountAdd(std::uint64_t (*planes)[kW], int& top, const std::uint64_t* mask) {
  for (int w = 0; w < kW; ++w) {
    std::uint64_t carry = mask[w];
    for (int p = 0; carry != 0; ++p) {
      const std::uint64_t t = planes[p][w] & carry;
      planes[p][w] ^= carry;
      carry = t;
      if (p + 1 > top) top = p + 1;
    }
  }
}

inline bool IsZero(const std::uint64_t* m) {
  std::uint64_t any = 0;
  for (int w = 0; w < kW; ++w) any |= m[w];
  return any == 0;
}

}  // namespace

namespace {

constexpr std::size_t Round64(std::size_t b) { return (b + 63) / 64 * 64; }

}  // namespace

std::size_t LevelSizeBatch::ScratchBytes(std::int32_t n) {
  const auto m = static_cast<std::size_t>(std::max(n, 0)) + 1;
  return Round64(m * sizeof(Marks)) + Round64((m / 64 + 1) * sizeof(std::uint64_t));
}

void LevelSizeBatch::reserve() {
  if (marks_ != nullptr) return;
  const std::size_t bytes = ScratchBytes(n_);
  own_ = platform::ZeroedBlock(bytes);
  if (own_ == nullptr) throw std::bad_alloc();
  platform::PopulateForWrite(own_.get(), bytes);
  reserve(own_.get());
}

void LevelSizeBatch::reserve(std::byte* memory) {
  static_assert(alignof(Marks) <= 16);
  const auto n = static_cast<std::size_t>(n_);
  marks_ = reinterpret_cast<Marks*>(memory);
  memory += Round64((n + 1) * sizeof(Marks));
  frontBits_ = reinterpret_cast<std::uint64_t*>(memory);
  frontWords_ = n / 64 + 1;
  touched_.reserve(n);
  seen_.reserve(n);
  queue_.reserve(n);
  lanesOf_.reserve(n * kW);
}

void LevelSizeBatch::start(std::int32_t slots, std::int32_t active, std::int32_t mxdpth) {
  summaries_.assign(static_cast<std::size_t>(slots), Summary{});
  active_ = active;
  // GPSSLS fails when it opens the first level deeper than MXDPTH.
  errLevel_ = std::max(1, mxdpth + 1);
}

void LevelSizeBatch::group(const Graph& g, const std::int32_t* nodes, std::int32_t count,
                           int lanes, std::int32_t reach, std::int32_t* order) {
  // SLOTOF(x) = slot + 1 while root x is not yet taken, else 0.
  // Only the batch that groups needs these (the ones beside it on other threads do not).
  if (slotOf_.empty()) slotOf_.assign(static_cast<std::size_t>(n_) + 1, 0);
  for (std::int32_t q = 0; q < count; ++q) slotOf_[static_cast<std::size_t>(nodes[q])] = q + 1;
  const std::int32_t* connec = g.connec.data();
  const std::int32_t* degree = g.degree.data();
  const std::int32_t* rstart = g.rstart.data();
  if (reach <= 0) {
    // Close roots lie about GAP slots apart: the median over the roots of the largest
    // slot distance to a neighbouring root (1 along a line numbered in order, a row's
    // length on a face numbered row by row). A batch of close roots spans about
    // sqrt(LANES) such gaps; a few batches ahead at least.
    std::vector<std::int32_t>& gaps = touched_;  // free between runs
    for (std::int32_t q = 0; q < count; ++q) {
      const std::int32_t u = nodes[q];
      const std::int32_t* list = connec + (rstart[u - 1] - 1);
      std::int32_t gap = 0;
      for (std::int32_t k = 0, len = std::abs(degree[u - 1]); k < len; ++k) {
        const std::int32_t s = slotOf_[static_cast<std::size_t>(list[k])];
        if (s != 0) gap = std::max(gap, std::abs(s - 1 - q));
      }
      if (gap != 0) gaps.push_back(gap);
    }
    std::int64_t gap = 1;
    if (!gaps.empty()) {
      std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
      gap = gaps[gaps.size() / 2];
    }
    gaps.clear();
    std::int64_t side = 1;
    while (side * side < lanes) ++side;
    reach = static_cast<std::int32_t>(
        std::min<std::int64_t>(count, std::max<std::int64_t>(4LL * lanes, 2 * side * gap)));
  }
  std::int32_t taken = 0, seed = 0;
  while (taken < count) {
    const std::int32_t end = std::min<std::int32_t>(count, taken + lanes);
    // ORDER(head..taken) is the queue of the breadth-first growth from SEED; it takes
    // the roots of slots below FAR only.
    std::int64_t far = 0;
    for (std::int32_t head = taken; taken < end;) {
      if (head == taken) {
        while (slotOf_[static_cast<std::size_t>(nodes[seed])] == 0) ++seed;
        slotOf_[static_cast<std::size_t>(nodes[seed])] = 0;
        order[taken++] = seed;
        far = static_cast<std::int64_t>(seed) + std::max(reach, 1);
        continue;
      }
      const std::int32_t u = nodes[order[head++]];
      const std::int32_t* list = connec + (rstart[u - 1] - 1);
      const std::int32_t len = std::abs(degree[u - 1]);
      for (std::int32_t k = 0; k < len && taken < end; ++k) {
        std::int32_t& s = slotOf_[static_cast<std::size_t>(list[k])];
        if (s == 0 || s - 1 >= far) continue;
        order[taken++] = s - 1;
        s = 0;
      }
    }
  }
}

void LevelSizeBatch::stop(int lane, State why) {
  state_[lane] = why;
  alive_[lane / 64] &= ~(std::uint64_t{1} << (lane % 64));
}

// Level LEVEL of every running lane is complete with SIZES[lane] nodes: the checks
// that decide whether the lane is followed further.
void LevelSizeBatch::CloseLevel(std::int32_t level, const std::int64_t* sizes) {
  int done[kLanes];  // lanes complete with ACTIVE nodes at this level
  int ndone = 0;
  for (int i = 0; i < lanes_; ++i) {
    if ((alive_[i / 64] & (std::uint64_t{1} << (i % 64))) == 0) continue;
    const std::int64_t s = sizes[i];
    if (s == 0) {
      depth_[i] = level - 1;
      stop(i, State::kComplete);
      if (count_[i] == active_) done[ndone++] = i;
      continue;
    }
    count_[i] += s;
    width_[i] = std::max<std::int64_t>(width_[i], s);
    if (level == errLevel_) {
      widthAtErr_[i] = width_[i];
      countAtErr_[i] = count_[i];
    }
    if (count_[i] > active_)
      stop(i, State::kTooMany);
    else if (s >= limit_[i])
      stop(i, State::kStopped);
  }
  // When the search judges a root in a later slot, its limit is at most this width.
  for (int k = 0; k < ndone; ++k) {
    const int j = done[k];
    const std::int32_t w = static_cast<std::int32_t>(width_[j]);
    for (int i = 0; i < lanes_; ++i) {
      if (state_[i] != State::kRunning || slot_[i] <= slot_[j] || limit_[i] <= w) continue;
      limit_[i] = w;
      if (width_[i] >= w) stop(i, State::kStopped);
    }
  }
}

void LevelSizeBatch::run(const Graph& g, const std::int32_t* roots, const std::int32_t* slots,
                         const std::int32_t* limits, int lanes, bool unmarked) {
  if (unmarked) RunBatch<true>(g, roots, slots, limits, lanes);
  else RunBatch<false>(g, roots, slots, limits, lanes);
}

template <bool kUnmarked>
void LevelSizeBatch::RunBatch(const Graph& g, const std::int32_t* roots,
                              const std::int32_t* slots, const std::int32_t* limits,
                              int lanes) {
  reserve();
  lanes_ = lanes;
  for (int w = 0; w < kW; ++w) alive_[w] = 0;
  std::int64_t sizes[kLanes];
  Marks* const marks = marks_;
  // The nodes in the last level of some lane, as bits FRONTBITS(lo..hi) by node
  // number: expanded in that order, their lists are read in the order they are stored.
  std::uint64_t* const bits = frontBits_;
  std::size_t lo = frontWords_, hi = 0;
  auto add_front = [&](std::int32_t j) {
    const std::size_t at = static_cast<std::size_t>(j) / 64;
    bits[at] |= std::uint64_t{1} << (j % 64);
    lo = std::min(lo, at);
    hi = std::max(hi, at);
  };
  for (int i = 0; i < lanes; ++i) {
    state_[i] = State::kRunning;
    slot_[i] = slots[i];
    limit_[i] = limits[i];
    depth_[i] = 0;
    width_[i] = 0;
    widthAtErr_[i] = -1;
    count_[i] = 0;
    countAtErr_[i] = 0;
    sizes[i] = 1;
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    alive_[i / 64] |= bit;
    std::uint64_t* const lr = marks[roots[i]].listed;
    if (IsZero(lr)) {
      seen_.push_back(roots[i]);
      add_front(roots[i]);
    }
    lr[i / 64] |= bit;
    marks[roots[i]].next[i / 64] |= bit;
  }
  CloseLevel(1, sizes);

  const std::int32_t* connec = g.connec.data();
  const std::size_t entries = g.connec.size();
  const std::int32_t* degree = g.degree.data();  // degree[j - 1] = DEGREE(j)
  const std::int32_t* rstart = g.rstart.data();
  std::uint64_t planes[kPlanes][kW] = {};
  // TOUCHED(0..TOUCHED_COUNT-1): the nodes the level being listed reaches, each once (an
  // entry is written at TOUCHED_COUNT before it is known whether it counts: N+1 places).
  touched_.resize(static_cast<std::size_t>(n_) + 1);
  std::int32_t* const touched = touched_.data();
  std::size_t touched_count = 0;
  for (std::int32_t level = 2; !IsZero(alive_); ++level) {
    // Every node of the last level of some lane hands its lanes to its unmarked
    // neighbours; the neighbours not yet listed in a lane form that lane's next level.
    std::uint64_t alive[kW];
    for (int w = 0; w < kW; ++w) alive[w] = alive_[w];
    const std::size_t from = lo, to = hi;
    lo = frontWords_;
    hi = 0;
    // The level in node order, each node with its lanes (its NEXT, cleared for the
    // level to come); the lists a few nodes ahead are fetched while one is read (they
    // lie apart in memory, too far apart for the hardware to guess).
    queue_.clear();
    lanesOf_.clear();
    for (std::size_t at = from; at <= to; ++at) {
      for (std::uint64_t word = bits[at]; word != 0; word &= word - 1) {
        const std::int32_t u = static_cast<std::int32_t>(64 * at) + std::countr_zero(word);
        queue_.push_back(u);
        std::uint64_t* const nu = marks[u].next;
        for (int w = 0; w < kW; ++w) {
          lanesOf_.push_back(nu[w]);
          nu[w] = 0;
        }
      }
      bits[at] = 0;
    }
    const std::size_t qn = queue_.size();
    const std::int32_t* const queue = queue_.data();
    const std::uint64_t* const lanes_of = lanesOf_.data();
    for (std::size_t q = 0; q < qn; ++q) {
      if (q + kAhead < qn) {
        const auto ahead = static_cast<std::size_t>(rstart[queue[q + kAhead] - 1] - 1);
        __builtin_prefetch(connec + ahead);
        if (ahead + 16 < entries) __builtin_prefetch(connec + ahead + 16);
      }
      const auto u = static_cast<std::size_t>(queue[q]);
      std::uint64_t f[kW];
      for (int w = 0; w < kW; ++w) f[w] = lanes_of[q * kW + w] & alive[w];
      if (IsZero(f)) continue;
      const std::int32_t* list = connec + (rstart[u - 1] - 1);
      const std::int32_t len = std::abs(degree[u - 1]);
      // Without a branch on what an entry finds, which a breadth-first pass cannot
      // predict: every entry ORs its new lanes (none when it is listed already in every
      // lane that reaches it now, or marked) into its mask, and is kept in TOUCHED only
      // when that makes the mask non-zero.
      for (std::int32_t k = 0; k < len; ++k) {
        const std::int32_t j = list[k];
        Marks& mj = marks[j];
        const std::uint64_t* const lj = mj.listed;
        std::uint64_t keep = ~std::uint64_t{0};
        if constexpr (!kUnmarked) keep = std::uint64_t{0} - static_cast<std::uint64_t>(degree[j - 1] > 0);
        std::uint64_t add[kW], any = 0;
        for (int w = 0; w < kW; ++w) {
          add[w] = f[w] & ~lj[w] & keep;
          any |= add[w];
        }
        std::uint64_t was = 0;
        for (int w = 0; w < kW; ++w) {
          was |= mj.next[w];
          mj.next[w] |= add[w];
        }
        touched[touched_count] = j;
        touched_count += static_cast<std::size_t>((was == 0) & (any != 0));
      }
    }
    int top = 0;
    for (std::size_t t = 0; t < touched_count; ++t) {
      const std::int32_t j = touched[t];
      Marks& mj = marks[j];
      if (IsZero(mj.listed)) seen_.push_back(j);
      for (int w = 0; w < kW; ++w) mj.listed[w] |= mj.next[w];
      add_front(j);
      CountAdd(planes, top, mj.next);
    }
    touched_count = 0;
    for (int i = 0; i < lanes; ++i) sizes[i] = 0;
    for (int p = 0; p < top; ++p) {
      for (int w = 0; w < kW; ++w) {
        for (std::uint64_t x = planes[p][w]; x != 0; x &= x - 1)
          sizes[64 * w + std::countr_zero(x)] += std::int64_t{1} << p;
        planes[p][w] = 0;
      }
    }
    CloseLevel(level, sizes);
  }
  touched_.clear();
  // Leave the scratch clean for the next run.
  for (std::size_t at = lo; at <= hi; ++at) {
    for (std::uint64_t word = bits[at]; word != 0; word &= word - 1) {
      const std::size_t u = 64 * at + static_cast<std::size_t>(std::countr_zero(word));
      for (int w = 0; w < kW; ++w) marks[u].next[w] = 0;
    }
    bits[at] = 0;
  }
  for (const std::int32_t u : seen_)
    for (int w = 0; w < kW; ++w) marks[u].listed[w] = 0;
  seen_.clear();
  // Keep each lane's summary in its slot.
  for (int i = 0; i < lanes; ++i) {
    Summary& s = summaries_[static_cast<std::size_t>(slot_[i])];
    s.state = state_[i];
    s.depth = depth_[i];
    s.limit = limit_[i];
    s.width = static_cast<std::int32_t>(width_[i]);
    s.width_at_err = static_cast<std::int32_t>(widthAtErr_[i]);
    s.count = count_[i];
    s.count_at_err = countAtErr_[i];
  }
}

void LevelSizeBatch::Adopt(const LevelSizeBatch& other, const std::int32_t* slots, int count) {
  for (int i = 0; i < count; ++i) {
    const auto s = static_cast<std::size_t>(slots[i]);
    summaries_[s] = other.summaries_[s];
  }
}

std::int32_t LevelSizeBatch::CompleteWidth(std::int32_t slot) const {
  const Summary& s = summaries_[static_cast<std::size_t>(slot)];
  return s.state == State::kComplete && s.count == active_ ? s.width : 0;
}

LevelSizeBatch::Outcome LevelSizeBatch::outcome(std::int32_t slot, std::int32_t limit) const {
  Outcome r;
  const Summary& s = summaries_[static_cast<std::size_t>(slot)];
  // A limit above the one the root ran with is left to GPSSLS (the search never asks).
  if (s.state != State::kComplete && s.state != State::kStopped) return r;
  if (limit > s.limit) return r;
  // GPSSLS opens levels 1, 2, ...; opening level k it abandons when the widest level
  // so far reaches the limit, else fails when k passes MXDPTH. It fails, then, when it
  // has a level MXDPTH+1 and the levels up to that one stay below the limit.
  if (s.width_at_err >= 0 && s.width_at_err < limit) {
    r.kind = Kind::kError111;
    r.space = StructureEstimate(active_, s.count_at_err, errLevel_);
    return r;
  }
  // A stopped root has a level of at least its own limit, so it is abandoned too.
  if (s.width >= limit) {
    r.kind = Kind::kAbandoned;
    r.depth = 0;
    r.width = n_ + 1;
    return r;
  }
  if (s.count != active_) {
    r.kind = Kind::kError13;
    return r;
  }
  r.kind = Kind::kComplete;
  r.depth = s.depth;
  r.width = s.width;
  return r;
}

}  // namespace nivro
