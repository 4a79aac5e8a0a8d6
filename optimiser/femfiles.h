// Opening the interface and renumbering files: the questions for their names,
// the opens with a new question after a failure, the node count of the input,
// and the safe hand-over of the new interface file.
//
// The new interface file is never written in place: unit 16 is opened on a
// temporary file in the directory of the output, and CommitFemOutput puts it
// under the output's name (an existing file of that name becomes NAME.bak)
// only when the whole file is written. When the output name equals the input
// name, the temporary file replaces the input. A run that ends before, or a
// program stop on the way (a fatal input error), leaves the temporary file
// removed and every existing file as it was.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace nivro {

// Length of a file name answer.
inline constexpr std::int32_t kFileNameLength = 52;

// OPEFEM: STATUS "OLD" asks "FEM INPUT FILE NAME" (no default) and opens the
// input on IUNIT; any other status asks "FEM OUTPUT FILE NAME" with NAME (the
// input name) as default and opens the new interface file on IUNIT. NAME
// carries the default in and the answer out; the default extension ".FEM" is
// added. A failed open is reported (message 1 and the I/O status text) and the
// question is asked again. Returns when a file is open or the dialogue was
// terminated (TRMNAT true). A NAME longer than 52 characters is an internal
// error (message 5, SYSERR "OPEFEM").
void OPEFEM(std::int32_t iunit, runtime::TextRef name, std::string_view status,
            std::string_view form);

// OPEPRT: asks "OUTPUT FILE NAME" with NAME as default and opens the renumbering
// file on IUNIT (extension ".PRT", status NEW: an existing file becomes a
// backup), asking again after a failed open, until the open succeeds or the
// dialogue is terminated. A NAME longer than 52 characters: SYSERR "OPEPRT".
void OPEPRT(std::int32_t iunit, runtime::TextRef name);

// CNTNOD: COUNT = the number of GCOORD cards from the present position of the
// FEM input to IEND (text lines and TD records passed over as records).
void CNTNOD(std::string_view form, std::int32_t& count);

// Puts the completed new interface file in place: closes its unit (IUNIT),
// then renames the temporary file over the input (same name) or, after the
// backup rule, to the output's name. Returns 0, or the I/O status of a failed
// close, or -1 when the rename or the backup of an older output failed; on
// failure the temporary file is removed, a failure is reported, and the input
// and any older output stay as they were.
std::int32_t CommitFemOutput(std::int32_t iunit);

// Drops an unfinished new interface file: closes IUNIT and removes the
// temporary file. Does nothing when no output is pending.
void DiscardFemOutput(std::int32_t iunit);

}  // namespace nivro
