// Message module: a buffer of 24 message lines with "$" value fields, issued
// with a severity to the message window and the print file; the internal-error
// stop (SYSERR) and the misuse report (MSGILL).
//
// Typical use: MSGPUT("NUMBER OF NODES: $$$$$$"); MSGFIN(n); MSGUSE(0);
// The module is initialised once with MESSAG(6, nstars, mstaru) and MSGDSU(2).
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

// Buffer geometry.
inline constexpr std::int32_t kMsgMaxLines = 24;
inline constexpr std::int32_t kMsgLineLength = 80;
inline constexpr std::int32_t kMsgBufferLength = kMsgMaxLines * kMsgLineLength;  // 1920

// Initialises the module on print unit IUNIT with a star prefix of NSTARS and
// the highest severity MSTARU. MSTARU above 10 is set to 10, NSTARS below MSTARU
// is set to MSTARU (both reported, not fatal, and corrected in place). Empties
// the buffer, resets the suppression counters, thresholds error 4 / warning 2,
// default severity 0.
void MESSAG(std::int32_t iunit, std::int32_t& nstars, std::int32_t& mstaru);

// Adds TEXT as one new line; a text longer than 80 characters is split into
// lines joined by " &" / "& ". A full buffer is first emptied (reported, not fatal).
void MSGPUT(std::string_view text);

// Appends TEXT to the last line after NBLANK blanks; what does not fit before
// column 78 - NSTARS goes to new lines (split at a blank where possible).
void MSGAPP(std::int32_t nblank, std::string_view text);

// Appends the integer I, without leading blanks, after NBLANK blanks.
void MSGAIN(std::int32_t nblank, std::int64_t i);

// Puts the integer I right-justified into the next "$" field (stars when it
// does not fit); without a field it is appended after one blank, and the
// misuse block is printed (not fatal).
void MSGFIN(std::int64_t i);
void MSGIFD(std::int64_t i);

// Puts TEXT left-justified into the next "$" field (stars when it is longer
// than the field); without a field it is appended after one blank.
void MSGFTX(std::string_view text);

// Adds the text of I/O status IOSTAT (IOSTXT) as a new line.
void MSGOPR(std::int32_t iostat);

// Issues the buffer and empties it. ISEV: 0..98 severity (capped at MSTARU),
// 100.. severity ISEV-100 with the error box for errors, -1 the default
// severity, 99 the default severity with the box flag, -100 a plain message
// without stars. A suppressed severity discards the buffer.
void MSGUSE(std::int32_t isev);

// Takes the first line out of the buffer: LINE = the line (cut or padded),
// LEN = its trimmed length; an empty buffer gives blanks and LEN = -1.
void MSGPOP(TextRef line, std::int32_t& len);

// Empties the buffer.
void MSGCLR();

// Suppression levels: "OFF" raises the counters of severities 0..LEVEL, "ON"
// lowers them (an ON without a matching OFF is reported), "RESET" clears the
// counters of severities 0..MSTARU-1. Any other option stops the program.
void MSGLVL(std::string_view option, std::int32_t level);

// Sets the error and warning thresholds; ignored (and reported) unless IWAR < IERR.
void MSGSEV(std::int32_t ierr, std::int32_t iwar);

// Sets the default severity, clamped to 0..MSTARU (a clamped value is reported).
void MSGDSU(std::int32_t lstaru);

// IFLAG 0 marks the module initialised; any other value stops the program
// when MESSAG has not run.
void MSGICK(std::int32_t iflag);

// Routing of one line or of the end of a message. CODE -1: TEXT is a line
// (to the journal hook when KIND >= 0, to the message window when it is
// active, and to the print unit). CODE 0..2, 100..102 (any code >= 0 whose
// remainder by 100 is 0..2): end of a message of class information/warning/
// error, 100 added for the box flag; an error with the box flag (102) shows
// the message's first line in an error box. Any other CODE (110, 3, below -1)
// does nothing, and the lines of the message stay kept.
void MSGOUT(std::int32_t code, std::int32_t kind, std::string_view text);

// Writes TEXT to the print unit as records of one blank and the text, split at
// line feeds. Nothing is written when the print unit was not open at the first call.
void MSGWRT(std::string_view text);

// Finds the next "$" field from the scan position on. LINE and START are its
// line and column, WIDTH its width, NDEC its decimals, LETTER one of 'I', 'F',
// 'E', 'G', or ' ' when no field was found (reported, not fatal). A field that
// ends in a second letter stops the program.
void FINDLC(std::int32_t& line, std::int32_t& start, std::int32_t& width, std::int32_t& ndec,
            char& letter);

// Internal-error stop: prints "SYSTEM ERROR IN ROUTINE:" with ROUTINE and the
// buffer, shows the error box, prints the windup and walkback texts and ends
// the process with exit code 1 (every unit flushed and closed).
[[noreturn]] void SYSERR(std::string_view routine);

// Misuse report: ROUTINE "NO ABORT" disarms the stop for the next report.
// Otherwise prints the misuse block (routine, TEXT with IVALUE, the buffer) on
// the standard print unit and, unless disarmed, stops with exit code 1.
void MSGILL(std::string_view routine, std::string_view text, std::int64_t ivalue);

// Journal copy of message lines (LOGMSG of the command line interface), set by
// that layer when it starts; nullptr (the default) drops the copy.
using LogMessageHook = void (*)(std::int32_t kind, std::string_view text);
void SetLogMessageHook(LogMessageHook hook);

}  // namespace runtime
