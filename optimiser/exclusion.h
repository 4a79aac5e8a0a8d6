// Node exclusion: fully fixed nodes (and, on request, their neighbours) are
// taken out of the adjacency before renumbering and moved to the end of the
// numbering. The list words are CONNEC(1..LIM) (IFILE <= 0) or words of MD-file
// IFILE, moved through the MD-file seam (optimiser/mdwords.h).
#pragma once

#include <cstdint>

#include "runtime/onebased.h"

namespace nivro {

// EXCNOD: EXCL(1..NNODES) marks the NEXCL1 fully fixed nodes (EXCL(i) = i, else 0).
// EXFLAG 3 also marks every unmarked neighbour v of a fixed node in EXCL2(v) = v
// (NEXCL2 of them) and sets EXCL(v) = -v. Each excluded node is removed from its
// neighbours' lists (REMNOD); an excluded node below the last active one takes
// over the list of that node (RENNOD), so that the active nodes become 1..NACT.
// PERM(1..NNODES) records the moves: PERM(v) = -u when slot v now holds node u,
// PERM(u) = v for the node moved, PERM(u) = -u for an excluded node at the end.
// On return EXCL(1..NEXCL1) lists the fixed nodes and EXCL2(1..NEXCL2) the
// neighbours (PACKPO). Returns 0, or -1 when a list had no room to grow in
// CONNEC (the lists are then unusable).
// REQUIRES: IFILE <= 0; EXCL, EXCL2, PERM, DEGREE hold NNODES words, RSTART NNODES+1.
std::int32_t EXCNOD(runtime::OneBased<std::int32_t> excl, runtime::OneBased<std::int32_t> excl2,
                    runtime::OneBased<std::int32_t> perm, runtime::OneBased<std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int32_t nnodes, std::int32_t& nexcl1, std::int32_t& nexcl2,
                    std::int32_t exflag);

// REMNOD: removes node V from the list of each node u of V's list (one entry of V
// per entry u, the gap closed, DEGREE(u) - 1). An entry u whose list does not
// hold V (or that is 0 or V itself) becomes 0 in V's list. Returns 0, or the
// negative status of a failed transfer.
std::int32_t REMNOD(runtime::OneBased<std::int32_t> degree, runtime::OneBased<const std::int32_t> rstart,
            runtime::OneBased<std::int32_t> connec, std::int32_t ifile, std::int32_t v);

// RENNOD: the last active node LAST gets the number V and LAST goes down by one.
// LAST <= V: only DEGREE(LAST) = 0. Otherwise every entry LAST in the lists of
// LAST's neighbours becomes V, V's slot grows when it is shorter than LAST's list
// (the words from RSTART(V+1) to the end of LAST's list move up, RSTART(V+1..LAST)
// follow), LAST's list is copied into V's slot and DEGREE(V) = DEGREE(LAST).
// Returns 0, or -1 (nothing changed) when the words moved would pass CONNEC's end
// (the file's limit), or the negative status of a failed transfer.
std::int32_t RENNOD(runtime::OneBased<std::int32_t> degree, runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int32_t& last, std::int32_t v);

// PACKPO: moves the positive entries of A(1..N) to its front in their order;
// COUNT = their number. The entries after them are left as they were.
void PACKPO(std::int32_t n, std::int32_t& count, runtime::OneBased<std::int32_t> a);

}  // namespace nivro
