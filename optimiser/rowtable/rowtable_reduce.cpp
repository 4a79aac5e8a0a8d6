// REDUCE: the row-table renumbering driver, with the degree count and the combination of
// the two level structures of each component.
#include <algorithm>
#include <array>
#include <numeric>

#include "optimiser/rowtable/rowtable_internal.h"
#include "platform/format.h"
#include "platform/units.h"
#include "runtime/messages.h"

namespace nivro::rowtable {

void WriteListText(const char* text) {
  const std::array<platform::OutItem, 1> items = {std::string_view(text)};
  platform::WriteRecord(6, platform::ListWrite(items));
}

void RDLEVL(ReduceState& s, OneBased<std::int32_t> lvl, OneBased<const std::int32_t> lvls1,
            OneBased<std::int32_t> lvls2) {
  const std::int32_t idpth = s.idpth;
  std::fill(s.nacum.begin(), s.nacum.end(), 0);
  for (std::int32_t i = 1; i <= s.n; ++i) {
    lvl(i) = 1;
    lvls2(i) = idpth + 1 - lvls2(i);  // nodes outside the component get IDPTH+1
    const std::int32_t level = lvls2(i);
    if (level > idpth) continue;
    if (level == lvls1(i)) {
      ++s.nacum[static_cast<std::size_t>(level)];  // fixed: both structures agree
    } else {
      lvl(i) = 0;  // free: placed later with its reduced-graph component
    }
  }
}

std::int32_t RDSORT(ReduceState& s) {
  if (s.xc == 0) return 0;
  // Decreasing size, stable, start pointers moved along.
  std::array<std::int32_t, kMaxloc> order{};
  const auto xc = static_cast<std::size_t>(s.xc);
  std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(xc), 1);
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(xc),
                   [&](std::int32_t a, std::int32_t b) {
                     return s.size[static_cast<std::size_t>(a)] >
                            s.size[static_cast<std::size_t>(b)];
                   });
  std::array<std::int32_t, kMaxloc + 1> size{}, stpt{};
  for (std::size_t k = 0; k < xc; ++k) {
    size[k + 1] = s.size[static_cast<std::size_t>(order[k])];
    stpt[k + 1] = s.stpt[static_cast<std::size_t>(order[k])];
  }
  s.size = size;
  s.stpt = stpt;
  return 1;
}

namespace {

// A level as an index of the level arrays; a stray level outside 0..MAXLOC+1 (only from
// inconsistent rows) is folded onto the spare end so that it is never counted.
std::size_t LevelIndex(std::int32_t level) {
  return level < 0 || level > kMaxloc + 1 ? static_cast<std::size_t>(kMaxloc + 1)
                                          : static_cast<std::size_t>(level);
}

}  // namespace

void RDPICK(ReduceState& s, OneBased<const std::int32_t> lvls1, OneBased<std::int32_t> lvls2,
            OneBased<const std::int32_t> ccstor, std::int32_t idflt, std::int32_t& isdir) {
  const auto idpth = static_cast<std::size_t>(s.idpth);
  for (std::int32_t i = 1; i <= s.xc; ++i) {
    const std::int32_t first = s.stpt[static_cast<std::size_t>(i)];
    const std::int32_t count = s.size[static_cast<std::size_t>(i)];
    s.nhigh = s.nacum;
    s.nlow = s.nacum;
    for (std::int32_t j = 0; j < count; ++j) {
      const std::int32_t node = ccstor(first + j);
      ++s.nhigh[LevelIndex(lvls1(node))];
      ++s.nlow[LevelIndex(lvls2(node))];
    }
    // Widest level of each choice, over the levels the component touches.
    std::int32_t max1 = 0, max2 = 0;
    for (std::size_t k = 1; k <= idpth; ++k) {
      if (2 * s.nacum[k] == s.nlow[k] + s.nhigh[k]) continue;
      max1 = std::max(max1, s.nhigh[k]);
      max2 = std::max(max2, s.nlow[k]);
    }
    std::int32_t it = 1;
    if (max1 > max2) it = 2;
    if (max1 == max2) it = idflt;
    if (it == 1) {
      if (i == 1) isdir = -1;
      for (std::int32_t j = 0; j < count; ++j) {
        const std::int32_t node = ccstor(first + j);
        lvls2(node) = lvls1(node);
      }
      s.nacum = s.nhigh;
    } else {
      s.nacum = s.nlow;
    }
  }
}

namespace {

// RDDEGR: NDEG from the rows and the bandwidth and profile of IOLD. False when a row
// names a node above N.
bool RDDEGR(const ReduceState& s, OneBased<const std::int32_t> iold,
            OneBased<std::int32_t> ndeg, std::int64_t& ibw1, std::int64_t& ipf1) {
  ibw1 = 0;
  ipf1 = 0;
  for (std::int32_t i = 1; i <= s.n; ++i) {
    ndeg(i) = 0;
    std::int64_t irw = 0;
    for (std::int32_t j = 1; j <= s.table.ideg; ++j) {
      const std::int32_t itst = s.table(i, j);
      if (itst < 1) break;
      if (itst > s.n) return false;
      ++ndeg(i);
      irw = std::max<std::int64_t>(irw, std::int64_t{iold(i)} - iold(itst));
    }
    ipf1 += irw;
    ibw1 = std::max(ibw1, irw);
  }
  return true;
}

void ReportInconsistent() {
  WriteListText("ERROR IN REDUCE, INCONSISTENT CONNECTIVITY TABLE");
  WriteListText(" No renumbering performed ");
}

// True when RENUM(1..N) is a permutation of 1..N (MARK: N words of work).
bool IsPermutation(std::int32_t n, OneBased<const std::int32_t> renum,
                   OneBased<std::int32_t> mark) {
  std::fill(mark.data(), mark.data() + n, 0);
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t r = renum(i);
    if (r < 1 || r > n || mark(r) != 0) return false;
    mark(r) = 1;
  }
  return true;
}

}  // namespace

}  // namespace nivro::rowtable

