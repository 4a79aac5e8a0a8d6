// Shared state and steps of REDUCE, the row-table renumbering (rowtable_*.cpp only).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "optimiser/rowtable/rowtable.h"
#include "runtime/onebased.h"

namespace nivro::rowtable {

using runtime::OneBased;

// The row table NDSTK(NR, IDEG), stored column by column.
struct RowTable {
  OneBased<const std::int32_t> words;  // NR * IDEG words
  std::int32_t nr = 0;                 // row stride
  std::int32_t ideg = 0;               // row length (MAXDEG)
  // REQUIRES: 1 <= i <= NR, 1 <= j <= IDEG
  std::int32_t operator()(std::int32_t i, std::int32_t j) const {
    return words(static_cast<std::size_t>(i) +
                 static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nr));
  }
};

// Level-indexed local arrays: index = level 0..MAXLOC+1 (levels run 1..IDPTH <= MAXLOC;
// the ends are spare so that a stray level of 0 or IDPTH+1 stays inside).
using LevelArray = std::array<std::int32_t, kMaxloc + 2>;

// What the steps of one REDUCE call share: the graph, the current pseudo-diameter and the
// local arrays of MAXLOC entries.
struct ReduceState {
  RowTable table;
  std::int32_t n = 0;      // nodes 1..N
  std::int32_t idpth = 0;  // depth of the current pseudo-diameter (<= MAXLOC)
  LevelArray nacum{};      // nodes fixed per level, later the combined level widths
  LevelArray nhigh{};      // widths per level with the forward structure (RDPICK)
  LevelArray nlow{};       // widths per level with the reverse structure (RDPICK)
  std::array<std::int32_t, kMaxloc + 1> ndlst{};  // last-level candidates 1..MAXLOC
  std::array<std::int32_t, kMaxloc + 1> size{};   // reduced-graph component sizes 1..XC
  std::array<std::int32_t, kMaxloc + 1> stpt{};   // their start positions in CCSTOR
  std::int32_t xc = 0;                            // number of reduced-graph components
};

// What RDTREE returns (the published LVLN, LVLBOT, LVLWTH, MAXLW).
struct TreeShape {
  std::int32_t lvln = 0;    // levels expanded + 1
  std::int32_t lvlbot = 0;  // position in the node list of the last level expanded
  std::int32_t lvlwth = 0;  // its width
  std::int32_t maxlw = 0;   // widest level expanded
};

// RDTREE: breadth-first level structure from ROOT over the nodes with LVL = 0, listed in
// IWK from position START on; LVL receives the levels (root 1). Stops after the first
// level whose expansion makes the widest level >= IBORT, or when a level adds no node.
TreeShape RDTREE(const ReduceState& s, std::int32_t root, OneBased<const std::int32_t> ndeg,
                 OneBased<std::int32_t> lvl, OneBased<std::int32_t> iwk, std::int32_t start,
                 std::int32_t ibort);

// RDSRTD: sorts STK2(1..X2) by increasing degree (stable) and appends it to STK1 after
// position X1, which moves on by X2.
void RDSRTD(std::int32_t* stk1, std::int32_t& x1, std::int32_t* stk2, std::int32_t x2,
            OneBased<const std::int32_t> ndeg);

// FNDIAM: pseudo-diameter of the component of SND1 (moved to the forward end found) with
// SND2 its other end; LVLS1, LVLS2 = levels from SND1 and from SND2, IDFLT = 2 when the
// reverse structure is not wider, else 1. False after its message when the depth or the
// last level exceeds MAXLOC.
bool FNDIAM(ReduceState& s, std::int32_t& snd1, std::int32_t& snd2,
            OneBased<const std::int32_t> ndeg, OneBased<std::int32_t> lvl,
            OneBased<std::int32_t> lvls1, OneBased<std::int32_t> lvls2,
            OneBased<std::int32_t> iwk, std::int32_t& idflt);

// RDLEVL: turns LVLS2 to count from the SND1 side, marks free nodes (LVL = 0: the two
// levels differ) and counts the fixed nodes per level in NACUM.
void RDLEVL(ReduceState& s, OneBased<std::int32_t> lvl, OneBased<const std::int32_t> lvls1,
            OneBased<std::int32_t> lvls2);

// RDSORT: reduced-graph components by decreasing size (stable). 0 when there are none.
std::int32_t RDSORT(ReduceState& s);

