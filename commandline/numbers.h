// Number texts of the questions: reading an answer as a real or an integer,
// and the short text of a real that goes into the log.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cli {

// TEXT read as one real input field (sign, digits, optional point, exponent by
// E or D, blanks ignored). IERR 0; -3 when TEXT holds no digit; a positive I/O
// status when it is not a number (value 0). A blank text gives 0 with IERR 0.
double NUMPAR(std::string_view text, std::int32_t& ierr);

// NUMPAR as a single-precision real.
float REAPAR(std::string_view text, std::int32_t& ierr);

// TEXT as an integer: IERR as NUMPAR; -1 when the magnitude is above the
// largest integer (INICMD's bound, at most 2147483647); -2 when it has a
// fraction (the value truncated).
std::int32_t INTPAR(std::string_view text, std::int32_t& ierr);

// VALUE as G24.7, left-justified, with the zeros at the end of the fraction
// dropped (one digit after the point stays) and an exponent "E+00" dropped:
// 5.0 gives "5.0", 1.0E10 gives "0.1E+11".
std::array<char, 24> REATXT(float value);

}  // namespace cli
