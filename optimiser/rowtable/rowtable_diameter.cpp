// Pseudo-diameter of one component of the row table: rooted level structures and the
// search over the candidates of the last level.
#include <algorithm>
#include <array>

#include "optimiser/rowtable/rowtable_internal.h"
#include "platform/format.h"
#include "platform/units.h"

namespace nivro::rowtable {

TreeShape RDTREE(const ReduceState& s, std::int32_t root, OneBased<const std::int32_t> ndeg,
                 OneBased<std::int32_t> lvl, OneBased<std::int32_t> iwk, std::int32_t start,
                 std::int32_t ibort) {
  TreeShape t;
  std::int32_t itop = start;    // last node listed
  std::int32_t inow = start;    // node being expanded
  std::int32_t lvltop = start + 1;  // first position after the level being expanded
  t.lvlbot = start;
  t.lvln = 1;
  lvl(root) = 1;
  iwk(itop) = root;
  for (;;) {
    ++t.lvln;
    // Expand the level iwk(lvlbot .. lvltop-1): its unlabelled neighbours form level lvln.
    while (inow < lvltop) {
      const std::int32_t node = iwk(inow);
      for (std::int32_t j = 1; j <= ndeg(node); ++j) {
        const std::int32_t nb = s.table(node, j);
        if (lvl(nb) != 0) continue;
        lvl(nb) = t.lvln;
        iwk(++itop) = nb;
      }
      ++inow;
    }
    t.lvlwth = lvltop - t.lvlbot;
    t.maxlw = std::max(t.maxlw, t.lvlwth);
    if (t.maxlw >= ibort) return t;  // too wide: the caller drops this structure
    if (itop < lvltop) return t;     // the level just expanded was the last
    t.lvlbot = inow;
    lvltop = itop + 1;
  }
}

void RDSRTD(std::int32_t* stk1, std::int32_t& x1, std::int32_t* stk2, std::int32_t x2,
            OneBased<const std::int32_t> ndeg) {
  // Stable by degree: the same order as the published exchange sort.
  std::stable_sort(stk2, stk2 + x2,
                   [&](std::int32_t a, std::int32_t b) { return ndeg(a) < ndeg(b); });
  for (std::int32_t i = 0; i < x2; ++i) stk1[x1++] = stk2[i];
}

namespace {

void ClearLevels(std::int32_t n, OneBased<std::int32_t> lvl) {
  std::fill(lvl.data(), lvl.data() + n, 0);
}

void CopyLevels(std::int32_t n, OneBased<const std::int32_t> from, OneBased<std::int32_t> to) {
  std::copy(from.data(), from.data() + n, to.data());
}

void ReportDepth(std::int32_t idpth) {
  const std::array<platform::OutItem, 3> items = {std::string_view("ERROR IN FNDIAM, IDPTH ="),
                                                  std::int64_t{idpth},
                                                  std::string_view("MAXLOC MUST INCREASE")};
  platform::WriteFormatted(6, "(1X,A,I8,1X,A)", items);
}

void ReportWidth(std::int32_t lvlwth) {
  const std::array<platform::OutItem, 2> items = {
      std::string_view("ERROR FROM FNDIAM ,MAXLOC MUST BE INCREASED,LVLWTH="),
      std::int64_t{lvlwth}};
  platform::WriteFormatted(6, "(/,5X,A,1X,I6)", items);
}

}  // namespace

bool FNDIAM(ReduceState& s, std::int32_t& snd1, std::int32_t& snd2,
            OneBased<const std::int32_t> ndeg, OneBased<std::int32_t> lvl,
            OneBased<std::int32_t> lvls1, OneBased<std::int32_t> lvls2,
            OneBased<std::int32_t> iwk, std::int32_t& idflt) {
  const std::int32_t n = s.n;
  const OneBased<const std::int32_t> clvl = lvl;
  std::int32_t mtw1 = 0;    // widest level of the forward structure
  std::int32_t mtw2 = n;    // narrowest reverse structure so far
  std::int32_t ndxn = 0;    // candidate being tried, 1..ndxl
  std::int32_t ndxl = 0;    // number of candidates
  std::int32_t snd = snd1;  // root of the structure being built
  snd2 = 0;
  for (bool forward = true;; forward = false) {
    ClearLevels(n, lvl);
    const TreeShape t = RDTREE(s, snd, ndeg, lvl, iwk, 1, mtw2);
    if (!forward && t.lvln - 1 <= s.idpth) {
      // Not deeper: a candidate for the reverse end, kept when strictly narrower.
      if (t.maxlw < mtw2) {
        mtw2 = t.maxlw;
        snd2 = snd;
        CopyLevels(n, clvl, lvls2);
      }
      if (ndxn == ndxl) break;
      snd = s.ndlst[static_cast<std::size_t>(++ndxn)];
      continue;
    }
    // The first structure, or a deeper one: its root becomes the forward end and the
    // candidates are taken afresh from its last level.
    snd1 = snd;
    s.idpth = t.lvln - 1;
    if (s.idpth > kMaxloc) {
      ReportDepth(s.idpth);
      return false;
    }
    mtw1 = t.maxlw;
    CopyLevels(n, clvl, lvls1);
    if (t.lvlwth > kMaxloc) {
      ReportWidth(t.lvlwth);
      return false;
    }
    ndxl = 0;
    RDSRTD(s.ndlst.data() + 1, ndxl, &iwk(t.lvlbot), t.lvlwth, ndeg);  // by degree
    ndxn = 1;
    mtw2 = n;
    snd = s.ndlst[1];
  }
  if (snd2 == 0) {
    // No candidate was narrower than N (a graph of one node): the structure is its own
    // reverse.
    snd2 = snd1;
    CopyLevels(n, lvls1, lvls2);
    mtw2 = mtw1;
  }
  idflt = mtw2 <= mtw1 ? 2 : 1;
  return true;
}

}  // namespace nivro::rowtable
