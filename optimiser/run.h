// The optimisation run: the program's single pass of questions, files,
// connectivity, renumbering and output.
#pragma once

#include <cstdint>

namespace nivro {

// Words of the run's work array W(1..2000000).
inline constexpr std::int32_t kWorkWords = 2000000;

// OPTRUN: asks for the FEM input and opens it, the number of nodes, whether to
// write a new interface file and a renumbering file (and their names), reads
// the IDENT card, counts the nodes when asked to, asks whether profile or
// bandwidth matters most, lays out the work array, builds the connectivity in
// core or, for a model whose lists do not fit (level 1 from 18,692 nodes, level
// 2 and above from 1,411), on a scratch MD file of the data handling system,
// renumbers the nodes (level structure, else in core the row table), reports
// bandwidth and profile before and after, and writes the renumbering file and
// the new interface file. Every failure ends the run after its message; the
// new interface file then does not appear (an older one stays), and the
// renumbering file, when opened, stays empty. The scratch MD file is gone at
// every end of the run.
void OPTRUN();

// Test seam: every model takes the out-of-core road (at any level).
void SetOutOfCoreForTest(bool force);

}  // namespace nivro
