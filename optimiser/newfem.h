// The new interface file (every card of the input copied, node references
// renumbered, superelement warnings, a DATE record of the run) and the
// renumbering file.
#pragma once

#include <cstdint>
#include <string_view>

#include "optimiser/cardstream.h"
#include "runtime/onebased.h"

namespace nivro {

// NEWFEM: copies the FEM input (unit 15, rewound) to the FEM output (unit 16).
// GNODE and GCOORD cards are gathered, 4 words a node, into GNODE(1..4*NNODES)
// and GCOORD(1..4*NNODES) and written in the new order when the NNODES-th card
// has been read; every other node-carrying record goes through RENREC. After
// IDENT (warnings issued) and the DATE and TEXT records that follow it (their
// lines echoed as messages) the DATE record of this run is written.
// Returns 0 when the copy is complete; -1 when the input cannot be renumbered
// (a node reference outside 1..NNODES, GNODE or GCOORD cards that are not one
// per node in ascending order; each reported by a message), or the I/O status
// of a failed DATE record or of the first failed write (the copy stops at the
// record after it; reported by the caller, who knows the output's name). On
// failure the output is incomplete.
// REQUIRES: NEWNUM(1..NNODES) and OLDNUM(1..NNODES) are inverse permutations.
std::int32_t NEWFEM(std::string_view form, std::int32_t n, std::int32_t nnodes,
                    runtime::OneBased<const std::int32_t> oldnum,
                    runtime::OneBased<const std::int32_t> newnum,
                    runtime::OneBased<std::int32_t> gnode, runtime::OneBased<std::int32_t> gcoord);

// RENREC: writes the node-carrying record of index INDEX (1..18, OPTFIL) whose
// first card is CARD, reading its further cards from unit 15, with every node
// reference k replaced by NEWNUM(k). Index 2 (GNODE) and 3 (GCOORD) write the
// gathered store in the new order (CARD is not written). Returns 0, or -1 after
// reporting a node reference outside 1..NNODES.
std::int32_t RENREC(std::string_view form, const Card& card, std::int32_t index,
                    runtime::OneBased<const std::int32_t> newnum,
                    runtime::OneBased<const std::int32_t> oldnum, std::int32_t n,
                    std::int32_t nnodes, runtime::OneBased<const std::int32_t> gnode,
                    runtime::OneBased<const std::int32_t> gcoord);

// Writes the renumbering file on IUNIT: bandwidth and profile before and after
// (1X,A26,I16), a blank line, the heading " INTERNAL BEFORE   INTERNAL AFTER    ",
// a blank line, then for k = 1..NNODES the line (6X,I6,12X,I6) of k and NEWNUM(k).
// Returns 0 or the I/O status of the first failed write.
std::int32_t WRTPRT(std::int32_t iunit, std::int64_t bw0, std::int64_t pr0, std::int64_t bw1,
                    std::int64_t pr1, std::int32_t nnodes,
                    runtime::OneBased<const std::int32_t> newnum);

}  // namespace nivro
