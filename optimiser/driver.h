// The program's spine: the version record, the registration of the main
// routine and the version routine, the main routine AppMain and the driver
// that sets the defaults, initialises the modules and runs the optimisation.
#pragma once

#include <string_view>

#include "runtime/text.h"

namespace nivro {

// OPTVRS: the version record: ident "NIVRO", title "Interface file
// optimalization program", version "5.8-04", implementation update and notes
// blank, release date "18-JAN-2011", each copied blank-padded.
void OPTVRS(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
            runtime::TextRef impupd, runtime::TextRef notes, runtime::TextRef date);

// OPTREG: registers OPTVRS as the version routine "VERSION_0" and AppMain
// under "AppMain".
void OPTREG();

// AppMain: fills the version record, runs the start-up services (print file
// NIVRO.MLG, banner "SHORT"), the driver, and the windup.
void AppMain();

// OPTDRV: OPTDEF, OPTINI(IDENT, VERSION), then the optimisation run OPTRUN.
void OPTDRV(std::string_view ident, std::string_view version);

// OPTINI: the message module on unit 6 (5 stars, default severity 2), the
// command line interface (3 tries, command unit 5, echo unit 6), the graphics
// kernel (error-message unit 67), the presentation set-up with the program's
// saved picture parameters, and the table of node-carrying records.
void OPTINI(std::string_view ident, std::string_view version);

}  // namespace nivro
