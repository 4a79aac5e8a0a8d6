// Line printing of the data handling system on its print unit IW: Fortran-style
// integer fields and the common error-report heading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quardo {

// The integer right-justified in `w` columns (w stars when it does not fit).
std::string Iw(std::int64_t v, int w);
// The integer with leading zeros in `w` columns (Iw.w).
std::string Iz(std::int64_t v, int w);

// Writes one line on the print unit IW.
void Put(std::string_view line);
// Three blank lines and " *** ERROR RETURN FROM <name> ***".
void PutErrorReturn(std::string_view name);
// A blank line and "     ERROR FLAG =" with the flag in `w` columns.
void PutErrorFlag(std::int32_t flag, int w = 3);

}  // namespace quardo
