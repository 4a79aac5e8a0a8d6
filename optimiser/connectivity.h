// Node connectivity: the adjacency lists DEGREE, RSTART, CONNEC of a model built
// from the element cards of the FEM input, with the bandwidth and profile of the
// numbering read.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/onebased.h"

namespace nivro {

// MDFINI: opens the data handling system for the out-of-core road: LENEXT 800000, one
// scratch MD file (MD-file 1, unit 11, word addressable, single precision), and the
// MD-file word seam set to MARS02 / MAWS02. A failure leaves the error flag negative,
// so that the first transfer fails. The caller then passes OOC = 1.
void MDFINI();
// Closes the data handling system's files (the scratch MD file is gone) and clears the
// seam. Nothing when it was not opened.
void CloseMdFile();
// A routine that MDFINI calls just before it opens the data handling system, so that
// a test can change the system's parameters (e.g. a pool of a few buffers); nullptr
// (the default) calls none.
using MdOpeningHook = void (*)();
void SetMdOpeningHook(MdOpeningHook hook);

// FIGELF: reads the cards of the FEM input up to IEND and builds the lists of
// nodes 1..N in core. For each element and each of its nodes, the other nodes are
// appended to the node's list unless its list held them before this element.
// Layout: when the N slots of SLOTS = 80 words (N words when SLEVEL > 1) fit into
// CONNEC(1..LIM), node i starts at RSTART(i) = 1 + (i-1)*SLOTS and a full slot grows
// by max(SLOTS, shortfall), the later lists moving up (compacted first when they
// would reach LIM). When the slots do not fit (at level 0 from about 23,000 nodes),
// the lists are built outside the work array and laid out one after the other at
// IEND: RSTART(i) = 1 + DEGREE(1) + ... + DEGREE(i-1) for i = 1..N+1; no slot grows
// and no growth is reported then. OOC > 0: the lists are words of MD-file OOC (word
// k for CONNEC(k)), read and written through the MD-file seam with CONNEC(1..LIM)
// as the buffer of the moves; the slots always fit, and a failed transfer prints
// " *** FIGELF Error writing connection table." and gives ISTAT = the error flag.
// (While they fit MdListsHeldWords, the lists are kept in memory until IEND and then
// written to their places on the file.) BNBCD records with EXFLAG >= 2 mark fully fixed
// nodes, which EXCNOD then takes out (EXFLAG 3: their neighbours too); NEXCL1 and
// NEXCL2 are their numbers (0 with EXFLAG 1). At IEND: BW0 and PR0 of nodes
// 1..NNODES-NEXCL1-NEXCL2, TMP(1..NEXCL2) the neighbours and
// TMP(NEXCL2+1..NEXCL2+NEXCL1) the fixed nodes taken out, EXCL(i) = i.
// The input must stand after IDENT or before it (IDENT is then passed over).
// ISTAT = 0 on success, else (the run ends; the lists are then unusable):
//   -1  the lists do not fit into CONNEC, a node's list outgrows TMP, or an
//       element names a node outside 1..N or more nodes than ELNOD holds
//       (each of these last reported by a message);
//   the negative status of the element-type table for an unknown element type
//       (after the walkback WALK00).
// A GELMNT2 element whose node gets more than MAXDEG neighbours is reported
// (message 6) and ISTAT = -1, the entry is made and reading goes on; for GELMNT1 it
// is an internal error (SYSERR "FIGELF").
// REQUIRES: EXCL, TMP, DEGREE, ELNOD hold at least N+1
// words, RSTART N+1, CONNEC LIM; NNODES <= N.
void FIGELF(std::string_view form, std::int32_t n, std::int32_t maxdeg, std::int32_t lim,
            std::int32_t& nexcl1, std::int32_t& nexcl2, std::int32_t exflag,
            runtime::OneBased<std::int32_t> excl, runtime::OneBased<std::int32_t> tmp,
            runtime::OneBased<std::int32_t> degree, runtime::OneBased<std::int32_t> rstart,
            runtime::OneBased<std::int32_t> connec, std::int32_t ooc,
            runtime::OneBased<std::int32_t> elnod, std::int64_t& bw0, std::int64_t& pr0,
            std::int32_t nnodes, std::int32_t slevel, std::int32_t& istat);

// Lists built outside the work array (at level 0 from about 23,000 nodes, and out of
// core) of a model of at least this many nodes are built by several threads at IEND from
// the elements read until then, as long as no element could grow a slot or pass MAXDEG,
// TMP or the room of the lists: the result is the same as entering each element at
// once. Tests set 0, or more nodes than any model, to take one road or the other.
std::int32_t& ListsWaitMinNodes();
// The elements of the last FIGELF call that waited so (0: each was entered at once).
std::int64_t FigelfElementsWaited();

// True when the last FIGELF ended with ISTAT -1 because the lists did not fit
// into CONNEC (the one failure FIGELF does not report itself).
bool FigelfRanOutOfRoom();

}  // namespace nivro
