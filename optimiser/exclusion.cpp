// Node exclusion: removing fully fixed nodes (and their neighbours) from the
// adjacency and moving them behind the active nodes.
#include "optimiser/exclusion.h"

#include <cassert>

namespace nivro {

void REMNOD(runtime::OneBased<std::int32_t> degree, runtime::OneBased<const std::int32_t> rstart,
            runtime::OneBased<std::int32_t> connec, std::int32_t ifile, std::int32_t v) {
  assert(ifile <= 0);
  (void)ifile;
  const std::int32_t n = static_cast<std::int32_t>(degree.size());
  const std::int32_t first = rstart(v);
  for (std::int32_t k = first; k < first + degree(v); ++k) {
    const std::int32_t u = connec(k);
    bool found = false;
    if (u >= 1 && u <= n && u != v) {
      // Find V in u's list and close the gap.
      const std::int32_t ubeg = rstart(u);
      const std::int32_t uend = ubeg + degree(u);  // one past the list
      for (std::int32_t m = ubeg; m < uend; ++m) {
        if (connec(m) != v) continue;
        for (std::int32_t q = m; q + 1 < uend; ++q) connec(q) = connec(q + 1);
        degree(u) -= 1;
        found = true;
        break;
      }
    }
    if (!found) connec(k) = 0;
  }
}

std::int32_t RENNOD(runtime::OneBased<std::int32_t> degree, runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int32_t& last, std::int32_t v) {
  assert(ifile <= 0);
  (void)ifile;
  if (last <= v) {
    degree(last) = 0;
    last -= 1;
    return 0;
  }
  const std::int32_t n = static_cast<std::int32_t>(degree.size());
  const std::int32_t dlast = degree(last);
  const std::int32_t slot = rstart(v + 1) - rstart(v);
  const std::int32_t shortfall = dlast - slot;
  const std::int64_t end_last = static_cast<std::int64_t>(rstart(last)) + dlast - 1;
  if (shortfall > 0 && end_last + shortfall > static_cast<std::int64_t>(connec.size())) {
    return -1;
  }
  // Neighbours of LAST now name V.
  for (std::int32_t k = rstart(last); k < rstart(last) + dlast; ++k) {
    const std::int32_t u = connec(k);
    if (u < 1 || u > n) continue;
    for (std::int32_t m = rstart(u); m < rstart(u) + degree(u); ++m) {
      if (connec(m) == last) connec(m) = v;
    }
  }
  if (shortfall > 0) {
    // Move words RSTART(V+1) .. end of LAST's list up by the shortfall, top down.
    for (std::int64_t k = end_last; k >= rstart(v + 1); --k) {
      connec(static_cast<std::size_t>(k + shortfall)) = connec(static_cast<std::size_t>(k));
    }
    for (std::int32_t m = v + 1; m <= last; ++m) rstart(m) += shortfall;
  }
  for (std::int32_t k = 0; k < dlast; ++k) connec(rstart(v) + k) = connec(rstart(last) + k);
  degree(v) = dlast;
  last -= 1;
  return 0;
}

void PACKPO(std::int32_t n, std::int32_t& count, runtime::OneBased<std::int32_t> a) {
  count = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (a(i) > 0) {
      count += 1;
      a(count) = a(i);
    }
  }
}

std::int32_t EXCNOD(runtime::OneBased<std::int32_t> excl, runtime::OneBased<std::int32_t> excl2,
                    runtime::OneBased<std::int32_t> perm, runtime::OneBased<std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int32_t nnodes, std::int32_t& nexcl1, std::int32_t& nexcl2,
                    std::int32_t exflag) {
  nexcl2 = 0;
  for (std::int32_t i = 1; i <= nnodes; ++i) {
    perm(i) = i;
    excl2(i) = 0;
  }
  if (exflag == 3) {
    for (std::int32_t f = 1; f <= nnodes; ++f) {
      if (excl(f) <= 0) continue;
      for (std::int32_t k = rstart(f); k < rstart(f) + degree(f); ++k) {
        const std::int32_t v = connec(k);
        if (v < 1 || v > nnodes) continue;
        if (excl(v) == 0 && excl2(v) == 0) {
          excl2(v) = v;
          nexcl2 += 1;
        }
      }
    }
    for (std::int32_t i = 1; i <= nnodes; ++i) {
      if (excl(i) == 0) excl(i) = -excl2(i);
    }
  }
  const runtime::OneBased<const std::int32_t> rs(rstart.data(), rstart.size());
  // Every node above LAST has been taken out or moved down; the loop also reaches
  // I = LAST, so that an excluded node that became the last one (or was last from
  // the start) loses its list too.
  std::int32_t last = nnodes;
  for (std::int32_t i = 1; i <= last; ++i) {
    if (excl(i) == 0) continue;
    const std::int32_t v = i;
    REMNOD(degree, rs, connec, ifile, v);
    // Excluded nodes at the end only lose their lists.
    while (last >= i && excl(last) != 0) {
      REMNOD(degree, rs, connec, ifile, last);
      perm(last) = -last;
      RENNOD(degree, rstart, connec, ifile, last, last);
    }
    if (last < i) break;
    perm(v) = -last;
    perm(last) = v;
    if (RENNOD(degree, rstart, connec, ifile, last, v) != 0) return -1;
  }
  PACKPO(nnodes, nexcl1, excl);
  PACKPO(nnodes, nexcl2, excl2);
  return 0;
}

}  // namespace nivro
