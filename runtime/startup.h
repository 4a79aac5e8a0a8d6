// Start-up services and windup: the standard units, the orderly stop with an
// exit code, and the walkback and windup texts of the internal-error stop.
#pragma once

#include <cstdint>

namespace runtime {

// Standard units (input 5, print 6 at start). IOP 1 stores INUNIT and PRUNIT,
// IOP 2 returns them; any other IOP does nothing.
void GETUNI(std::int32_t iop, std::int32_t& inunit, std::int32_t& prunit);

// Ends the program with exit code ICODE after flushing and closing every unit.
[[noreturn]] void STOPRC(std::int32_t icode);

// Writes the walkback text (six lines) on the print unit.
void WALK();

// Writes the windup text " ***** WINDUP DUMMY ROUTINE CALLED" on the print unit.
void WINDUP();

}  // namespace runtime
