// Profile numbering of the row-table method (King's rule level by level) and the
// bandwidth and profile of a numbering and of its reversal.
#include <algorithm>
#include <array>
#include <limits>

#include "optimiser/rowtable/rowtable_internal.h"
#include "platform/format.h"
#include "platform/units.h"

namespace nivro::rowtable {

void RDSTEP(const ReduceState& s, std::int32_t l, OneBased<const std::int32_t> lvlst,
            OneBased<const std::int32_t> lstpt, std::vector<std::int32_t>& set) {
  set.clear();
  if (l < 1 || l > s.idpth) return;
  for (std::int32_t i = lstpt(l); i < lstpt(l + 1); ++i) set.push_back(lvlst(i));
}

bool MINCON(const ReduceState& s, const std::vector<std::int32_t>& x,
            const std::vector<std::int32_t>& y, OneBased<const std::int32_t> ndeg,
            std::vector<std::int32_t>& mark, std::int32_t& stamp, std::int32_t& m,
            std::vector<std::int32_t>& c) {
  // Marks the row of node v with a new stamp, so that "y is in v's row" is one look-up
  // and a repeated entry counts once.
  auto MarkRow = [&](std::int32_t v) {
    ++stamp;
    for (std::int32_t j = 1; j <= ndeg(v); ++j) {
      mark[static_cast<std::size_t>(s.table(v, j))] = stamp;
    }
  };
  std::int32_t best = std::numeric_limits<std::int32_t>::max();
  m = 0;
  c.clear();
  for (const std::int32_t xv : x) {
    MarkRow(xv);
    std::int32_t count = 0;
    for (const std::int32_t yv : y) {
      if (mark[static_cast<std::size_t>(yv)] != stamp) continue;
      if (++count > kMaxloc) {
        WriteListText("ERROR FORM MINCON,MAXLOC MUST BE INCREASED");
        return false;
      }
      if (count >= best) break;  // cannot beat the best so far
    }
    if (count == 0) {
      m = xv;  // no connection at all: taken at once
      return true;
    }
    if (count < best) {
      best = count;
      m = xv;
    }
  }
  MarkRow(m);
  for (const std::int32_t yv : y) {
    if (mark[static_cast<std::size_t>(yv)] == stamp) c.push_back(yv);
  }
  return true;
}

void DELETE(std::vector<std::int32_t>& set, std::int32_t e) {
  const auto it = std::find(set.begin(), set.end(), e);
  if (it != set.end()) {
    set.erase(it);
    return;
  }
  if (set.empty()) return;
  const std::array<platform::OutItem, 3> head = {std::string_view("ERROR FROM DELETE,"),
                                                 std::int64_t{e}, std::string_view("NOT IN ")};
  platform::WriteFormatted(6, "(1X,A,I6,1X,A)", head);
  std::vector<platform::OutItem> entries;
  for (std::size_t i = 0; i < set.size() && i < 20; ++i) entries.emplace_back(std::int64_t{set[i]});
  platform::WriteFormatted(6, "(20I5)", entries);
}

std::int32_t RDKING(const ReduceState& s, std::int32_t& num, OneBased<const std::int32_t> lvls2,
                    OneBased<const std::int32_t> ndeg, OneBased<std::int32_t> renum,
                    OneBased<std::int32_t> lvlst, OneBased<std::int32_t> lstpt) {
  const std::int32_t n = s.n;
  const std::int32_t idpth = s.idpth;
  LevelLists(s, lvls2, lvlst, lstpt);
  const OneBased<const std::int32_t> clvlst = lvlst;
  const OneBased<const std::int32_t> clstpt = lstpt;

  std::vector<std::int32_t> mark(static_cast<std::size_t>(n) + 1, 0);
  std::int32_t stamp = 0;
  auto give = [&](std::int32_t node) {
    if (num > n) return false;
    renum(node) = num++;
    return true;
  };

  // S2: the level being numbered; S3: the next level; Q: the next level in the order in
  // which it is reached, which becomes the S2 of the next step.
  std::vector<std::int32_t> s2, s3, q, c;
  RDSTEP(s, 1, clvlst, clstpt, s2);
  for (std::int32_t l = 1;; ++l) {
    RDSTEP(s, l + 1, clvlst, clstpt, s3);
    q.clear();
    while (!s2.empty() && !s3.empty()) {
      std::int32_t m = 0;
      if (!MINCON(s, s2, s3, ndeg, mark, stamp, m, c)) return kReduceLimit;
      if (!give(m)) return kReduceInconsistent;
      DELETE(s2, m);
      for (const std::int32_t v : c) {
        q.push_back(v);
        DELETE(s3, v);
      }
    }
    if (s2.empty()) {
      q.insert(q.end(), s3.begin(), s3.end());  // members never reached, in node order
    } else {
      for (const std::int32_t v : s2) {
        if (!give(v)) return kReduceInconsistent;
      }
    }
    if (l + 1 >= idpth) {
      for (const std::int32_t v : q) {
        if (!give(v)) return kReduceInconsistent;
      }
      return kReduceDone;
    }
    s2.swap(q);
  }
}

void RDCOMP(const ReduceState& s, OneBased<const std::int32_t> ndeg,
            OneBased<const std::int32_t> renum, bool reversed, std::int64_t& bandw,
            std::int64_t& profil) {
  bandw = 0;
  profil = 0;
  for (std::int32_t i = 1; i <= s.n; ++i) {
    std::int64_t width = 0;
    for (std::int32_t j = 1; j <= ndeg(i); ++j) {
      const std::int64_t d = std::int64_t{renum(i)} - renum(s.table(i, j));
      width = std::max(width, reversed ? -d : d);  // N+1-new reverses every difference
    }
    bandw = std::max(bandw, width);
    profil += width;
  }
}

void RDPROF(const ReduceState& s, OneBased<const std::int32_t> ndeg,
            OneBased<std::int32_t> renum, std::int64_t& ibw2, std::int64_t& ipf2) {
  const OneBased<const std::int32_t> cren = renum;
  std::int64_t bw = 0, pf = 0, bwr = 0, pfr = 0;
  RDCOMP(s, ndeg, cren, false, bw, pf);
  RDCOMP(s, ndeg, cren, true, bwr, pfr);
  ibw2 = bw;
  ipf2 = pf;
  if (pfr < pf) {
    for (std::int32_t i = 1; i <= s.n; ++i) renum(i) = s.n + 1 - renum(i);
    ipf2 = pfr;
  }
}

}  // namespace nivro::rowtable