namespace nivro {

using namespace rowtable;

std::int32_t REDUCE(runtime::OneBased<const std::int32_t> ndstk, std::int32_t nr,
                    runtime::OneBased<const std::int32_t> iold,
                    runtime::OneBased<std::int32_t> renum, runtime::OneBased<std::int32_t> ndeg,
                    runtime::OneBased<std::int32_t> lvl, runtime::OneBased<std::int32_t> lvls1,
                    runtime::OneBased<std::int32_t> lvls2,
                    runtime::OneBased<std::int32_t> ccstor, std::int64_t& ibw1,
                    std::int64_t& ipf1, std::int64_t& ibw2, std::int64_t& ipf2,
                    std::int32_t itype, std::int32_t n, std::int32_t maxdeg) {
  ReduceState s;
  s.table = RowTable{ndstk, nr, maxdeg};
  s.n = n;
  const OneBased<const std::int32_t> cdeg = ndeg;
  const bool profile = itype == 1;

  ibw2 = 0;
  ipf2 = 0;
  std::fill(renum.data(), renum.data() + n, 0);
  if (!RDDEGR(s, iold, ndeg, ibw1, ipf1)) {
    ReportInconsistent();
    return kReduceInconsistent;
  }

  // Nodes of degree 0 take the highest numbers, in node order.
  std::int32_t sbnum = 1;  // lowest free number
  std::int32_t stnum = n;  // highest free number
  for (std::int32_t i = 1; i <= n; ++i) {
    if (ndeg(i) == 0) renum(i) = stnum--;
  }

  NumberStacks stacks(profile ? 0 : n);
  while (sbnum <= stnum) {
    // Start: the unnumbered node of smallest degree, the lowest one on ties.
    std::int32_t stnode = 0;
    std::int32_t lowdg = maxdeg + 1;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (renum(i) > 0 || ndeg(i) >= lowdg) continue;
      lowdg = ndeg(i);
      stnode = i;
    }
    if (stnode == 0) break;  // only with inconsistent rows; caught below

    std::int32_t nflg = 1;
    std::int32_t isdir = 1;
    std::int32_t rvnode = 0;
    std::int32_t idflt = 1;
    if (!FNDIAM(s, stnode, rvnode, cdeg, lvl, lvls1, lvls2, ccstor, idflt)) return kReduceLimit;
    if (!profile && ndeg(stnode) > ndeg(rvnode)) {
      // Number from the end of smaller degree, levels taken from the top down.
      nflg = -1;
      stnode = rvnode;
    }
    RDLEVL(s, lvl, lvls1, lvls2);

    // Reduced-graph components: the free nodes, each component listed breadth first.
    s.xc = 0;
    std::int32_t lroot = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (lvl(i) != 0) continue;
      if (s.xc == kMaxloc) {
        WriteListText("ERROR IN REDUCE,MORE THAN MAXLOC CONNECTED");
        WriteListText("COMPONENTS. LOCAL ARRAYS MUST BE INCREASED");
        runtime::SYSERR("REDUCE");
      }
      ++s.xc;
      s.stpt[static_cast<std::size_t>(s.xc)] = lroot;
      const TreeShape t = RDTREE(s, i, cdeg, lvl, ccstor, lroot, n);
      s.size[static_cast<std::size_t>(s.xc)] = t.lvlbot + t.lvlwth - lroot;
      lroot = t.lvlbot + t.lvlwth;
    }
    if (RDSORT(s) != 0) RDPICK(s, lvls1, lvls2, ccstor, idflt, isdir);

    const OneBased<const std::int32_t> clvls2 = lvls2;
    if (profile) {
      std::int32_t num = sbnum;
      const std::int32_t status = RDKING(s, num, clvls2, cdeg, renum, lvls1, lvl);
      if (status == kReduceLimit) return kReduceLimit;
      if (status != kReduceDone) {
        ReportInconsistent();
        return kReduceInconsistent;
      }
      sbnum = num;
    } else {
      isdir *= nflg;
      std::int32_t num = isdir > 0 ? sbnum : stnum;
      if (!RDNUMB(s, stnode, num, clvls2, cdeg, renum, lvls1, lvl, nflg, ibw2, ipf2, ccstor,
                  isdir, stacks)) {
        ReportInconsistent();
        return kReduceInconsistent;
      }
      if (isdir > 0) {
        sbnum = num;
      } else {
        stnum = num;
      }
    }
  }

  if (!IsPermutation(n, renum, lvl)) {
    ReportInconsistent();
    return kReduceInconsistent;
  }
  bool keep;
  if (profile) {
    RDPROF(s, cdeg, renum, ibw2, ipf2);
    keep = ipf2 <= ipf1;
  } else {
    keep = ibw2 <= ibw1;
  }
  if (!keep) {
    std::copy(iold.data(), iold.data() + n, renum.data());
    ibw2 = ibw1;
    ipf2 = ipf1;
  }
  return kReduceDone;
}

}  // namespace nivro
