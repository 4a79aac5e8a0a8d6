// Command input files and the termination test: answers read from a command
// input file before the terminal (argument COMMAND-FILE) or from an input file
// in the terminal's place (argument INPUT), the FORCED-EXIT switch, and TRMNAT,
// which the caller runs after every question.
#pragma once

#include <cstdint>
#include <string_view>

namespace cli {

// Opens the answers' file named by the arguments: INPUT on the command unit in
// the terminal's place, else COMMAND-FILE on IUNIT with the default extension
// EXT (not added when the name already ends with it, in any case). Reports
// what was opened (severity 0) or not found (severity 2); a missing file
// leaves the terminal in use. The program passes 68 and ".JNL".
void OPNCMD(std::int32_t iunit, std::string_view ext);

// Termination test, called after every question: looks for an abort by the
// user and returns true when the command has been terminated (abort, "..",
// end of the terminal's input, tries used up).
bool TRMNAT();

// FORCED-EXIT switch: "ON" sets it, "OFF" clears it, any other text only asks.
// Returns the switch after the call; its first value is the argument FORCED-EXIT.
bool FRCEXT(std::string_view opt);

// Reads the next lines from KUNIT (a command input file): lines left NLINES.
void CMDSET(std::int32_t kunit, std::int32_t nlines);

// Back to the terminal: the command unit, lines left -1.
void TTYSET();

// ISW 0: graphical command mode off and prompt echo on.
void GRFOFF(std::int32_t isw);

}  // namespace cli
