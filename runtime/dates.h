// Dates and times: today's date in the suite's forms, the time of day,
// conversion between YYYYMMDD and DD-MMM-YYYY, and Julian day numbers.
//
// Forms: numeric YYYYMMDD (8) or YYMMDD (6); month-name DD-MMM-YYYY (11) or
// DD-MMM-YY (9) with the month as JAN..DEC; time HH:MM:SS (8).
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

// Today's date YYYYMMDD, cut or blank-padded to DATE's length.
void GETDAT(TextRef date);

// The date part of the clock: YYYYMMDD, cut or blank-padded to DATE's length.
void GETDT8(TextRef date);

// Today's date: DATE is blanked, then filled by DATFMT from YYYYMMDD, so that a
// DATE of 11 or more characters receives DD-MMM-YYYY (fewer stay blank).
void DATTOD(TextRef date);

// The time of day HH:MM:SS. REQUIRES: TIME has 8 characters (a shorter one
// receives the start of the time, a longer one is blank-padded).
void NOWTIM(TextRef time);

// Converts between the forms by the first word of IN (its length L) and OUT's
// length:
//   L 6  (YYMMDD),      OUT >= 9:  DD-MMM-YY
//   L 8  (YYYYMMDD),    OUT >= 11: DD-MMM-YYYY
//   L 9  (DD-MMM-YY),   OUT >= 6:  YYMMDD
//   L 11 (DD-MMM-YYYY), OUT >= 8:  YYYYMMDD
// (a blank first digit of the day becomes 0; an unknown month name gives month
// 00). The rest of OUT is blank-padded. Any other combination, or a numeric
// month outside 01..12, leaves OUT unchanged.
void DATFMT(std::string_view in, TextRef out);

// Day-number service. OP (any case) and DATE1 (YYYYMMDD or DD-MMM-YYYY, any
// case; the text from a blank at position 3 or later on is ignored):
//   "JULIAN"  ISTAT = the Julian day number of DATE1 (20000101 gives 2451545)
//   "DIF"     ISTAT = day number of DATE1 minus that of DATE2 (DATE2 is read)
//   "FORMAT"  ISTAT = 1 for a numeric DATE1, 2 for a month-name one
//   "LONG"    DATE2 = DATE1 as DD-MMM-YYYY (DATE2 blanked first); ISTAT 0
//   "SHORT"   DATE2 = DATE1 as YYYYMMDD, blank-padded; ISTAT 0
// ISTAT = -1 for a date of another form, a month outside 1..12 or a day outside
// 1..31 (every month accepts up to 31), an unknown OP, or a DATE2 too short for
// its result (LONG below 11, SHORT below 8 characters: DATE2 is left blank).
void DATCNV(std::string_view op, std::string_view date1, TextRef date2, std::int32_t& istat);

// ---- Test seam -----------------------------------------------------------------

// A local date and time as the clock gives it.
struct ClockReading {
  std::int32_t year = 0;    // 4 digits
  std::int32_t month = 0;   // 1..12
  std::int32_t day = 0;     // 1..31
  std::int32_t hour = 0;    // 0..23
  std::int32_t minute = 0;  // 0..59
  std::int32_t second = 0;  // 0..59
};

// The local date and time now, as the clock source gives it.
ClockReading ReadClock();

// Where every date and time routine reads "now": the system clock unless a test
// sets another source (for example one that gives a fixed reading). nullptr
// restores the system clock.
using ClockSource = ClockReading (*)();
void SetClockSource(ClockSource source);

}  // namespace runtime