// RDPICK: places each reduced-graph component in the levels of one structure; LVLS2 ends
// as the combined level of every node of the component; ISDIR = -1 when the largest
// component took the forward structure.
void RDPICK(ReduceState& s, OneBased<const std::int32_t> lvls1, OneBased<std::int32_t> lvls2,
            OneBased<const std::int32_t> ccstor, std::int32_t idflt, std::int32_t& isdir);

// Stacks of the bandwidth numbering; each holds up to N+1 nodes (a whole level).
struct NumberStacks {
  std::vector<std::int32_t> a, b, c, d;
  explicit NumberStacks(std::int32_t n);
};

// RDNUMB: numbers the component of SND level by level (levels of LVLS2, from level 1 when
// NFLG > 0, else from IDPTH) with NUM moving by ISDIR; accumulates IBW2, IPF2. LVLST and
// LSTPT are work arrays (N and IDPTH+1 words), IPFA N words. False when a number would
// leave 1..N (inconsistent rows).
bool RDNUMB(const ReduceState& s, std::int32_t snd, std::int32_t& num,
            OneBased<const std::int32_t> lvls2, OneBased<const std::int32_t> ndeg,
            OneBased<std::int32_t> renum, OneBased<std::int32_t> lvlst,
            OneBased<std::int32_t> lstpt, std::int32_t nflg, std::int64_t& ibw2,
            std::int64_t& ipf2, OneBased<std::int32_t> ipfa, std::int32_t isdir,
            NumberStacks& st);

// Nodes of each level 1..IDPTH of LVL in increasing node number: LVLST(LSTPT(k) ..
// LSTPT(k+1)-1) is level k.
void LevelLists(const ReduceState& s, OneBased<const std::int32_t> lvl,
                OneBased<std::int32_t> lvlst, OneBased<std::int32_t> lstpt);

// RDKING: profile numbering (King's rule level by level over LVLS2) of the current
// component, upwards from NUM (the next number). Returns kReduceDone, kReduceLimit when
// MINCON met its limit (after its message), or kReduceInconsistent when a number would
// pass N.
std::int32_t RDKING(const ReduceState& s, std::int32_t& num, OneBased<const std::int32_t> lvls2,
            OneBased<const std::int32_t> ndeg, OneBased<std::int32_t> renum,
            OneBased<std::int32_t> lvlst, OneBased<std::int32_t> lstpt);

// RDSTEP: SET = the nodes of level L (LVLST(LSTPT(L)..LSTPT(L+1)-1)); empty outside
// 1..IDPTH.
void RDSTEP(const ReduceState& s, std::int32_t l, OneBased<const std::int32_t> lvlst,
            OneBased<const std::int32_t> lstpt, std::vector<std::int32_t>& set);

// MINCON: the member M of X with the fewest distinct connections into Y (the first with
// none at once; else the first with the smallest count) and C = its connected members of
// Y in Y's order. MARK is an N+1-word work array of stamps, STAMP moves on. False after
// the message "ERROR FORM MINCON,MAXLOC MUST BE INCREASED" when a count passes MAXLOC.
bool MINCON(const ReduceState& s, const std::vector<std::int32_t>& x,
            const std::vector<std::int32_t>& y, OneBased<const std::int32_t> ndeg,
            std::vector<std::int32_t>& mark, std::int32_t& stamp, std::int32_t& m,
            std::vector<std::int32_t>& c);

// DELETE: removes the first occurrence of E from SET, keeping the order; when E is absent
// the set is unchanged and "ERROR FROM DELETE," E "NOT IN " and up to 20 entries of the set
// are written on unit 6 (nothing for an empty set).
void DELETE(std::vector<std::int32_t>& set, std::int32_t e);

// RDCOMP: bandwidth and profile of the numbering NEW (REVERSED: of N+1-NEW) over the rows
// of nonzero degree.
void RDCOMP(const ReduceState& s, OneBased<const std::int32_t> ndeg,
            OneBased<const std::int32_t> renum, bool reversed, std::int64_t& bandw,
            std::int64_t& profil);

// RDPROF: IBW2, IPF2 of RENUM; RENUM is reversed when that gives a strictly smaller profile
// (the bandwidth of the first numbering is kept).
void RDPROF(const ReduceState& s, OneBased<const std::int32_t> ndeg,
            OneBased<std::int32_t> renum, std::int64_t& ibw2, std::int64_t& ipf2);

// List-directed record of one text on unit 6.
void WriteListText(const char* text);

}  // namespace nivro::rowtable
