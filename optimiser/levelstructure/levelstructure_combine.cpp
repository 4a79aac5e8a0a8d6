// Combination of the two level structures of a component into one of small width, and
// the listing of the combined structure level by level.
#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace nivro {

// GPSCMP: connected components of the nodes not yet placed (TREE1 > 0), each grown
// breadth first from its lowest-numbered node. LISTS(1..OFFDIA) receives their nodes,
// STARTS and SIZES (MXCOMP words each) where each begins and how many it has; listed
// nodes get TREE1 negated. ERROR 130 for more than MXCOMP components (SPACE: the nodes
// not yet listed, if more than asked for so far), 33 for a neighbour outside the
// component, 34 when no seed is left, 35 when the count is not OFFDIA.
bool GPSCMP(Graph& g, OneBased<std::int32_t> tree1, OneBased<std::int32_t> lists,
            OneBased<std::int32_t> starts, OneBased<std::int32_t> sizes, std::int32_t offdia,
            std::int32_t mxcomp, std::int32_t& ncomp, Status& st) {
  std::int32_t listed = 0;
  std::int32_t seed = 0;
  ncomp = 0;
  while (listed < offdia) {
    do ++seed;
    while (seed <= g.n && tree1(seed) <= 0);
    if (seed > g.n) return st.fail(34, -1);
    if (++ncomp > mxcomp) return st.fail(130, std::max<std::int64_t>(st.space, offdia - listed));
    starts(ncomp) = listed + 1;
    lists(++listed) = seed;
    tree1(seed) = -tree1(seed);
    for (std::int32_t front = starts(ncomp); front <= listed; ++front) {
      std::int32_t code = 0;
      const bool read = ForEachEntry(g, lists(front), [&](std::int32_t j) {
        if (code != 0) return;
        const std::int32_t t = tree1(j);
        if (t == 0) {
          code = 33;
        } else if (t > 0) {
          if (listed >= offdia) {
            code = 35;
            return;
          }
          tree1(j) = -t;
          lists(++listed) = j;
        }
      });
      if (!read) return st.fail(kBadListError, -1);
      if (code != 0) return st.fail(code, -1);
    }
    sizes(ncomp) = listed - starts(ncomp) + 1;
  }
  if (listed != offdia) return st.fail(35, -1);
  return true;
}

