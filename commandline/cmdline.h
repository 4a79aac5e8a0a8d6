// Command lines, characters and parameters: the next parameter of the current
// command line for a question, reading a new line when the line is used up.
//
// Protocol: a caller calls TRMNAT between two calls of GETPAR; GETPAR stops
// the program through SYSERR("GETPAR") otherwise, and when the command has
// been terminated.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace cli {

// Gives the next parameter of the command line in CLICOM (parameter text and
// length), reading a new line (after showing PROMPT) when the line is used up.
// ISTAT 1: the parameter ended at an unquoted "?" (help request); 0 otherwise,
// also after ".." (the command is then terminated: command alive 0).
void GETPAR(std::string_view prompt, std::int32_t& istat);

// Next character of the command line: CH, with NQUOTE the apostrophes consumed
// with it; INQUOTE is the caller's inside-quote flag, updated. Separators come
// back as "," (also at the end of the line), ";" or one blank for a run of blanks.
void GETCAI(char& ch, std::int32_t& nquote, std::int32_t& inquote);

// Reads one line from KUNIT (the graphical command input first). ISTAT 1 at the
// end of input; 0 when a line was read or IOSTAT > 0 (a read error). A line
// other than a "!" line is upper-cased when the case option asks for it and
// has its tabs turned into blanks.
void RDLINE(std::int32_t kunit, runtime::TextRef line, std::int32_t& istat, std::int32_t& iostat);

// Writes a blank and PROMPT on KUNIT without ending the line, when the echo
// switch is on.
void PRMOUT(std::int32_t kunit, std::string_view prompt);

// True while no command input file is being read (the terminal's lines).
bool TTYINP();

}  // namespace cli
