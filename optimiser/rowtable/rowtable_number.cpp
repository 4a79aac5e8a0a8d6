// Bandwidth numbering of one component over its combined level structure.
#include <algorithm>

#include "optimiser/rowtable/rowtable_internal.h"

namespace nivro::rowtable {

NumberStacks::NumberStacks(std::int32_t n)
    : a(static_cast<std::size_t>(n) + 1),
      b(static_cast<std::size_t>(n) + 1),
      c(static_cast<std::size_t>(n) + 1),
      d(static_cast<std::size_t>(n) + 1) {}

void LevelLists(const ReduceState& s, OneBased<const std::int32_t> lvl,
                OneBased<std::int32_t> lvlst, OneBased<std::int32_t> lstpt) {
  // Counting sort by level; a node keeps its place in node order within its level.
  const std::int32_t idpth = s.idpth;
  LevelArray next{};  // next free position of each level
  for (std::int32_t j = 1; j <= s.n; ++j) {
    const std::int32_t level = lvl(j);
    if (level >= 1 && level <= idpth) ++next[static_cast<std::size_t>(level)];
  }
  std::int32_t nstpt = 1;
  for (std::int32_t k = 1; k <= idpth; ++k) {
    const std::int32_t width = next[static_cast<std::size_t>(k)];
    lstpt(k) = nstpt;
    next[static_cast<std::size_t>(k)] = nstpt;
    nstpt += width;
  }
  lstpt(idpth + 1) = nstpt;
  for (std::int32_t j = 1; j <= s.n; ++j) {
    const std::int32_t level = lvl(j);
    if (level >= 1 && level <= idpth) lvlst(next[static_cast<std::size_t>(level)]++) = j;
  }
}

bool RDNUMB(const ReduceState& s, std::int32_t snd, std::int32_t& num,
            OneBased<const std::int32_t> lvls2, OneBased<const std::int32_t> ndeg,
            OneBased<std::int32_t> renum, OneBased<std::int32_t> lvlst,
            OneBased<std::int32_t> lstpt, std::int32_t nflg, std::int64_t& ibw2,
            std::int64_t& ipf2, OneBased<std::int32_t> ipfa, std::int32_t isdir,
            NumberStacks& st) {
  const std::int32_t n = s.n;
  const std::int32_t idpth = s.idpth;
  std::fill(ipfa.data(), ipfa.data() + n, 0);  // row widths by new number
  LevelLists(s, lvls2, lvlst, lstpt);

  // RENUM: > 0 numbered, 0 not yet reached, -1 waiting on a stack.
  // STKC: the current level's queue, in numbering order; STKD: the next level's.
  std::int32_t* stka = st.a.data();
  std::int32_t* stkb = st.b.data();
  std::int32_t* stkc = st.c.data();
  std::int32_t* stkd = st.d.data();
  std::int32_t xc = 1;
  stkc[0] = snd;
  std::int32_t lvln = nflg < 0 ? idpth : 1;
  for (;;) {
    std::int32_t lst = 1, lnd = 0;  // the current level's nodes in LVLST
    if (lvln >= 1 && lvln <= idpth) {
      lst = lstpt(lvln);
      lnd = lstpt(lvln + 1) - 1;
    }
    std::int32_t xd = 0;
    std::int32_t cbc = 0;  // next entry of STKC to number
    for (;;) {
      while (cbc < xc) {
        const std::int32_t ipro = stkc[cbc++];
        if (num < 1 || num > n) return false;
        renum(ipro) = num;
        num += isdir;
        std::int32_t xa = 0, xb = 0;
        for (std::int32_t i = 1; i <= ndeg(ipro); ++i) {
          const std::int32_t inx = s.table(ipro, i);
          const std::int32_t r = renum(inx);
          if (r < 0) continue;
          if (r == 0) {
            renum(inx) = -1;
            if (lvls2(inx) == lvls2(ipro)) {
              stka[xa++] = inx;
            } else {
              stkb[xb++] = inx;
            }
            continue;
          }
          // A numbered neighbour widens the row of the later-numbered of the two.
          const std::int32_t nbw = (renum(ipro) - r) * isdir;
          const std::int32_t row = isdir > 0 ? renum(ipro) : r;
          ipfa(row) = std::max(ipfa(row), nbw);
        }
        // Neighbours of this level join its queue, the others the next level's, each
        // batch by increasing degree.
        RDSRTD(stkc, xc, stka, xa, ndeg);
        RDSRTD(stkd, xd, stkb, xb, ndeg);
      }
      // Queue exhausted: the unreached node of the level with the smallest degree (first
      // in node order on ties) carries on.
      std::int32_t ipro = 0;
      std::int32_t lowdg = s.table.ideg + 1;
      for (std::int32_t i = lst; i <= lnd; ++i) {
        const std::int32_t test = lvlst(i);
        if (renum(test) != 0 || ndeg(test) >= lowdg) continue;
        lowdg = ndeg(test);
        ipro = test;
      }
      if (ipro == 0) break;
      renum(ipro) = -1;
      stkc[xc++] = ipro;
    }
    if (xd == 0) break;
    lvln += nflg;
    std::copy(stkd, stkd + xd, stkc);
    xc = xd;
  }

  for (std::int32_t i = 1; i <= n; ++i) {
    ibw2 = std::max<std::int64_t>(ibw2, ipfa(i));
    ipf2 += ipfa(i);
  }
  return true;
}

}  // namespace nivro::rowtable
