// Conversions between terminated strings and numbers or dates: strict number
// parsing, a tolerant day-month-year parser, and integer, real and date texts.
#pragma once

#include <cstdint>

#include "runtime/strings.h"

namespace runtime {

// 1 when s is a decimal number ([sign] digits [. digits] [e|E|d|D [sign]
// digits], no leading blanks, trailing white space allowed) strictly within
// the double range. The converted value is stored in *pd even when the text is
// then rejected (trailing characters, overflow); nothing is stored for none,
// blank s or a bad first character. 0 otherwise.
std::int32_t str_to_double(StrRef s, double* pd) noexcept;

// 1 when str_to_double accepts s and the value lies strictly within the single
// range; *pf is set only then.
std::int32_t str_to_float(StrRef s, float* pf) noexcept;

// 1 when str_to_double accepts s and the value is integral and strictly between
// -2147483647 and 2147483647 ("12.0" and "1.2e1" give 12); *pi set only then.
std::int32_t str_to_int(StrRef s, std::int32_t* pi) noexcept;

// 1 when s is a date day, separator, month (1..12 or a leading part of an
// English or Scandinavian month name), separator, year; the three are set only
// then. No range applies to the day; the year is not widened; whatever follows
// the year is ignored.
std::int32_t date_parse(StrRef s, std::int32_t* pday, std::int32_t* pmonth,
                        std::int32_t* pyear) noexcept;

// The decimal text of i; none when memory runs out.
String int_text(std::int32_t i) noexcept;

// x written with the single- / double-precision default format ("%.Ng" with N
// from the arithmetic's precision, unless set) and tidied by real_text_tidy.
String real_text_single(double x) noexcept;
String real_text_double(double x) noexcept;

// Set the default format of real_text_single / real_text_double to a copy of
// fmt; with none, compute it afresh. Returns 1 when set; 0 (nothing changed)
// when fmt is not a printf format with exactly one floating conversion
// (e, E, f, F, g, G, a, A) and no "*", or memory runs out.
std::int32_t real_format_single(StrRef fmt) noexcept;
std::int32_t real_format_double(StrRef fmt) noexcept;

// The tidied copy of a written real: trailing zeros of the mantissa dropped,
// the mantissa ending in ".0" or ".<digits>", an all-zero exponent dropped
// ("2" -> "2.0", "1e+020" -> "1.0e+020", "100" -> "100.0"). A text without any
// digit (inf, nan) is copied as it is. None for none or when memory runs out.
String real_text_tidy(StrRef t) noexcept;

// "DD-MON-YYYY" (day in two digits, three capitals, the year in as many digits
// as it has); none unless 1 <= day <= 31, 1 <= month <= 12 and year >= 1.
String date_text(std::int32_t day, std::int32_t month, std::int32_t year) noexcept;

}  // namespace runtime
