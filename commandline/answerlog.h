// Log of answers: the logged line of full-form answers, its echo on the
// terminal, and the journal (a command log in the form of a command input file).
#pragma once

#include <cstdint>
#include <string_view>

namespace cli {

// Puts N apostrophes and CH into the logged line (flushing it first when it is
// full) and CH into the parameter text. N is set to 0.
void PUTCAR(char ch, std::int32_t& n);

// Replaces the last parameter of the logged line by its full form TEXT, quoted
// when NEEDQT says so.
void FULLOG(std::string_view text);

// Flushes the completed part of the logged line (printed when the terminal is
// read, written to the journal when it is on) and the buffered journal lines.
void LOGFLS();

// Message line for the journal (the message module's hook): KIND 2 and 1 are
// buffered as comments "%% " and "%  ", KIND 0 is written as a line of its own.
// Only with the journal on.
void LOGMSG(std::int32_t kind, std::string_view text);

// Appends the first word of TEXT to the logged line as a parameter of its own.
void LOGTXT(std::string_view text);

// Writes a comment line of the input to the journal when it is on: the whole
// line, less its first character when that is a blank.
void JournalComment(std::string_view line);

// Switches the journal off.
void JRNOFF();

// True when a full form must be put in apostrophes: it holds "$", ".." or ";",
// is empty, or has a blank between non-blank characters.
bool NEEDQT(std::string_view text);

}  // namespace cli
