// Tests of node exclusion: packing, removing a node from its neighbours'
// lists, moving the last active node into a free slot, and the whole exclusion
// of a fixed node and its neighbours.
#include "optimiser/exclusion.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace nivro {
namespace {

using V = std::vector<std::int32_t>;

runtime::OneBased<std::int32_t> View(V& v) { return runtime::OneBased<std::int32_t>(v.data(), v.size()); }

// Lists of nodes 1..N in slots of SLOT words.
struct Lists {
  V degree, rstart, connec;
  Lists(const std::vector<V>& lists, std::int32_t slot) {
    const std::int32_t n = static_cast<std::int32_t>(lists.size());
    degree.assign(n, 0);
    rstart.assign(n + 1, 0);
    connec.assign(static_cast<std::size_t>(slot) * n + 16, -9);
    for (std::int32_t i = 0; i <= n; ++i) rstart[i] = 1 + i * slot;
    for (std::int32_t i = 0; i < n; ++i) {
      degree[i] = static_cast<std::int32_t>(lists[i].size());
      for (std::size_t k = 0; k < lists[i].size(); ++k) connec[rstart[i] - 1 + k] = lists[i][k];
    }
  }
  V List(std::int32_t i) const {
    const auto b = connec.begin() + (rstart[i - 1] - 1);
    return V(b, b + degree[i - 1]);
  }
};

// EXCNOD over the lists L with FIXED marking the fully fixed nodes (FIXED(i) = i, else 0).
struct Excluded {
  V excl, excl2, perm;
  std::int32_t nexcl1 = 0, nexcl2 = -1, status = -99;
  Excluded(Lists& l, V fixed, std::int32_t exflag)
      : excl(std::move(fixed)), excl2(excl.size(), -1), perm(excl.size(), -1) {
    for (const std::int32_t v : excl) nexcl1 += v > 0;
    status = EXCNOD(View(excl), View(excl2), View(perm), View(l.degree), View(l.rstart),
                    View(l.connec), 0, static_cast<std::int32_t>(excl.size()), nexcl1, nexcl2,
                    exflag);
  }
};

TEST(Packpo, MovesPositiveEntriesToTheFront) {
  V a = {0, 3, -1, 5, 0, 2};
  std::int32_t count = -1;
  PACKPO(6, count, View(a));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(V(a.begin(), a.begin() + 3), (V{3, 5, 2}));
  V none = {0, -4};
  PACKPO(2, count, View(none));
  EXPECT_EQ(count, 0);
}

TEST(Remnod, RemovesTheNodeFromEachNeighbour) {
  // Node 2's list names 1, 3 and 4; node 4 does not list 2 back.
  Lists l({{2, 3}, {1, 3, 4}, {2, 1}, {1}}, 4);
  const V rs = l.rstart;
  REMNOD(View(l.degree), runtime::OneBased<const std::int32_t>(rs.data(), rs.size()),
         View(l.connec), 0, 2);
  EXPECT_EQ(l.List(1), (V{3}));
  EXPECT_EQ(l.List(3), (V{1}));
  EXPECT_EQ(l.List(4), (V{1}));
  EXPECT_EQ(l.List(2), (V{1, 3, 0}));  // the entry without a list entry back becomes 0
}

TEST(Rennod, LastAtOrBelowVOnlyLosesItsList) {
  Lists l({{2}, {1}}, 2);
  std::int32_t last = 2;
  EXPECT_EQ(RENNOD(View(l.degree), View(l.rstart), View(l.connec), 0, last, 2), 0);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(l.degree[1], 0);
}

TEST(Rennod, ShortSlotGrowsBeforeTheListMoves) {
  Lists l({{3}, {3}, {1, 2}}, 1);
  l.rstart = {1, 2, 3, 10};
  l.connec.assign(12, -9);
  l.connec[0] = 3;
  l.connec[1] = 3;
  l.connec[2] = 1;
  l.connec[3] = 2;
  std::int32_t last = 3;
  ASSERT_EQ(RENNOD(View(l.degree), View(l.rstart), View(l.connec), 0, last, 1), 0);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(l.rstart, (V{1, 3, 4, 10}));
  EXPECT_EQ(l.List(1), (V{1, 2}));  // node 3's list, its own entry of 1 renamed
  EXPECT_EQ(l.List(2), (V{1}));
}

TEST(Rennod, NoRoomToGrowChangesNothing) {
  Lists l({{3}, {3}, {1, 2}}, 1);
  l.rstart = {1, 2, 3, 5};
  l.connec = {3, 3, 1, 2};  // the list of node 3 ends at the last word
  const Lists before = l;
  std::int32_t last = 3;
  EXPECT_EQ(RENNOD(View(l.degree), View(l.rstart), View(l.connec), 0, last, 1), -1);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(l.connec, before.connec);
  EXPECT_EQ(l.rstart, before.rstart);
}

TEST(Excnod, FixedNodeAndItsNeighboursGoToTheEnd) {
  // The chain 1-2-3-4-5-6-7 with node 3 fully fixed; option 3 also takes out 2 and 4.
  Lists l({{2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6}}, 4);
  const Excluded e(l, {0, 0, 3, 0, 0, 0, 0}, 3);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.nexcl1, 1);
  EXPECT_EQ(e.nexcl2, 2);
  EXPECT_EQ(e.excl[0], 3);
  EXPECT_EQ(V(e.excl2.begin(), e.excl2.begin() + 2), (V{2, 4}));
  // Slots 2, 3, 4 now hold the input nodes 7, 6, 5: the chain 5-6-7 is 4-3-2.
  EXPECT_EQ(e.perm, (V{1, -7, -6, -5, 4, 3, 2}));
  EXPECT_EQ(l.List(1), (V{}));
  EXPECT_EQ(l.List(2), (V{3}));
  EXPECT_EQ(l.List(3), (V{4, 2}));
  EXPECT_EQ(l.List(4), (V{3}));
}

