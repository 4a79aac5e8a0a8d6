// Start-up services and windup: standard units, the stop with an exit code,
// and the walkback and windup texts printed by the internal-error stop.
#include "runtime/startup.h"

#include <cstdlib>
#include <string_view>

#include "platform/units.h"

namespace runtime {

namespace {

// Standard units of the program.
struct StandardUnits {
  std::int32_t input = 5;  // command input
  std::int32_t print = 6;  // print file (the log)
};
StandardUnits g_units;

void WritePrintLine(std::string_view line) { platform::WriteRecord(g_units.print, line); }

}  // namespace

// ---- Standard units --------------------------------------------------------

void GETUNI(std::int32_t iop, std::int32_t& inunit, std::int32_t& prunit) {
  if (iop == 1) {
    g_units.input = inunit;
    g_units.print = prunit;
  } else if (iop == 2) {
    inunit = g_units.input;
    prunit = g_units.print;
  }
}

// ---- Stop, walkback and windup ------------------------------------------------

void STOPRC(std::int32_t icode) {
  // Every unit is flushed and closed first, so that the print file is complete.
  platform::CloseAllUnits();
  std::exit(icode);
}

void WALK() {
  WritePrintLine("        ");
  WritePrintLine("        ");
  WritePrintLine(" %PROGRAM WALKBACK BY AUXLIB:WALK:");
  WritePrintLine(" _________________________________");
  WritePrintLine("        ");
  WritePrintLine(" %NOT IMPLEMENTED");
}

void WINDUP() { WritePrintLine(" ***** WINDUP DUMMY ROUTINE CALLED"); }

}  // namespace runtime
