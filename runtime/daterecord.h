// The DATE record of an interface file (when, by which program and where the
// file was written), and the writer of one record: a card, its continuation
// cards and its text lines, in the formatted or the unformatted form.
//
// The DATE record is the card "DATE" with the values 1.0, 0.0, 4.0 (number of
// lines) and 72.0 (their length), then four lines of 72 characters, upper case:
//   columns 1-8 blank, 9-18 a label, 19-38 a value, 39-52 a label, 53-72 a value
//   DATE:     today's date      TIME:          the time HH:MM:SS
//   PROGRAM:  the program ident VERSION:       version, one blank, release date
//   COMPUTER: the computer text INSTALLATION:  the installation name
//   USER:     the user name     ACCOUNT:       the account
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr std::int32_t kDateLineCount = 4;
inline constexpr std::int32_t kDateLineLength = 72;

// Writes the DATE record of this run on IUNIT (IFORM true: formatted).
// PROGRAM (10), VERSION (10) and DATE (11, the release date) fill line 2.
// ISTAT1 and ISTAT2 are those of RECWRT: 0 and 0 when the record is written.
void DATREC(std::int32_t iunit, bool iform, std::string_view program, std::string_view version,
            std::string_view date, std::int32_t& istat1, std::int32_t& istat2);

// Fills NLINE lines of LEN characters, held one after the other in LINES, with
// the DATE record's lines. Every line is blanked first; the four lines are
// filled only when LEN is at least 72 and NLINE at least 4 (columns past 72
// and lines past the fourth stay blank).
// REQUIRES: LINES holds at least NLINE * LEN characters.
void DATTXT(std::string_view program, std::string_view version, std::string_view date,
            std::int32_t nline, std::span<char> lines, std::int32_t len);

// Writes one record on IUNIT (IFORM true: formatted): the card NAME with the
// first four VALUES (missing ones 0.0), then the further values on
// continuation cards with blank names, four a card (the last one padded with
// 0.0), then, for the names "DATE" and "TEXT", ANINT(value 3) text lines and,
// for a name beginning with "TD", ANINT(value 3)/100 + ANINT(value 4)/100 text
// lines. LINES holds the lines one after the other, LEN characters each; each
// is written as its first 72 characters.
// Statuses: ISTAT1 = 0 and ISTAT2 = 0 when every record is written. A failed
// write ends the record: ISTAT1 = its I/O status, ISTAT2 = the number of the
// failed write (1 the card, then the continuation cards, then the lines).
// ISTAT1 = -2 and ISTAT2 = the number of lines asked for, with nothing written,
// when LINES holds fewer lines than the card asks for (or LEN is below 1 while
// lines are asked for).
void RECWRT(std::int32_t iunit, bool iform, std::string_view name, std::span<const float> values,
            std::span<const char> lines, std::int32_t len, std::int32_t& istat1,
            std::int32_t& istat2);

// ---- Where the system values come from ------------------------------------------

// The system values of lines 3 and 4 that the run's identification gives.
struct DateRecordSystem {
  std::string computer;  // computer text of SYSIDN
  std::string user;      // user name of USRINF
  std::string account;   // account of USRINF
};
using DateRecordSystemSource = DateRecordSystem (*)();

// Sets the source of the system values; nullptr (the start) gives blanks.
// The installation name is the value stored under INSTALLATION at start-up.
void SetDateRecordSystemSource(DateRecordSystemSource source);

}  // namespace runtime
