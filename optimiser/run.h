// The optimisation run: the program's single pass of questions, files,
// connectivity, renumbering and output.
#pragma once

#include <cstdint>

#include "runtime/onebased.h"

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
// the new interface file. Both outputs are written aside and take their names
// only when both are complete (optimiser/femfiles.h). Every failure ends the
// run after its message; neither output then appears and older files of their
// names stay as they were. The scratch MD file is gone at every end of the run.
void OPTRUN();

// Exit status of a run that ended without every output it was asked for.
inline constexpr int kExitRunFailed = 3;

// The program's exit status after OPTRUN: 0 when the run wrote every output
// that was asked for (none asked for: the run went to its end), else
// kExitRunFailed.
int RunExitStatus();

// The in-core level-structure driver that OPTRUN calls, with GPSREN's arguments
// (optimiser/levelstructure/levelstructure.h). GPSREN unless a test sets another,
// for example one that fails so that an ordinary model takes the row-table path;
// nullptr restores GPSREN.
using LevelStructureDriver = void (*)(
    std::int32_t n, runtime::OneBased<std::int32_t> degree,
    runtime::OneBased<const std::int32_t> rstart, runtime::OneBased<std::int32_t> connec,
    std::int32_t ifile, std::int32_t optpro, std::int32_t wrklen,
    runtime::OneBased<std::int32_t> permut, runtime::OneBased<std::int32_t> work,
    std::int64_t& bandwd, std::int64_t& profil, std::int32_t& error, std::int32_t& space);
void SetLevelStructureDriver(LevelStructureDriver driver);

// The decision of OPTRUN between in core and out of core, from the superelement
// level, the number of nodes and LIM (1,999,998 - 7N). By default the program's rule
// (level 1: 100 NNODES > LIM; level 2 and above: NNODES^2 > LIM; never at level 0);
// a test may set another, for example one that sends every model out of core;
// nullptr restores the rule.
using OutOfCoreDecision = bool (*)(std::int32_t slevel, std::int64_t nnodes, std::int64_t lim);
void SetOutOfCoreDecision(OutOfCoreDecision decision);

}  // namespace nivro
