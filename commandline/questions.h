// Questions: one of a list of alternatives (with abbreviation matching and,
// on request, an integer in its place), a text, or a real number. Each takes
// the next parameter of the command line, shows a listing on "?", and asks
// again after a bad answer, at most the tries given to INICMD.
//
// After every question the caller calls TRMNAT; a true result means the command
// was terminated and the question's result was not set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace cli {

// Asks for one of ALTS. DEFAULT is the index offered for an empty answer (0:
// none). On success CHOSEN = the 1-based index of the alternative, or 0 when an
// integer was given in integer mode (GETALI returns it). When the command is
// terminated CHOSEN is not set.
void NXTALT(std::int32_t& chosen, std::int32_t deflt, std::string_view prompt,
            std::span<const std::string_view> alts);

// The next NXTALT admits an integer in place of an alternative.
void SETALI();
// The integer given in place of an alternative.
std::int32_t GETALI();

// The next question offers (DFLTON) or does not offer (NODFLT) a default.
// Every question ends with the default on.
void DFLTON();
void NODFLT();

// Retry step after a bad answer: takes back the last N answers (N >= 1). On the
// terminal the rest of the line is dropped and a new line is read; from a
// command input file the next question aborts the command.
void NEWTRY(std::int32_t n);

// OUT = the prompt trimmed, then "? " without a default (IDFLT 0), else "? /",
// DEFTXT from its first to its last non-blank character, and "/ ". PLEN = the
// length used (at most OUT's length).
void PRMTXT(runtime::TextRef out, std::int32_t& plen, std::string_view prompt,
            std::string_view deftxt, std::int32_t idflt);

// Matches TEXT against ALTS without regard to case; "-" in TEXT skips to the
// next hyphen of an alternative. Returns the index of an exact match, of the
// only match, or of the only match that does not run past the alternative's
// end; else minus the number of matches (0: none).
std::int32_t ALTMAT(std::string_view text, std::span<const std::string_view> alts);

// True when TEXT abbreviates ALT (matches it without running past its end).
bool ABBMAT(std::string_view text, std::string_view alt);

// Asks for a text. TEXT receives the answer (cut to its length), NCHAR its
// length. With the default on, an empty answer takes DEFTXT.
void NXTTXT(runtime::TextRef text, std::int32_t& nchar, std::string_view deftxt,
            std::string_view prompt);

// Asks for a real number; with the default on, an empty answer takes DEFAULT.
void NXTREA(float& value, float deflt, std::string_view prompt);

}  // namespace cli
