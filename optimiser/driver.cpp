// The program's version record, registration, main routine and driver.
#include "optimiser/driver.h"

#include <array>
#include <cstdint>

#include "commandline/pickservices.h"
#include "commandline/state.h"
#include "graphics/drivers/install.h"
#include "graphics/kernel/init.h"
#include "optimiser/optuni.h"
#include "optimiser/run.h"
#include "runtime/messages.h"
#include "runtime/registry.h"
#include "runtime/startup.h"

namespace nivro {
namespace {

// The main routine's copy of the version record.
struct VersionRecord {
  // The widths count as data: AppMain passes each array with its full size and no terminating
  // zero. The date's 11 characters exactly fill their field.
  char ident[10];
  char title[100];
  char version[10];
  char impupd[10];
  char notes[100];
  char date[11];
};
VersionRecord g_version;

// The saved picture parameters handed to the presentation set-up.
struct PictureParameters {
  std::array<float, 3> r3{0.5f, -1.0f, 0.5f};
  // Twelve values are listed, so the other 13 are zero; likewise rpar lists 8 of its 25.
  std::array<std::int32_t, 25> ipar{8, 19, 11, 17, 19, 19, 2, 11, 8, 5, 5, 5};
  std::array<std::int32_t, 10> isw{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<float, 25> rpar{4.0f, 7.5f, 20.0f, 10.0f, 4.0f, 10.0f, 0.0f, 4.0f};
};
PictureParameters g_picture;

// OPTREG registers this routine, so a call through the registry runs the same sequence as a direct
// AppMain.
void AppMainRoutine() { AppMain(); }

}  // namespace

void OPTVRS(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
            runtime::TextRef impupd, runtime::TextRef notes, runtime::TextRef date) {
  ident.assign("NIVRO");
  title.assign("Interface file optimalization program");
  version.assign("5.8-04");
  impupd.assign("");
  notes.assign("");
  date.assign("18-JAN-2011");
}

void OPTREG() {
  runtime::REGVRS(&OPTVRS);
  std::int32_t istat = 0;
  runtime::REGFUN(runtime::AsRegRoutine(&AppMainRoutine), "AppMain", istat);
}

void AppMain() {
  VersionRecord& v = g_version;
  // Must run before PRGBEG and OPTDRV, which are given views of these arrays.
  OPTVRS(v.ident, v.title, v.version, v.impupd, v.notes, v.date);
  std::int32_t istat = 0;
  // The array comes in by reference, so sizeof is its declared size, not that of a pointer: ident
  // gives 10 characters, "NIVRO" and five blanks.
  auto text = [](const auto& field) { return std::string_view(field, sizeof field); };
  runtime::PRGBEG(text(v.ident), text(v.title), text(v.version), text(v.impupd), text(v.notes),
                  text(v.date), "SHORT", istat);
  OPTDRV(text(v.ident), text(v.version));
  runtime::PRGEND(text(v.ident));
}

void OPTDRV(std::string_view ident, std::string_view version) {
  // The defaults come first, as OPTINI then takes the print and command units from OPTUNI().
  OPTDEF();
  OPTINI(ident, version);
  OPTRUN();
}

void OPTINI(std::string_view ident, std::string_view version) {
  std::int32_t nstars = 5;
  std::int32_t mstaru = 5;
  runtime::MESSAG(OPTUNI().print, nstars, mstaru);
  runtime::MSGDSU(2);
  // 2147483647 is the largest 32-bit signed integer.
  cli::INICMD(3, 2147483647, OPTUNI().command, OPTUNI().print);
  quib::InstallDrivers();
  quib::QUIB();
  quib::SETFNU(66, 67);
  cli::PRSIDN(ident, version);
  cli::PRSINI(72, g_picture.r3, g_picture.ipar, g_picture.isw, 3, g_picture.rpar, 1);
  FillNodeRecordTable();
}

}  // namespace nivro
