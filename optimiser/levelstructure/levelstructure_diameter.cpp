// Pseudo-diameter of one component: rooted level structures, the search for start and
// end node, and their conversion to level numbers per node.
//
// A stored structure occupies one column (area) of AVAILB words: the nodes in breadth-
// first order from the front, and level pointers from the back: AREA(AVAILB) = 1 is the
// first position of level 1, AREA(AVAILB-k) is one past the last position of level k.
#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/levelstructure/levelstructure_internal.h"
#include "platform/workers.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace nivro {

namespace {

// The graph that the batches walk: the unmarked nodes renumbered, those of the component
// in the breadth-first order of FWD(1..ACTIVE) and then the others in their order, each
// list without its marked nodes (which a structure never lists). Level sizes do not
// depend on the numbering, so the batches give the same summaries on it; a structure
// then sweeps memory nearly in order where the model's own numbering jumps about.
class LocalGraph {
 public:
  // OF(x): the new number of node x, 0 when marked; OLD(k - 1): the node numbered k.
  const std::int32_t* of() const { return of_; }
  const std::int32_t* old() const { return old_; }
  Graph graph;

  bool built() const { return graph.n > 0; }

  // Sets the memory aside, untouched, and returns it (its pages may be mapped at once).
  std::pair<void*, std::size_t> Reserve(const Graph& g) {
    if (block_ == nullptr) {
      std::size_t entries = 0;
      for (std::int32_t x = 1; x <= g.n; ++x)
        if (g.degree(x) > 0) entries += static_cast<std::size_t>(g.degree(x));
      const auto n = static_cast<std::size_t>(g.n);
      // OF, OLD, DEGREE, RSTART and CONNEC: at most N+1, N, N, N+1 and ENTRIES words (a
      // node that lists itself had at least one entry).
      bytes_ = (4 * n + 2 + std::max<std::size_t>(entries, 1)) * sizeof(std::int32_t);
      block_ = platform::ZeroedBlock(bytes_);
      if (block_ == nullptr) throw std::bad_alloc();
      auto* w = reinterpret_cast<std::int32_t*>(block_.get());
      of_ = w;
      old_ = of_ + n + 1;
      degree_ = old_ + n;
      rstart_ = degree_ + n;
      connec_ = rstart_ + n + 1;
    }
    return {block_.get(), bytes_};
  }

  void Build(const Graph& g, OneBased<const std::int32_t> fwd, std::int32_t active) {
    if (block_ == nullptr) {
      const auto memory = Reserve(g);
      platform::PopulateForWrite(memory.first, memory.second);
    }
    std::int32_t m = 0;
    for (std::int32_t k = 1; k <= active; ++k) {
      old_[m++] = fwd(k);
      of_[fwd(k)] = k;
    }
    for (std::int32_t x = 1; x <= g.n; ++x) {
      if (g.degree(x) > 0 && of_[x] == 0) {
        old_[m++] = x;
        of_[x] = m;
      }
    }
    // The lists of nodes 1..M in turn; on a large graph the nodes are shared out among
    // the pool's threads, which first count each list's entries and then, once the
    // lists' places are known, fill them (the same lists in the same order).
    auto count = [&](std::int32_t k) {
      const std::int32_t x = old_[k - 1];
      const std::int32_t first = g.rstart(x), len = std::abs(g.degree(x));
      std::int32_t kept = 0;
      for (std::int32_t q = 0; q < len; ++q) kept += of_[g.connec(first + q)] != 0;
      // A node whose neighbours are all marked keeps a positive degree (a zero one reads
      // as marked): it lists itself, which a structure that expands it has listed.
      return std::max(kept, 1);
    };
    auto fill = [&](std::int32_t k) {
      const std::int32_t x = old_[k - 1];
      const std::int32_t first = g.rstart(x), len = std::abs(g.degree(x));
      std::int32_t at = rstart_[k - 1] - 1;
      const std::int32_t start = at;
      for (std::int32_t q = 0; q < len; ++q) {
        const std::int32_t y = of_[g.connec(first + q)];
        if (y != 0) connec_[at++] = y;
      }
      if (at == start) connec_[at++] = k;
      return at - start;
    };
    constexpr std::size_t kPerPart = 1 << 17;  // list entries worth a thread's part
    platform::WorkerPool* pool = g.connec.size() >= 2 * kPerPart ? platform::WorkerPool::Started() : nullptr;
    const int parts = pool == nullptr ? 1
                                      : static_cast<int>(std::min<std::size_t>(g.connec.size() / kPerPart,
                                                                               static_cast<std::size_t>(pool->Helpers()) + 1));
    auto part_of = [&](int t, auto&& each) {
      const std::int32_t from = static_cast<std::int32_t>(static_cast<std::int64_t>(m) * t / parts) + 1;
      const std::int32_t to = static_cast<std::int32_t>(static_cast<std::int64_t>(m) * (t + 1) / parts);
      for (std::int32_t k = from; k <= to; ++k) each(k);
    };
    std::int32_t used = 0;
    if (parts > 1) {
      pool->Run(parts, [&](int t) { part_of(t, [&](std::int32_t k) { degree_[k - 1] = count(k); }); });
      for (std::int32_t k = 1; k <= m; ++k) {
        rstart_[k - 1] = used + 1;
        used += degree_[k - 1];
      }
      rstart_[m] = used + 1;
      pool->Run(parts, [&](int t) { part_of(t, fill); });
    } else {
      // Alone, in one sweep: each list where the one before ended.
      for (std::int32_t k = 1; k <= m; ++k) {
        rstart_[k - 1] = used + 1;
        degree_[k - 1] = fill(k);
        used += degree_[k - 1];
      }
      rstart_[m] = used + 1;
    }
    graph.n = m;
    graph.degree = OneBased<std::int32_t>(degree_, static_cast<std::size_t>(m));
    graph.rstart = OneBased<const std::int32_t>(rstart_, static_cast<std::size_t>(m) + 1);
    graph.connec = OneBased<std::int32_t>(connec_, std::max<std::size_t>(static_cast<std::size_t>(used), 1));
    graph.ifile = g.ifile;
  }

