// Configuration file of the suite: found through the suite's ini files, read
// with its "@" include files into a table of at most 2000 lines of 70
// characters, and looked up by key (INSTALLATION, LOCAL-ADDRESSES,
// LETTER-CASE, the MSIZE keys).
//
// Record layout: column 1 "." marks a comment; columns 3..72 are the line. A
// line whose first character is not blank starts a key (its first word);
// a line starting with a blank continues the key above. "@name" names an
// include file; "CONFIG-OPTIONS" sets READALL/NOREADALL and PRINT/NOPRINT.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

inline constexpr std::int32_t kCnfMaxLines = 2000;
inline constexpr std::int32_t kCnfLineLength = 70;

// IDENT "GET-STATUS": ISTAT = 1 when the file was read before, else -1.
// Otherwise reads the configuration file on unit IUNIT for program IDENT:
// candidates in turn (a file named by MORVENTA_PSW / TALVO_PSW, else
// <home>/etc/lconfig.cfg followed by <home>/etc/k47cnfg or
// /opt/talvo//etc/k47cnfg), include files appended, MSIZE- keys of other
// programs dropped (unless READALL), each opening recorded in the message list
// CFGFIL. ISTAT 0, or the negated I/O status of the last failed opening when no
// candidate opened. With PRINT on, the table is dumped to "config.dbg".
void RDCONF(std::int32_t iunit, std::string_view ident, std::int32_t& istat);

// Looks KEY (trailing blanks dropped) up among the table's key lines; all
// NMAX VALUES are blanked first, NFOUND = the number filled.
//   "GET"      the words after the key on its line, then the words of its
//              continuation lines, one word a value;
//   "GET-TAIL" VALUES(1) = the text after the key and one blank;
//   "IDENTS"   the first word of every key line.
// A word starting with an apostrophe or a double quote runs to the same quote
// and may hold blanks (the quotes are dropped).
void CNFGET(std::string_view op, std::string_view key, std::span<const TextRef> values,
            std::int32_t nmax, std::int32_t& nfound);

// TOKEN = the N-th (1-based) word of LINE, blank when there is none. Words are
// separated by blanks; a quoted word as for CNFGET. OP is not used.
void CNFTOK(std::string_view op, std::string_view line, std::int32_t n, TextRef token);

// VALUE = the value of KEY in SECTION of ini file FILE (the three without
// trailing blanks); blank when it is not there.
void INIVAL(std::string_view section, std::string_view key, std::string_view file,
            TextRef value);

// DIR = the suite's home directory: MORVENTA_HOME of [General] in
// morventa.ini, else TALVO_HOME of [Talvo] in talvo.ini; blank when neither.
void HOMDIR(TextRef dir);

}  // namespace runtime