// GPSCMB: combines TREE1 and TREE2 into one level structure. Nodes on which both agree
// are fixed at that level; each component of the rest, largest first, takes the levels
// of the structure that keeps the largest level it touches smaller (on a tie the one of
// smaller width, on equal widths the backward one). Out: TREE1(i) = -(combined level)
// for the component's nodes, TOTAL = WORK(NUM+N..NUM+N+D-1) the level sizes, REV (the
// largest part took the backward levels, or every node was fixed), S the words used.
// ERROR 30, 31, 32 for inconsistent counts, 131 when no room is left for components.
bool GPSCMB(Graph& g, OneBased<std::int32_t> work, std::int32_t num, std::int32_t wrklen,
            const Diameter& d, const LevelNumbers& t, bool& rev, std::int64_t& s,
            Status& st) {
  const std::int32_t n = g.n;
  const std::int32_t depth = d.depth;
  OneBased<std::int32_t> tree1 = work.sub(t.tree1, n);
  OneBased<std::int32_t> tree2 = work.sub(t.tree2, n);
  OneBased<std::int32_t> total = work.sub(num + n, depth);
  for (std::int32_t l = 1; l <= depth; ++l) total(l) = 0;
  std::int32_t offdia = d.active;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (tree1(i) != 0 && tree1(i) == tree2(i)) {
      ++total(tree1(i));
      tree1(i) = -tree1(i);
      --offdia;
    }
  }
  if (offdia == 0) {
    rev = true;
    s = 2LL * n;
    return true;
  }
  if (offdia < 0) return st.fail(30, -1);

  // Free area after TOTAL: the component lists, then their starts and their sizes.
  const std::int32_t freepos = num + n + depth;
  const std::int64_t freelen = static_cast<std::int64_t>(wrklen) - num + 1 - 2LL * n - 3LL * depth;
  const std::int64_t spare = freelen - offdia;
  if (spare < 2) return st.fail(131, std::max<std::int64_t>(st.space, 2 - spare));
  const std::int32_t mxcomp = static_cast<std::int32_t>(spare / 2);
  OneBased<std::int32_t> lists = work.sub(freepos, offdia);
  OneBased<std::int32_t> starts = work.sub(freepos + offdia, mxcomp);
  OneBased<std::int32_t> sizes = work.sub(freepos + offdia + mxcomp, mxcomp);
  std::int32_t ncomp = 0;
  if (!GPSCMP(g, tree1, lists, starts, sizes, offdia, mxcomp, ncomp, st)) return false;
  s = 2LL * n + 3LL * depth + 2LL * ncomp + offdia;
  if (ncomp > 1) {
    std::int32_t flag = 0;
    GPSSRP(ncomp, sizes, starts, flag);
    if (flag != 0) return st.fail(32, -1);
  }

  // INC1 and INC2: the D words below TREE1 and the D words below those; only the levels
  // a component touches are set, and they are cleared again after it.
  OneBased<std::int32_t> inc1 = work.sub(t.tree1 - depth, depth);
  OneBased<std::int32_t> inc2 = work.sub(t.tree1 - 2 * depth, depth);
  for (std::int32_t l = 1; l <= depth; ++l) inc1(l) = inc2(l) = 0;
  for (std::int32_t c = 1; c <= ncomp; ++c) {
    const std::int32_t size = sizes(c);
    const std::int32_t first = starts(c);
    if (size < 0 || size > offdia || first < 1 || first - 1 + size > offdia)
      return st.fail(31, -1);
    OneBased<std::int32_t> part = lists.sub(first, size);
    for (std::int32_t k = 1; k <= size; ++k) {
      const std::int32_t v = part(k);
      const std::int32_t l1 = -tree1(v), l2 = tree2(v);
      if (l1 < 1 || l1 > depth || l2 < 1 || l2 > depth) return st.fail(31, -1);
      ++inc1(l1);
      ++inc2(l2);
    }
    std::int64_t mx1 = 0, mx2 = 0;
    for (std::int32_t k = 1; k <= size; ++k) {
      const std::int32_t v = part(k);
      for (const std::int32_t l : {-tree1(v), tree2(v)}) {
        mx1 = std::max<std::int64_t>(mx1, static_cast<std::int64_t>(total(l)) + inc1(l));
        mx2 = std::max<std::int64_t>(mx2, static_cast<std::int64_t>(total(l)) + inc2(l));
      }
    }
    const bool use_tree2 =
        mx1 > mx2 || (mx1 == mx2 && (t.w1 > t.w2 || (t.w1 == t.w2 && t.one_is_forward)));
    if (c == 1) rev = use_tree2 ? t.one_is_forward : !t.one_is_forward;
    for (std::int32_t k = 1; k <= size; ++k) {
      const std::int32_t v = part(k);
      inc1(-tree1(v)) = 0;
      inc2(tree2(v)) = 0;
      if (use_tree2) tree1(v) = -tree2(v);
      ++total(-tree1(v));
    }
  }
  return true;
}

// GPSCHK: lists the combined structure (Combined): level pointers PTR (first position
// of each level, then one past the last), and the nodes LIST in increasing node number
// inside each level. TREE1 becomes the positive combined level (0 outside the
// component). ERROR 40 for a node not placed by the combination, 41 for a level that
// overflows.
bool GPSCHK(OneBased<std::int32_t> work, std::int32_t n, std::int32_t num,
            std::int32_t wrklen, const Diameter& d, Status& st) {
  const std::int32_t depth = d.depth;
  OneBased<std::int32_t> total = work.sub(num + n, depth);
  const Combined cs = combined(work, n, wrklen, d);
  OneBased<std::int32_t> ptr = cs.ptr, list = cs.list, tree1 = cs.tree1;
  // PTR(l+1) first serves as the next free position of level l: it starts at the level's
  // first position and ends one past its last, which is the pointer wanted. The sizes
  // are read before any node is placed (the list may cover TOTAL).
  std::int64_t next = 1;
  for (std::int32_t l = 1; l <= depth; ++l) {
    const std::int32_t size = total(l);
    ptr(l + 1) = static_cast<std::int32_t>(next);
    next += size;
  }
  if (next != static_cast<std::int64_t>(d.active) + 1) return st.fail(41, -1);
  ptr(1) = 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t t = tree1(i);
    if (t > 0) return st.fail(40, -1);
    if (t == 0) continue;
    const std::int32_t l = -t;
    if (l > depth) return st.fail(41, -1);
    const std::int32_t pos = ptr(l + 1);
    if (pos > d.active) return st.fail(41, -1);
    list(pos) = i;
    ptr(l + 1) = pos + 1;
    tree1(i) = l;
  }
  return true;
}

}  // namespace nivro