TEST(Excnod, Option2KeepsTheNeighbours) {
  Lists l({{2}, {1, 3}, {2}}, 4);
  const Excluded e(l, {0, 2, 0}, 2);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.nexcl1, 1);
  EXPECT_EQ(e.nexcl2, 0);
  EXPECT_EQ(e.perm, (V{1, -3, 2}));
  EXPECT_EQ(l.List(1), (V{}));
  EXPECT_EQ(l.List(2), (V{}));  // node 3 lost its only neighbour, the fixed node
}

TEST(Excnod, ExcludedNodeThatBecomesLastLosesItsListToo) {
  // The chain 1-2-3-4-5-6 with nodes 2 and 5 fully fixed. Node 6 moves into slot 2,
  // which makes node 5 the last node: it must be taken out as well, else the
  // active node 4 would still name node 5, beyond the 4 active nodes.
  Lists l({{2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5}}, 4);
  const Excluded e(l, {0, 2, 0, 0, 5, 0}, 2);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.nexcl1, 2);
  EXPECT_EQ(V(e.excl.begin(), e.excl.begin() + 2), (V{2, 5}));
  EXPECT_EQ(e.perm, (V{1, -6, 3, 4, -5, 2}));
  // Active slots 1..4 hold the input nodes 1, 6, 3, 4: only the edge 3-4 is left.
  EXPECT_EQ(l.List(1), (V{}));
  EXPECT_EQ(l.List(2), (V{}));
  EXPECT_EQ(l.List(3), (V{4}));
  EXPECT_EQ(l.List(4), (V{3}));
  EXPECT_EQ(l.degree[4], 0);
}

TEST(Excnod, LastNodeExcludedFromTheStart) {
  Lists l({{2}, {1, 3}, {2, 4}, {3}}, 4);
  const Excluded e(l, {0, 0, 0, 4}, 2);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.perm, (V{1, 2, 3, -4}));
  EXPECT_EQ(l.List(3), (V{2}));
  EXPECT_EQ(l.degree[3], 0);
}

}  // namespace
}  // namespace nivro
