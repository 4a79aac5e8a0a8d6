// Start-up services and windup: the start-up sequence of every program
// (PRGBEG) and its windup (PRGEND), the standard units, the stored program
// ident, the print file and the input file, the orderly stop with an exit
// code, and the walkback and windup texts of the internal-error stop.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

// Start-up, once, right after the program has filled its version record:
// the standard units, PRGIDN "PUT" of IDENT, the configuration file (unit
// 99), the print file on the print unit (OPNLOG), the input file on the input
// unit (OPNINP), the banner of STYLE on the print unit, and the installation
// name (the INSTALLATION values of the configuration, joined by blanks within
// 80 characters) stored under INSTALLATION when the configuration gives one.
// ISTAT = 1 when complete; a file that cannot be opened stops the program.
void PRGBEG(std::string_view ident, std::string_view title, std::string_view version,
            std::string_view impl, std::string_view notes, std::string_view reldate,
            std::string_view style, std::int32_t& istat);

// Windup: closes the print unit, and the input unit when INPFILE is set.
// IDENT is not used.
void PRGEND(std::string_view ident);

// Standard units (input 5, print 6 at start). IOP 1 stores INUNIT and PRUNIT,
// IOP 2 returns them; any other IOP does nothing.
void GETUNI(std::int32_t iop, std::int32_t& inunit, std::int32_t& prunit);

// OP beginning with "P" or "p": stores IDENT (cut or padded to 20) unless it is
// blank. Any other OP: IDENT = the stored ident (blank before the first PUT),
// cut or blank-padded.
void PRGIDN(std::string_view op, TextRef ident);

// Opens the print file on IUNIT: "<IDENT>.MLG" (an older one kept as
// "<IDENT>.MLG.bak") unless the value OUTNAME names another file (opened the
// same way, unless it is open already) or is "NOOPEN" (nothing opened). A
// failed open shows "Error opening <name>" and the I/O status text (not in a
// batch run) in error boxes and stops the program with code 1. The print file
// takes each record at once, so that a program killed on the way leaves every
// record written before.
void OPNLOG(std::string_view ident, std::int32_t iunit);

// Opens the file named by the value INPNAME for reading on IUNIT; nothing when
// INPNAME is blank. A failed open stops the program as OPNLOG does.
void OPNINP(std::string_view ident, std::int32_t iunit);

// Ends the program with exit code ICODE after flushing and closing every unit.
[[noreturn]] void STOPRC(std::int32_t icode);

// Writes the walkback text (six lines) on the print unit.
void WALK();

// Writes the windup text " ***** WINDUP DUMMY ROUTINE CALLED" on the print unit.
void WINDUP();

// The lowest key of the keyed table: -2147483647.
std::int32_t LOWKEY();

// Idle hook of the termination test; does nothing.
void IDLHOK();

}  // namespace runtime
