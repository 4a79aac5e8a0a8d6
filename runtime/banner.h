// Start banner: a big-letter heading with the suite name and the program, a
// block of labelled identification lines, the program's notes and the
// installation's address lines, built in a page of 70 lines of 131 characters
// and written line by line; and BIGLET, which draws a text in a 7-row font.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

inline constexpr std::int32_t kBannerLines = 70;
inline constexpr std::int32_t kBannerColumns = 131;
inline constexpr std::int32_t kBigLetterRows = 7;

// Writes the banner of style STYLE (trailing blanks ignored, compared exactly)
// on unit IUNIT:
//   "NONE"                         nothing
//   "SHORT" / "SHORT/SMALL"        79 columns, no page eject (/SMALL: small heading)
//   "NARROW" / "NARROW/SMALL"      79 columns, "1" in column 1 of line 1
//   "LONG" / "WIDE"                131 columns, page eject
//   any other                      LONG in a batch run, else SHORT
// Each line is written as one record up to its last non-blank character (at
// least one character, at most the print width), through BANLIN when IUNIT is
// the print unit; in upper case when the configuration's LETTER-CASE is UPPER.
void BANNER(std::int32_t iunit, std::string_view ident, std::string_view title,
            std::string_view version, std::string_view impl, std::string_view notes,
            std::string_view reldate, std::string_view style);

// Draws TEXT (up to its last non-blank character) in big letters with the
// character PEN into the 7 ROWS, which are blanked first and must be of equal
// length. Letters are raised to capitals; a character outside A..Z, 0..9, "."
// and blank is skipped. Glyphs are 7 columns wide ("K" 6, "1" and "." 5) with
// two blank columns between them; drawing stops at the first glyph that does
// not fit. NCOL = the number of columns used (0 for an empty TEXT).
// REQUIRES: ROWS holds 7 texts.
void BIGLET(std::string_view text, char pen, std::span<const TextRef> rows, std::int32_t& ncol);

// FLAG 0: writes TEXT as one record on the print unit; any other FLAG: nothing.
void BANLIN(std::int32_t flag, std::string_view text);

}  // namespace runtime
