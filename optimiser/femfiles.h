// Opening the interface and renumbering files: the questions for their names,
// the opens with a new question after a failure, the node count of the input,
// and the safe hand-over of the two outputs.
//
// Neither output is written in place: its unit (16 the new interface file, 17
// the renumbering file) is opened on a temporary file ".NAME.nivro-PID.tmp" in
// the directory of the output, and CommitOutputs puts it under the output's
// name (an existing file of that name becomes NAME.bak) only when the whole
// file is written. When the new interface file names the input (by the same
// answer, or by any other path or link that reaches the same file), the
// temporary file replaces the input: the file a symbolic link names (the link stays),
// with the input's permission bits, the input kept as NAME.bak. A run that
// ends before, a program stop on the way (a fatal input error), and SIGINT,
// SIGTERM or SIGHUP leave the temporary files removed and every existing file
// as it was. Only kill -9 can leave a temporary file of this form behind.
#pragma once

#include <cstdint>
#include <span>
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
// question is asked again. A name holding a control character (a NUL, say) is
// such a failed open (43), and so is the input's name as output when the user
// may not write the input (600). Returns when a file is open or the dialogue
// was terminated (TRMNAT true). A NAME longer than 52 characters is an
// internal error (message 5, SYSERR "OPEFEM").
void OPEFEM(std::int32_t iunit, runtime::TextRef name, std::string_view status,
            std::string_view form);

// OPEPRT: asks "OUTPUT FILE NAME" with NAME as default and opens the renumbering
// file on IUNIT (extension ".PRT", formatted, written aside as above), asking
// again after a failed open, until the open succeeds or the dialogue is
// terminated. A NAME longer than 52 characters: SYSERR "OPEPRT".
void OPEPRT(std::int32_t iunit, runtime::TextRef name);

// CNTNOD: COUNT = the number of GCOORD cards from the present position of the
// FEM input to IEND (text lines and TD records passed over as records).
void CNTNOD(std::string_view form, std::int32_t& count);

// The name the pending output of IUNIT is to take ("" when none is pending).
std::string_view PendingOutputName(std::int32_t iunit);

// Puts the completed outputs in place, all or none: with the termination
// signals held throughout, closes every unit, then renames each temporary file
// over the input (same name: the input becomes NAME.bak) or, after the backup
// rule, to the output's name. When one output cannot be put in place, those
// already placed are taken back (their older file returns to its name; an
// older NAME.bak it replaced is not restored). Returns 0 (also when none is
// pending), or the I/O status of a failed close, or -1 when a rename or a
// backup failed; on failure every temporary file is removed, the failure is
// reported with the file's name (WHAT names the kind of file), and the input
// and every older output are in their places.
struct OutputToCommit {
  std::int32_t unit;
  std::string_view what;
};
std::int32_t CommitOutputs(std::span<const OutputToCommit> outputs);

// CommitOutputs of the one output of IUNIT.
std::int32_t CommitOutput(std::int32_t iunit, std::string_view what);

// Drops an unfinished output of IUNIT: closes the unit and removes the
// temporary file. Does nothing when no output is pending.
void DiscardOutput(std::int32_t iunit);

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary files of the
// pending outputs before they end the program.
void RemoveOutputsOnInterrupt();

}  // namespace nivro
