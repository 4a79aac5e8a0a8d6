// Row-table renumbering: the fallback of the in-core run when the level-structure driver
// fails. The adjacency lists become a row table (one row of MAXDEG words a node) through a
// direct-access scratch file, and REDUCE renumbers it (Gibbs-Poole-Stockmeyer bandwidth
// numbering, or the Gibbs-King profile numbering) with local arrays of MAXLOC entries.
#pragma once

#include <cstdint>

#include "runtime/onebased.h"

namespace nivro {

// Size of REDUCE's local arrays for levels, last-level candidates, reduced-graph
// components and connection lists.
inline constexpr std::int32_t kMaxloc = 500;

// Unit of the scratch file that carries the lists while the row table is built.
inline constexpr std::int32_t kRowTableUnit = 20;

// Outcome of ROWREN.
inline constexpr std::int32_t kRowrenRenumbered = 0;      // OLDNUM and NEWNUM are filled
inline constexpr std::int32_t kRowrenNotRenumbered = -1;  // no numbering: the run must end

// Outcome of REDUCE.
inline constexpr std::int32_t kReduceDone = 0;          // RENUM holds the numbering kept
inline constexpr std::int32_t kReduceLimit = 1;         // a MAXLOC limit was met (reported)
inline constexpr std::int32_t kReduceInconsistent = 2;  // the rows do not form a valid graph
                                                        // (reported)

// ROWREN: renumbers nodes 1..NNODES of the adjacency DEGREE, RSTART, CONNEC (in core) for
// small bandwidth. The run passes LWORK = 2000000, DIVISOR = 1 and its profile-or-bandwidth
// answer in CHOICE (1 profile, 2 bandwidth); CHOICE other than 2 is set to 0, so the
// bandwidth numbering is always used. The sections are those of the run's work array:
// W1 = OLDNUM (N+1 words), WP1 = NEWNUM, ELNOD, TMP, DEGREE, PERMUT (N+1 words each),
// RSTART (N+2 words), CONNEC (the rest of the array from W(7N+9)).
// Returns kRowrenRenumbered with W1(j) = input node of new number j, WP1(k) = new number
// of input node k (j, k = 1..NNODES), BW0/PR0 = bandwidth and profile of the input
// numbering and BW1/PR1 those of the numbering kept (the input numbering itself when the
// new one has a larger bandwidth).
// Returns kRowrenNotRenumbered after its messages on unit 6 when the row table does not
// fit (" *** NOT ENOUGH SPACE *** "), the scratch file fails, or REDUCE meets a MAXLOC
// limit; W1 and WP1 are then not a numbering and BW1 = PR1 = -1. The adjacency lists are
// unusable afterwards (the row table overwrites them) unless CONTND refused before
// opening its file. More than MAXLOC reduced-graph components stop the program through
// SYSERR("REDUCE").
// REQUIRES: 1 <= NNODES <= N; the sections hold the sizes above.
std::int32_t ROWREN(std::int32_t nnodes, std::int32_t n, std::int32_t& choice, std::int32_t lwork,
                    std::int32_t divisor, std::int64_t& bw0, std::int64_t& pr0,
                    std::int64_t& bw1, std::int64_t& pr1, runtime::OneBased<std::int32_t> w1,
                    runtime::OneBased<std::int32_t> wp1, runtime::OneBased<std::int32_t> elnod,
                    runtime::OneBased<std::int32_t> tmp, runtime::OneBased<std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> permut,
                    runtime::OneBased<std::int32_t> connec);

// CONTND: turns the lists into the row table NDSTK(N, MAXDEG), stored column by column
// from CONNEC(1): row i holds DEGREE(i) entries of node i's list, then zeros. MAXDEG (out)
// = max(0, DEGREE(1..NNODES)). The lists travel through an unnamed direct-access scratch
// file on unit 20 (record i = node i's list), since the table overwrites them. BUF is a
// buffer of MAXDEG words (a longer buffer is taken when it is shorter).
// Returns 0, or -1 with nothing renumbered after its messages on unit 6:
//   " *** NOT ENOUGH SPACE *** "  when LWORK - 7N - 7 < N*MAXDEG/DIVISOR + 1, or the table
//                                 does not fit in CONNEC (the lists are untouched)
//   " Error on opening scratch file in CONTND "
//   " Error from write in CONTND " / " Error from read in CONTND ", then
//   " No renumbering performed "
//   " *** CONNECTIVITY TABLE INCONSISTENT *** ", " No renumbering performed "  for a list
//                                 that does not lie inside CONNEC
// The scratch file is closed (and gone) on return.
std::int32_t CONTND(std::int32_t nnodes, std::int32_t& maxdeg, std::int32_t n,
                    std::int32_t lwork, std::int32_t divisor,
                    runtime::OneBased<std::int32_t> buf,
                    runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec);

// REDUCE: renumbers nodes 1..N of the row table NDSTK(NR, MAXDEG) (element (i, j) is
// NDSTK(i + (j-1)*NR); a row ends at its first entry below 1). IOLD(1..N) is the old
// numbering. ITYPE 1 selects the profile numbering (Gibbs-King), any other value the
// bandwidth numbering (Gibbs-Poole-Stockmeyer). Nodes of degree 0 take the highest numbers.
// IBW1, IPF1 (out): bandwidth and profile of IOLD. On kReduceDone RENUM(i) is the new
// number of node i and IBW2, IPF2 its bandwidth and profile; the new numbering is kept
// when IBW2 <= IBW1 (bandwidth) or IPF2 <= IPF1 (profile), else RENUM = IOLD and IBW2,
// IPF2 = IBW1, IPF1.
// kReduceLimit: a pseudo-diameter deeper than MAXLOC levels or with a last level of more
// than MAXLOC nodes (FNDIAM's messages), or a connection list of more than MAXLOC nodes
// (MINCON's message). kReduceInconsistent: a row entry above N, or rows that do not give
// every node one number (messages " ERROR IN REDUCE, INCONSISTENT CONNECTIVITY TABLE",
// " No renumbering performed "). In both cases RENUM is not a numbering.
// More than MAXLOC reduced-graph components stop the program through SYSERR("REDUCE").
// NDEG, LVL, LVLS1, LVLS2, CCSTOR are work arrays (LVL N+1 words, the others N).
std::int32_t REDUCE(runtime::OneBased<const std::int32_t> ndstk, std::int32_t nr,
                    runtime::OneBased<const std::int32_t> iold,
                    runtime::OneBased<std::int32_t> renum, runtime::OneBased<std::int32_t> ndeg,
                    runtime::OneBased<std::int32_t> lvl, runtime::OneBased<std::int32_t> lvls1,
                    runtime::OneBased<std::int32_t> lvls2,
                    runtime::OneBased<std::int32_t> ccstor, std::int64_t& ibw1,
                    std::int64_t& ipf1, std::int64_t& ibw2, std::int64_t& ipf2,
                    std::int32_t itype, std::int32_t n, std::int32_t maxdeg);

}  // namespace nivro
