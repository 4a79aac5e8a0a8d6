// Bandwidth and profile of a numbering and compaction of the adjacency lists, in core
// or on an MD file (read and written through optimiser/mdwords.h).
#pragma once

#include <cstdint>

#include "runtime/onebased.h"

namespace nivro {

// The lists from node I on (the ones with words) that one transfer of at most ROOM words
// takes, gaps and all, as long as no gap passes a page of the file (wide slots hold
// little but gaps): they end before node J; their words run from FROM to TO - 1. None
// (J = I) when the list of the first node with words is longer than ROOM. The lists
// must lie in the order of their nodes.
struct ListRun {
  std::int32_t j = 0;
  std::int64_t from = 0, to = 0;
};
ListRun ListRunFrom(std::int32_t i, std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart, std::int64_t room);

// CMPCON: closes the gaps between the lists of nodes 1..N. For i = 1..N-1, when list i
// ends before RSTART(i+1), list i+1 moves down to its end and RSTART(i+1) follows;
// RSTART(N+1) is left as it was. IFILE <= 0: the lists are CONNEC itself. IFILE > 0: the
// lists are words of MD-file IFILE and CONNEC is the transfer buffer (a list longer
// than the buffer moves in pieces).
// Returns 0, or the negative status of a failed transfer (RSTART then holds the
// layout reached).
std::int32_t CMPCON(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile);

// BWPROF: bandwidth and profile of nodes 1..N in their present numbering. NUMBER(1..N)
// receives the numbering (NUMBER(i) = i). Row width of node i: max(0, max over the
// entries j of its list of NUMBER(i) - NUMBER(j)); BANDW = largest row width, PROFIL =
// sum of the row widths (diagonal not counted: the chain 1-2-3 gives 1 and 2). Both are
// 64-bit: a profile can pass 2^31. The lists are read as CMPCON says.
// Returns 0, or -1 when a list could not be read (BANDW = PROFIL = -1 then).
std::int32_t BWPROF(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int64_t& bandw, std::int64_t& profil,
                    runtime::OneBased<std::int32_t> number);

}  // namespace nivro
