// Up to LevelSizeBatch::kLanes width-limited level structures grown at once, one bit per root in each
// node's masks, so that the pseudo-diameter search can judge its candidate end nodes
// without building each structure alone.
//
// A structure's levels do not depend on the order inside a level, so only their sizes
// are kept: per root the levels that are wider than all before them ("records"), the
// number of nodes listed, and that number when the depth check of GPSSLS would fail.
// From these OUTCOME replays GPSSLS's checks in its own order for any smaller limit.
#include <bit>

#include "optimiser/levelstructure_internal.h"

namespace nivro {

namespace {

constexpr int kW = LevelSizeBatch::kWords;

// Bit-sliced counters: PLANES[p][w] holds bit p of the counts of lanes 64w..64w+63;
// adding a mask adds 1 to the count of every lane set in it.
constexpr int kPlanes = 33;

inline void countAdd(std::uint64_t (*planes)[kW], int& top, const std::uint64_t* mask) {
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

inline bool isZero(const std::uint64_t* m) {
  std::uint64_t any = 0;
  for (int w = 0; w < kW; ++w) any |= m[w];
  return any == 0;
}

}  // namespace

LevelSizeBatch::LevelSizeBatch(std::int32_t n)
    : n_(n),
      listed_((static_cast<std::size_t>(n) + 1) * kW, 0),
      front_((static_cast<std::size_t>(n) + 1) * kW, 0),
      next_((static_cast<std::size_t>(n) + 1) * kW, 0) {
  frontier_.reserve(static_cast<std::size_t>(n));
  touched_.reserve(static_cast<std::size_t>(n));
  seen_.reserve(static_cast<std::size_t>(n));
}

// Level LEVEL of every running lane is complete with SIZES[lane] nodes: the checks
// that decide whether the lane is followed further.
void LevelSizeBatch::closeLevel(std::int32_t level, const std::int64_t* sizes) {
  for (int i = 0; i < lanes_; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    std::uint64_t& alive = alive_[i / 64];
    if ((alive & bit) == 0) continue;
    const std::int64_t s = sizes[i];
    if (s == 0) {
      state_[i] = State::kComplete;
      depth_[i] = level - 1;
      alive &= ~bit;
      continue;
    }
    count_[i] += s;
    if (records_[i].empty() || s > records_[i].back().size)
      records_[i].push_back({level, static_cast<std::int32_t>(s)});
    if (level == errLevel_) countAtErr_[i] = count_[i];
    if (count_[i] > active_) {
      state_[i] = State::kTooMany;
      alive &= ~bit;
    } else if (s >= limit_) {
      state_[i] = State::kStopped;
      alive &= ~bit;
    }
  }
}

void LevelSizeBatch::run(const Graph& g, const std::int32_t* roots, int lanes,
                         std::int32_t limit, std::int32_t active, std::int32_t mxdpth) {
  lanes_ = lanes;
  limit_ = limit;
  active_ = active;
  // GPSSLS fails when it opens the first level deeper than MXDPTH.
  errLevel_ = std::max(1, mxdpth + 1);
  for (int w = 0; w < kW; ++w) alive_[w] = 0;
  std::int64_t sizes[kLanes];
  std::uint64_t* const listed = listed_.data();
  std::uint64_t* const front = front_.data();
  std::uint64_t* const next = next_.data();
  for (int i = 0; i < lanes; ++i) {
    state_[i] = State::kRunning;
    depth_[i] = 0;
    count_[i] = 0;
    countAtErr_[i] = 0;
    records_[i].clear();
    sizes[i] = 1;
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    alive_[i / 64] |= bit;
    const std::size_t r = static_cast<std::size_t>(roots[i]) * kW;
    if (isZero(listed + r)) {
      seen_.push_back(roots[i]);
      frontier_.push_back(roots[i]);
    }
    listed[r + i / 64] |= bit;
    front[r + i / 64] |= bit;
  }
  closeLevel(1, sizes);

  const std::int32_t* connec = g.connec.data();
  const std::int32_t* degree = g.degree.data();  // degree[j - 1] = DEGREE(j)
  const std::int32_t* rstart = g.rstart.data();
  std::uint64_t planes[kPlanes][kW] = {};
  for (std::int32_t level = 2; !isZero(alive_); ++level) {
    // Every node of the last level of some lane hands its lanes to its unmarked
    // neighbours; the neighbours not yet listed in a lane form that lane's next level.
    std::uint64_t alive[kW];
    for (int w = 0; w < kW; ++w) alive[w] = alive_[w];
    for (const std::int32_t u : frontier_) {
      std::uint64_t f[kW];
      std::uint64_t* fu = front + static_cast<std::size_t>(u) * kW;
      for (int w = 0; w < kW; ++w) {
        f[w] = fu[w] & alive[w];
        fu[w] = 0;
      }
      if (isZero(f)) continue;
      const std::int32_t* list = connec + (rstart[u - 1] - 1);
      const std::int32_t len = std::abs(degree[u - 1]);
      for (std::int32_t k = 0; k < len; ++k) {
        const std::int32_t j = list[k];
        if (degree[j - 1] <= 0) continue;
        std::uint64_t* nj = next + static_cast<std::size_t>(j) * kW;
        if (isZero(nj)) touched_.push_back(j);
        for (int w = 0; w < kW; ++w) nj[w] |= f[w];
      }
    }
    frontier_.clear();
    int top = 0;
    for (const std::int32_t j : touched_) {
      const std::size_t at = static_cast<std::size_t>(j) * kW;
      std::uint64_t m[kW];
      const bool fresh = isZero(listed + at);
      for (int w = 0; w < kW; ++w) {
        m[w] = next[at + w] & ~listed[at + w];
        next[at + w] = 0;
      }
      if (isZero(m)) continue;
      if (fresh) seen_.push_back(j);
      for (int w = 0; w < kW; ++w) {
        listed[at + w] |= m[w];
        front[at + w] = m[w];
      }
      frontier_.push_back(j);
      countAdd(planes, top, m);
    }
    touched_.clear();
    for (int i = 0; i < lanes; ++i) sizes[i] = 0;
    for (int p = 0; p < top; ++p) {
      for (int w = 0; w < kW; ++w) {
        for (std::uint64_t x = planes[p][w]; x != 0; x &= x - 1)
          sizes[64 * w + std::countr_zero(x)] += std::int64_t{1} << p;
        planes[p][w] = 0;
      }
    }
    closeLevel(level, sizes);
  }
  // Leave the scratch clean for the next run.
  for (const std::int32_t u : frontier_)
    for (int w = 0; w < kW; ++w) front[static_cast<std::size_t>(u) * kW + w] = 0;
  frontier_.clear();
  for (const std::int32_t u : seen_)
    for (int w = 0; w < kW; ++w) listed[static_cast<std::size_t>(u) * kW + w] = 0;
  seen_.clear();
}

LevelSizeBatch::Outcome LevelSizeBatch::outcome(int lane, std::int32_t limit) const {
  Outcome r;
  if (state_[lane] == State::kTooMany || state_[lane] == State::kRunning) return r;
  // GPSSLS opens levels 1, 2, ...; opening level k it abandons when the widest level
  // so far reaches the limit, else fails when k passes MXDPTH.
  std::int32_t abandonAt = 0;
  for (const Record& rec : records_[lane])
    if (rec.size >= limit) {
      abandonAt = rec.level;
      break;
    }
  if (abandonAt == 0 && state_[lane] != State::kComplete) return r;  // cannot tell
  const std::int32_t opened = abandonAt != 0 ? abandonAt - 1 : depth_[lane];
  if (errLevel_ <= opened) {
    r.kind = Kind::kError111;
    r.space = structureEstimate(active_, countAtErr_[lane], errLevel_);
    return r;
  }
  if (abandonAt != 0) {
    r.kind = Kind::kAbandoned;
    r.depth = 0;
    r.width = n_ + 1;
    return r;
  }
  if (count_[lane] != active_) {
    r.kind = Kind::kError13;
    return r;
  }
  r.kind = Kind::kComplete;
  r.depth = depth_[lane];
  r.width = records_[lane].back().size;
  return r;
}

}  // namespace nivro
