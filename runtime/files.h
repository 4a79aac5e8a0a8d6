// Opening and closing files by directory, name and extension, with the backup
// rule for new files, and the small text routines of the environment library.
//
// The open routines never stop the program and print nothing: the caller gets
// the I/O status of the record-file run time (0 success, see platform/iostat.h;
// runtime::IOSTXT gives its text) and reports it.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

// ---- Opening -----------------------------------------------------------------

// General sequential OPEN of unit IUNIT on the file DIR + NAME + EXT (FILNAM).
// FORM: "FORMATTED", "UNFORMATTED" or "IEEE-UNFORMATTED" (= "UNFORMATTED"),
// optionally followed by "=" and a record length in the next four characters
// ("UNFORMATTED=0128"). STATUS (first 10 characters, upper case):
//   OLD      the file must exist
//   READ     as OLD, read only
//   APPEND   as OLD, positioned at the end
//   NEW      an existing file is first renamed to its name + ".bak" (an older
//   PRINT    backup is removed), then a new file is created
//   SCRATCH  an unnamed file that is gone when closed or when the process ends
//   UNKNOWN  opened if it exists, created otherwise
// IOSTAT = 0 on success, else the run time's status (29 file not found, 601
// file exists, ...). After a successful open other than APPEND the file is at
// its start. A status word other than these, a form word other than the three,
// or a record length that does not read as a number opens nothing and gives
// IOSTAT 45 (keyword value error); a blank file name with a named status, or
// one longer than 255 characters, gives 43. NEW never moves a directory away:
// the open of a directory fails.
void OPNFIL(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::string_view form,
            std::int32_t& iostat);

// OPNFIL with the caller's STATUS (used for the interface files).
void OPNOLD(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::string_view form,
            std::int32_t& iostat);

// OPNFIL with form "FORMATTED"; status NEW is passed on as PRINT.
void OPNPRT(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::int32_t& iostat);

// OPNFIL of an unnamed scratch file with the given form word.
void OPNSCR(std::int32_t iunit, std::string_view form, std::int32_t& iostat);

// OPNFIL with form "FORMATTED". After a successful open with status APPEND or
// NEW it writes the three header lines
//   %%
//   %% OPENED DATE: DD-MMM-YYYY  HH:MM:SS
//   %%
// and IOSTAT becomes the status of a failed header write.
void OPNAPP(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::int32_t& iostat);

// Direct-access OPEN of DIR + NAME + EXT. RECL counts 4-byte words when FORM is
// "UNFORMATTED" (the file's records are 4 x RECL bytes), characters when it is
// "FORMATTED". STATUS: OLD, NEW (with the backup rule), UNKNOWN or SCRATCH (no
// name). IOSTAT as for OPNFIL; a RECL below 1 or too large gives 45. The unit is
// not rewound.
void OPNDAC(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::int32_t recl,
            std::string_view form, std::int32_t& iostat);

// OPNDAC of an unnamed direct-access scratch file.
void OPNDIR(std::int32_t iunit, std::int32_t recl, std::string_view form, std::int32_t& iostat);

// FULL = DIR, NAME and EXT, each without its trailing blanks and NULs (leading
// blanks stay), joined with nothing between them, cut to FULL's length and
// blank-padded. DIR must end with its separator, EXT must begin with its dot.
void FILNAM(std::string_view dir, std::string_view name, std::string_view ext, TextRef full);

// Renames file OLD to NEW (both trimmed of trailing blanks and NULs), removing
// an existing NEW first. ISTAT: 0 renamed, 1 OLD does not exist (nothing done),
// -1 the rename failed, -2 a name longer than 255 characters. Names resolve
// without regard to letter case, so NEW replaces a backup that differs only in
// case.
void BAKREN(std::string_view old_name, std::string_view new_name, std::int32_t& istat);

// ---- Closing -----------------------------------------------------------------

// CLOSE of IUNIT with its default disposition (a scratch file is deleted);
// IOSTAT = the I/O status (closing a unit that is not open is 0). The five
// names are the same routine under the names their callers use.
void CLSUNI(std::int32_t iunit, std::int32_t& iostat);
void CLSDIR(std::int32_t iunit, std::int32_t& iostat);
void CLSGEN(std::int32_t iunit, std::int32_t& iostat);
void CLSFIL(std::int32_t iunit, std::int32_t& iostat);
void CLSPRU(std::int32_t iunit, std::int32_t& iostat);

// ---- Small text routines -----------------------------------------------------

// Turns a..z into A..Z in place; other characters are unchanged.
void UPCASE(TextRef text);

// The upper case of C's first character (a..z only); a blank for an empty C.
char UPCHAR(std::string_view c);

// When TEXT holds no letter a..z, every A..Z whose preceding character is not a
// blank becomes lower case ("NODE NUMBER" -> "Node Number"); a text with any
// lower-case letter is left as it is.
void INICAP(TextRef text);

// Position of the last character that is neither blank nor NUL; 0 when none.
std::int32_t LENTRM(std::string_view text);

// Position of the first character that is neither blank nor NUL; -1 when none.
std::int32_t FSTCHR(std::string_view text);

// Registers a name for a key ("PUT-IDENT", "PUT-MD-FILE-01"); does nothing here.
void PUTNAM(std::string_view key, std::string_view name);

}  // namespace runtime