 private:
  platform::Block block_;
  std::size_t bytes_ = 0;
  std::int32_t *of_ = nullptr, *old_ = nullptr, *degree_ = nullptr, *rstart_ = nullptr,
               *connec_ = nullptr;
};

// The workers of the windows: this thread and the pool's helpers, each with the scratch
// of a batch (LevelSizeBatch) in one block. PREPARE sets them up on a thread of its own:
// the start of the pool and the mapping of the scratch's pages then overlap what the
// search does before its first window.
class Workers {
 public:
  explicit Workers(std::int32_t n) : n_(n) {}
  ~Workers() { Join(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  bool prepared() const { return !runners_.empty(); }

  // Begins to start a pool of HELPERS threads, before it is known whether the search
  // will want it: starting a thread takes about as long as a structure of some
  // thousand nodes.
  void Begin(int helpers) {
    if (helpers < 1) return;
    try {
      const platform::HelperThreadStart quiet;
      prep_ = std::thread([this, helpers] { pool_ = &platform::WorkerPool::Shared(helpers); });
    } catch (const std::system_error&) {
    }
  }

  // Begins to make COUNT workers ready, mapping first the pages of ALSO, memory that
  // this thread is about to fill meanwhile.
  void Prepare(int count, std::pair<void*, std::size_t> also) {
    Join();
    Allocate(count);
    try {
      const platform::HelperThreadStart quiet;
      prep_ = std::thread([this, count, also] {
        platform::PopulateForWrite(also.first, also.second);
        Make(count);
      });
    } catch (const std::system_error&) {
      Make(count);
    }
  }

  // Makes COUNT workers ready, or as many as the pool's helpers allow, and returns how
  // many there are.
  int Ready(int count) {
    Join();
    if (static_cast<int>(runners_.size()) < count) {
      Allocate(count);
      Make(count);
    } else if (count > 1 && pool_ == nullptr) {
      pool_ = &platform::WorkerPool::Shared(count - 1);
    }
    return pool_ == nullptr ? 1 : std::min(count, pool_->Helpers() + 1);
  }

  platform::WorkerPool& pool() const { return *pool_; }
  LevelSizeBatch& runner(int t) const { return *runners_[static_cast<std::size_t>(t)]; }

 private:
  void Join() {
    if (prep_.joinable()) prep_.join();
  }
  // The runners and their scratch, its pages not yet mapped.
  void Allocate(int count) {
    bytes_ = LevelSizeBatch::ScratchBytes(n_) * static_cast<std::size_t>(count);
    runners_.clear();
    scratch_ = platform::ZeroedBlock(bytes_);
    if (scratch_ == nullptr) throw std::bad_alloc();
    for (int t = 0; t < count; ++t) {
      runners_.push_back(std::make_unique<LevelSizeBatch>(n_));
      runners_.back()->reserve(scratch_.get() + LevelSizeBatch::ScratchBytes(n_) * static_cast<std::size_t>(t));
    }
  }
  // The pool and the scratch's pages, mapped in by the pool's threads in parts side by
  // side (this thread takes the first).
  void Make(int count) {
    if (count > 1 && pool_ == nullptr) pool_ = &platform::WorkerPool::Shared(count - 1);
    const int parts = pool_ == nullptr ? 1 : std::min(count, pool_->Helpers() + 1);
    if (parts <= 1) {
      platform::PopulateForWrite(scratch_.get(), bytes_);
      return;
    }
    const std::function<void(int)> part = [this, parts](int t) {
      const std::size_t from = bytes_ * static_cast<std::size_t>(t) / static_cast<std::size_t>(parts);
      const std::size_t to = bytes_ * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(parts);
      platform::PopulateForWrite(scratch_.get() + from, to - from);
    };
    pool_->Run(parts, part);
  }

  const std::int32_t n_;
  std::thread prep_;
  platform::WorkerPool* pool_ = nullptr;
  platform::Block scratch_;
  std::size_t bytes_ = 0;
  std::vector<std::unique_ptr<LevelSizeBatch>> runners_;
};

// The pool's growth that PrepareRenumbering begins, on a thread of its own, which the
// renumbering waits for (in a process forked meanwhile there is no such thread: it is
// forgotten). Never destroyed, so that a run that ends first leaves it be.
struct PoolGrowth {
  std::mutex m;
  std::thread* thread = nullptr;
  pid_t pid = 0;
};
PoolGrowth& growth() {
  static PoolGrowth* const g = new PoolGrowth;
  return *g;
}

// Batches run at once on a model of N nodes: as many as the machine has cores, up to
// 16, where a batch is worth a thread's hand-over (a window of a 3-D mesh holds enough
// batches for all of them, one of a 2-D mesh is shared out among them).
int AutomaticThreads(std::int32_t n) {
  if (n < 4000) return 1;
  return platform::AutomaticHelpers() + 1;
}

// Undoes the marks of the nodes AREA(1..listed).
void unmark(Graph& g, OneBased<std::int32_t> area, std::int32_t listed) {
  for (std::int32_t k = 1; k <= listed; ++k) g.degree(area(k)) = -g.degree(area(k));
}

}  // namespace

void PrepareRenumbering(std::int32_t n) {
  const int count = AutomaticThreads(n);
  if (count <= 1) return;
  FinishPreparation();
  PoolGrowth& g = growth();
  std::lock_guard<std::mutex> lock(g.m);
  try {
    const platform::HelperThreadStart quiet;
    g.thread = new std::thread([count] { platform::WorkerPool::Shared(count - 1); });
    g.pid = ::getpid();
  } catch (const std::system_error&) {
    g.thread = nullptr;
  }
}

void FinishPreparation() {
  PoolGrowth& g = growth();
  std::lock_guard<std::mutex> lock(g.m);
  if (g.thread == nullptr) return;
  if (g.pid == ::getpid()) {
    g.thread->join();
    delete g.thread;
  }
  g.thread = nullptr;
}

// GPSRLS: complete level structure from ROOT over the unmarked nodes, stored in AREA.
// Out: ACTIVE nodes listed, DEPTH, WIDTH (largest level). Every mark it sets is undone on
// success. ERROR 110 when the nodes reach the level pointers (SPACE: the estimate from
// the counts reached), 12 for more nodes than NLEFT or an unmarked node to expand.
namespace {

// Lists after AREA(LISTED) the unmarked entries of NODE's list in its order, marking
// them: what the per-entry loops of GPSRLS and GPSSLS do where none of their checks can
// fire (in core, with room in AREA for the whole list). Without a branch on the marks,
// which a breadth-first pass cannot predict: each entry is stored in the next place and
// kept there only when it was unmarked (a later entry, or nothing, takes the place
// otherwise).
inline void ListUnmarked(Graph& g, std::int32_t* area, std::int32_t node, std::int32_t& listed) {
  const std::int32_t len = std::abs(g.degree(node));
  const std::int32_t* list = g.connec.data() + (g.rstart(node) - 1);
  std::int32_t* const degree = g.degree.data() - 1;  // DEGREE(j) at degree[j]
  std::int32_t n = listed;
  for (std::int32_t k = 0; k < len; ++k) {
    const std::int32_t j = list[k];
    const std::int32_t d = degree[j];
    const std::int32_t unmarked = d > 0;
    area[n] = j;  // AREA(n + 1)
    degree[j] = unmarked ? -d : d;
    n += unmarked;
  }
  listed = n;
}

}  // namespace

bool GPSRLS(Graph& g, OneBased<std::int32_t> area, std::int32_t root, std::int32_t nleft,
            std::int32_t& active, std::int32_t& depth, std::int32_t& width, Status& st) {
  const std::int32_t availb = static_cast<std::int32_t>(area.size());
  area(1) = root;
  g.degree(root) = -g.degree(root);
  area(availb) = 1;
  std::int32_t listed = 1;
  std::int32_t next_level = 1;  // position of the first node of the next level to open
  depth = 0;
  width = 0;
  for (std::int32_t front = 1; front <= listed;) {
    if (front == next_level) {
      // Level depth+1 is complete: claim its pointer word.
      ++depth;
      if (availb - depth <= listed) return st.fail(110, StructureEstimate(nleft, listed, depth));
      area(availb - depth) = listed + 1;
      width = std::max(width, listed + 1 - front);
      next_level = listed + 1;
    }
    const std::int32_t node = area(front++);
    if (g.degree(node) >= 0) return st.fail(12, -1);
    const std::int64_t most = static_cast<std::int64_t>(listed) - g.degree(node);  // every entry listed
    if (g.ifile <= 0 && most + 1 < availb - depth && most <= nleft) {
      ListUnmarked(g, area.data(), node, listed);
      continue;
    }
    bool stop = false;
    const bool read = ForEachEntry(g, node, [&](std::int32_t j) {
      if (stop || g.degree(j) <= 0) return;
      ++listed;
      if (availb - depth <= listed) {
        st.fail(110, StructureEstimate(nleft, listed, depth));
        stop = true;
        return;
      }
      if (listed > nleft) {
        st.fail(12, -1);
        stop = true;
        return;
      }
      g.degree(j) = -g.degree(j);
      area(listed) = j;
    });
    if (!read) return st.fail(kBadListError, -1);
    if (stop) return false;
  }
  unmark(g, area, listed);
  active = listed;
  return true;
}

// GPSSLS: level structure from ROOT like GPSRLS, abandoned as soon as a completed level
// makes the width reach LIMIT: then WIDTH = N+1 and DEPTH = 0, so that it is neither
// deeper nor narrower than anything. ERROR 111 when DEPTH would pass MXDPTH (SPACE: the
// estimate), 13 when the nodes listed are not the ACTIVE nodes of the component.
bool GPSSLS(Graph& g, OneBased<std::int32_t> area, std::int32_t root, std::int32_t active,
            std::int32_t mxdpth, std::int32_t limit, std::int32_t& depth,
            std::int32_t& width, Status& st) {
  const std::int32_t availb = static_cast<std::int32_t>(area.size());
  area(1) = root;
  g.degree(root) = -g.degree(root);
  area(availb) = 1;
  std::int32_t listed = 1;
  std::int32_t next_level = 1;
  depth = 0;
  width = 0;
  for (std::int32_t front = 1; front <= listed;) {
    if (front == next_level) {
      width = std::max(width, listed + 1 - front);
      if (width >= limit) {
        unmark(g, area, listed);
        width = g.n + 1;
        depth = 0;
        return true;
      }
      ++depth;
      if (depth > mxdpth) return st.fail(111, StructureEstimate(active, listed, depth));
      area(availb - depth) = listed + 1;
      next_level = listed + 1;
    }
    const std::int32_t node = area(front++);
    const std::int64_t most = static_cast<std::int64_t>(listed) + std::abs(g.degree(node));
    if (g.ifile <= 0 && most + 1 < availb - depth) {
      ListUnmarked(g, area.data(), node, listed);
    } else {
      bool stop = false;
      const bool read = ForEachEntry(g, node, [&](std::int32_t j) {
        if (stop || g.degree(j) <= 0) return;
        // More nodes than the component has would run into the pointers.
        if (listed + 1 >= availb - depth) {
          st.fail(13, -1);
          stop = true;
          return;
        }
        g.degree(j) = -g.degree(j);
        area(++listed) = j;
      });
      if (!read) return st.fail(kBadListError, -1);
      if (stop) return false;
    }
    // The level being listed already reaches the limit: it would be abandoned when it
    // opens, and nothing between now and then can end the structure otherwise.
    if (listed + 1 - next_level >= limit) {
      unmark(g, area, listed);
      width = g.n + 1;
      depth = 0;
      return true;
    }
  }
  unmark(g, area, listed);
  if (listed != active) return st.fail(13, -1);
  return true;
}

// GPSDIA: pseudo-diameter of the component of STNODE in the three columns of AVAILB
// words from WORK(NUM). Each pass sorts the last level of the forward structure by
// increasing degree and roots a width-limited structure at each of its nodes: a deeper
// one restarts the search from its root, a strictly narrower one becomes the best end.
bool GPSDIA(Graph& g, OneBased<std::int32_t> work, std::int32_t num, std::int32_t availb,
            std::int32_t stnode, std::int32_t nleft, Diameter& d, Status& st) {
  // Fewer roots than this left in a pass are cheaper one by one.
  constexpr std::int32_t kMinBatch = 4;
  return DiameterSearch(g, work, num, availb, stnode, nleft, d, st, kMinBatch);
}

// The search itself. A candidate's fate (abandoned, deeper, narrower) depends only on
// its level sizes, so in core the roots of a pass are evaluated together: a window of
// the next roots in the search's order is grouped into batches of roots that lie close
// together, evaluated batch by batch with a limit no smaller than the one each root
// will have (the best width so far, lowered by every complete root in an earlier slot),
// and after each batch the roots are judged in their order as far as their summaries
// reach; a deeper root ends the window at once. A structure is built in its column
// with GPSSLS only when its content is needed: for a root that restarts the pass, for
// the best one when the pass ends, so every column the later stages read holds what
// the one-by-one search leaves there.
bool DiameterSearch(Graph& g, OneBased<std::int32_t> work, std::int32_t num,
                    std::int32_t availb, std::int32_t stnode, std::int32_t nleft,
                    Diameter& d, Status& st, std::int32_t min_batch, int lanes, bool grouped,
                    int threads, std::int32_t first_limit) {
  // Batches per window: enough roots to group well, few enough to keep the summaries
  // small.
  constexpr std::int32_t kWindowBatches = 64;
  // The fewest roots of a batch when a window is shared out among the threads.
  constexpr std::int32_t kMinLanes = 8;
  lanes = std::clamp(lanes, 1, LevelSizeBatch::kLanes);
  threads = threads > 0 ? std::min(threads, 16) : AutomaticThreads(g.n);
  auto column = [&](std::int32_t c) { return work.sub(num + (c - 1) * availb, availb); };
  std::int32_t fcol = 1, ccol = 2, bcol = 3;
  std::int32_t fdepth = 0, fwidth = 0;
  // The workers that evaluate batches; their threads start while the first structure
  // is built.
  Workers workers_of(g.n);
  if (min_batch > 0 && g.ifile <= 0 && threads > 1) workers_of.Begin(threads - 1);
  if (!GPSRLS(g, column(fcol), stnode, nleft, d.active, fdepth, fwidth, st)) return false;
  const std::int32_t mxdpth = availb - d.active - 1;
  const OneBased<const std::int32_t> key(g.degree.data(), g.degree.size());
  // The summaries of a window (allocated at the first batch).
  std::unique_ptr<LevelSizeBatch> batch;
  std::mutex handout;
  std::condition_variable delivered;
  LocalGraph local;  // laid out at the first batch
  // Per slot of a window: ORDER of evaluation, BOUND, and the root's node in LOCAL.
  std::vector<std::int32_t> order, bound, local_root, roots, slots, limits;
  // GPSSLS from root X into column C. Once the batches' graph is laid out the structure
  // is grown on it (compact, and mostly in the cache where the model's lists are not):
  // its lists hold the unmarked neighbours in their order, so the structure lists the
  // same nodes in the same order, which the column then receives by their own numbers.
  // While helpers run batches on that graph (HELPERS_RUN) it is left alone: GPSSLS marks
  // the graph it grows on.
  bool helpers_run = false;
  auto structure = [&](std::int32_t c, std::int32_t x, std::int32_t limit, std::int32_t& depth,
                       std::int32_t& width) {
    if (!local.built() || helpers_run)
      return GPSSLS(g, column(c), x, d.active, mxdpth, limit, depth, width, st);
    OneBased<std::int32_t> area = column(c);
    if (!GPSSLS(local.graph, area, local.of()[x], d.active, mxdpth, limit,
                depth, width, st))
      return false;
    if (depth == 0) {
      width = g.n + 1;  // abandoned: nothing listed is kept
    } else {
      for (std::int32_t k = 1; k <= d.active; ++k) area(k) = local.old()[area(k) - 1];
    }
    return true;
  };
  // Builds the structure of root X, judged from its level sizes alone, in column C:
  // it must have the depth and width it was judged by.
  auto build = [&](std::int32_t c, std::int32_t x, std::int32_t limit, std::int32_t depth,
                   std::int32_t width) {
    std::int32_t again = 0, wagain = 0;
    if (!structure(c, x, limit, again, wagain)) return false;
    return (again == depth && wagain == width) || st.fail(13, -1);
  };
  // The roots of a window when LEFT remain in the pass, the lanes of its batches (a
  // window of fewer roots than the threads' lanes is shared out among all of them in
  // smaller batches: a batch costs about as much with a few lanes as with many), and
  // the workers that evaluate them.
  auto window = [&](std::int32_t left) { return std::min(left, kWindowBatches * lanes); };
  auto window_lanes = [&](std::int32_t win) {
    if (threads <= 1) return static_cast<std::int32_t>(lanes);
    return std::min<std::int32_t>(lanes, std::max<std::int32_t>(kMinLanes, (win + threads - 1) / threads));
  };
  auto window_workers = [&](std::int32_t win) {
    const std::int32_t wl = window_lanes(win);
    const std::int32_t batches = (win + wl - 1) / wl;
    return threads > 1 && batches > 1 ? static_cast<int>(std::min<std::int32_t>(threads, batches)) : 1;
  };
  // Roots judged together when LEFT remain in the pass, from the FIRST one on.
  auto together = [&](std::int32_t left, bool first) {
    return min_batch > 0 && g.ifile <= 0 && (!first || min_batch == 1) && left >= min_batch &&
           static_cast<std::int64_t>(left) * d.active >= g.n;
  };
  std::int32_t s1 = stnode, s2 = 0, bw = 0;
  for (bool deeper = true; deeper;) {
    deeper = false;
    bw = first_limit > 0 ? first_limit : g.n + 1;
    OneBased<std::int32_t> fwd = column(fcol);
    const std::int32_t first = fwd(availb - fdepth + 1);
    const std::int32_t count = d.active - first + 1;
    std::int32_t flag = 0;
    GPSSRT(count, fwd.sub(first, count), key, flag);
    if (flag != 0) return st.fail(11, -1);
    // The workers of the first window that the pass will have are set up meanwhile.
    const std::int32_t later = min_batch == 1 ? count : count - 1;
    if (!workers_of.prepared() && together(later, min_batch == 1) && window_workers(window(later)) > 1)
      workers_of.Prepare(window_workers(window(later)), local.Reserve(g));
    // The best root whose structure is not yet in the best column, and its limit.
    std::int32_t pending = 0, pending_limit = 0;
    // Judges root X of depth CDEPTH and width CWIDTH; BUILT: its structure is in the
    // candidate column.
    auto judge = [&](std::int32_t x, std::int32_t cdepth, std::int32_t cwidth, bool built) {
      if (cdepth > fdepth) {
        if (!built && !build(ccol, x, bw, cdepth, cwidth)) return false;
        std::swap(fcol, ccol);
        s1 = x;
        fdepth = cdepth;
        fwidth = cwidth;
        deeper = true;
        return true;
      }
      // With symmetric lists a complete candidate is never shallower; the level numbers
      // of the end node's structure rely on that.
      if (cdepth != 0 && cdepth < fdepth) return st.fail(13, -1);
      if (cwidth < bw) {
        std::swap(ccol, bcol);
        pending = built ? 0 : x;
        pending_limit = bw;
        bw = cwidth;
        s2 = x;
      }
      return true;
    };
    // Judges root X with GPSSLS alone.
    auto alone = [&](std::int32_t x) {
      std::int32_t cdepth = 0, cwidth = 0;
      if (!structure(ccol, x, bw, cdepth, cwidth)) return false;
      return judge(x, cdepth, cwidth, true);
    };
    for (std::int32_t p = first; p <= d.active && !deeper;) {
      const std::int32_t left = d.active - p + 1;
      // The first root of a pass has no limit yet: alone it gives one to the others
      // (MINBATCH 1 puts it in the batch too).
      if (!together(left, p == first)) {
        if (!alone(fwd(p++))) return false;
        continue;
      }
      if (!batch) {
        batch = std::make_unique<LevelSizeBatch>(g.n);
        local.Build(g, fwd, d.active);
        roots.resize(static_cast<std::size_t>(lanes) * threads);
        slots.resize(static_cast<std::size_t>(lanes) * threads);
        limits.resize(static_cast<std::size_t>(lanes) * threads);
      }
      // The window: roots FWD(W0 .. W0+WIN-1), root FWD(W0+s) in slot s.
      const std::int32_t w0 = p;
      const std::int32_t win = window(left);
      const std::int32_t wl = window_lanes(win);
      const std::int32_t batches = (win + wl - 1) / wl;
      batch->start(win, d.active, mxdpth);
      const int want = window_workers(win);
      const int workers = workers_of.Ready(want);
      if (workers < want) threads = workers;  // the system gave fewer helpers
      for (int t = 0; t < workers; ++t) workers_of.runner(t).start(win, d.active, mxdpth);
      order.resize(static_cast<std::size_t>(win));
      bound.resize(static_cast<std::size_t>(win));
      local_root.resize(static_cast<std::size_t>(win));
      for (std::int32_t s = 0; s < win; ++s)
        local_root[s] = local.of()[fwd(w0 + s)];
      if (grouped) {
        batch->group(g, &fwd(w0), win, wl, 0, order.data());
      } else {
        for (std::int32_t s = 0; s < win; ++s) order[s] = s;
      }
      // The batches (runs of LANES slots of ORDER) go to the workers, this thread and
      // the helpers, one at a time as each is free, with the limits known when it is
      // taken: no smaller than those the roots are judged by, so every summary still
      // answers. This thread judges the roots in their order as far as the summaries
      // reach; a deeper root, an error or the end of the window stops the handing out.
      // Under the lock: the hand-out, the summaries in BATCH and BOUND.
      std::int32_t next = 0, running = 0, judged = 0, limit_now = bw;
      bool stop = false;
      // Takes the next batch for worker T: K roots from ROOTS(T*LANES).
      auto take = [&](int t, int& k) {
        if (stop || next >= batches) return false;
        const std::int32_t bt = next++ * wl;
        k = static_cast<int>(std::min<std::int32_t>(wl, win - bt));
        // The limit of each root is at most BOUND: the best width judged, lowered by
        // the complete roots evaluated but not yet judged before it.
        std::int32_t lim = limit_now;
        for (std::int32_t s = judged; s < win; ++s) {
          bound[s] = lim;
          if (batch->evaluated(s)) {
            const std::int32_t w = batch->CompleteWidth(s);
            if (w > 0) lim = std::min(lim, w);
          }
        }
        for (int i = 0; i < k; ++i) {
          const std::size_t at = static_cast<std::size_t>(t) * lanes + i;
          slots[at] = order[bt + i];
          roots[at] = local_root[slots[at]];
          limits[at] = bound[slots[at]];
        }
        ++running;
        return true;
      };
      // Worker T runs the batch it took, unlocked, and hands over the summaries.
      auto evaluate = [&](int t, int k, std::unique_lock<std::mutex>& lock) {
        const std::size_t at = static_cast<std::size_t>(t) * lanes;
        lock.unlock();
        workers_of.runner(t).run(local.graph, roots.data() + at, slots.data() + at, limits.data() + at, k,
                        true);
        lock.lock();
        batch->Adopt(workers_of.runner(t), slots.data() + at, k);
        --running;
      };
      bool ok = true;
      const std::function<void(int)> task = [&](int t) {
        std::unique_lock<std::mutex> lock(handout);
        int k = 0;
        if (t != 0) {
          while (take(t, k)) {
            evaluate(t, k, lock);
            delivered.notify_all();
          }
          return;
        }
        while (ok && !deeper && p < w0 + win) {
          if (batch->evaluated(p - w0)) {
            const std::int32_t x = fwd(p);
            const LevelSizeBatch::Outcome r = batch->outcome(p - w0, bw);
            lock.unlock();
            switch (r.kind) {
              case LevelSizeBatch::Kind::kError111:
                ok = st.fail(111, r.space);
                break;
              case LevelSizeBatch::Kind::kError13:
                ok = st.fail(13, -1);
                break;
              case LevelSizeBatch::Kind::kScalar:
                ok = alone(x);
                break;
              default:
                ok = judge(x, r.depth, r.width, false);
                break;
            }
            ++p;
            lock.lock();
            judged = p - w0;
            limit_now = bw;
          } else if (take(0, k)) {
            evaluate(0, k, lock);
          } else {
            // Every batch is taken: the one that holds slot P is on its way.
            delivered.wait(lock, [&] { return batch->evaluated(p - w0); });
          }
        }
        stop = true;
        delivered.wait(lock, [&] { return running == 0; });
      };
      if (workers > 1) {
        helpers_run = true;
        workers_of.pool().Run(workers, task);
        helpers_run = false;
      }
      else task(0);
      if (!ok) return false;
    }
    if (!deeper && pending != 0) {
      // The pass is over: give the best column the structure of the best root.
      if (!build(bcol, pending, pending_limit, fdepth, bw)) return false;
    }
  }
  d.s1 = s1;
  d.s2 = s2;
  d.depth = fdepth;
  d.wf = fwidth;
  d.wb = bw;
  d.fcol = fcol;
  d.bcol = bcol;
  return true;
}

// GPSLVL: level number of every node of the structure in AREA into TREE(1..N): k for
// level k, or DEPTH+1-k when REVERSED; nodes outside the component get 0.
void GPSLVL(OneBased<std::int32_t> area, const Diameter& d, bool reversed,
            OneBased<std::int32_t> tree, std::int32_t n) {
  if (d.active < n)
    for (std::int32_t i = 1; i <= n; ++i) tree(i) = 0;
  const std::int32_t availb = static_cast<std::int32_t>(area.size());
  for (std::int32_t k = 1; k <= d.depth; ++k) {
    const std::int32_t level = reversed ? d.depth + 1 - k : k;
    for (std::int32_t p = area(availb - k + 1); p < area(availb - k); ++p) tree(area(p)) = level;
  }
}

// GPSTRN: turns the forward and the best backward structure into TREE1 = WORK(WRKLEN-N+1
// ..WRKLEN) and TREE2 = WORK(NUM..NUM+N-1), the backward levels counted from the far
// end. The column left unused decides which goes where, in an order in which no column
// is overwritten before it has been read.
bool GPSTRN(OneBased<std::int32_t> work, std::int32_t n, std::int32_t num,
            std::int32_t wrklen, std::int32_t availb, const Diameter& d, LevelNumbers& t,
            Status& st) {
  if (3LL * availb > wrklen) return st.fail(20, -1);
  if (availb < n) return st.fail(120, 3LL * (n - availb));
  auto column = [&](std::int32_t c) { return work.sub(num + (c - 1) * availb, availb); };
  t.tree1 = wrklen - n + 1;
  t.tree2 = num;
  OneBased<std::int32_t> tree1 = work.sub(t.tree1, n);
  OneBased<std::int32_t> tree2 = work.sub(t.tree2, n);
  const std::int32_t unused = 6 - d.fcol - d.bcol;
  switch (unused) {
    case 1:
      GPSLVL(column(3), d, d.bcol == 3, tree2, n);
      GPSLVL(column(2), d, d.bcol == 2, tree1, n);
      break;
    case 2: {
      // Save column 3 (its nodes and its pointers) in column 2 first.
      OneBased<std::int32_t> from = column(3), to = column(2);
      for (std::int32_t k = 1; k <= d.active; ++k) to(k) = from(k);
      for (std::int32_t k = availb - d.depth; k <= availb; ++k) to(k) = from(k);
      GPSLVL(column(1), d, d.bcol == 1, tree1, n);
      GPSLVL(column(2), d, d.bcol == 3, tree2, n);
      break;
    }
    default:
      GPSLVL(column(1), d, d.bcol == 1, tree1, n);
      GPSLVL(column(2), d, d.bcol == 2, tree2, n);
      break;
  }
  t.one_is_forward = d.fcol < d.bcol;
  t.w1 = t.one_is_forward ? d.wf : d.wb;
  t.w2 = t.one_is_forward ? d.wb : d.wf;
  return true;
}

}  // namespace nivro
