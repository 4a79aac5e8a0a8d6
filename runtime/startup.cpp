// Start-up services and windup: the start-up sequence, the standard units, the
// program ident, the print and input files, the stop with an exit code, and the
// walkback and windup texts printed by the internal-error stop.
#include "runtime/startup.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unitinquire.h"
#include "platform/units.h"
#include "runtime/banner.h"
#include "runtime/config.h"
#include "runtime/daterecord.h"
#include "runtime/files.h"
#include "runtime/frameservices.h"
#include "runtime/iostext.h"
#include "runtime/sysident.h"
#include "runtime/values.h"

namespace runtime {

namespace {

// Standard units of the program.
struct StandardUnits {
  std::int32_t input = 5;  // command input
  std::int32_t print = 6;  // print file (the log)
};
StandardUnits g_units;

// The program ident, blank until PRGBEG stores it.
struct ProgramIdent {
  std::string ident = std::string(20, ' ');  // 20 characters
};
ProgramIdent g_ident;

constexpr std::int32_t kErrorBox = 102;
constexpr std::int32_t kInstallationLines = 40;
constexpr std::size_t kInstallationLineLength = 132;
constexpr std::size_t kInstallationLength = 80;

void WritePrintLine(std::string_view line) { platform::WriteRecord(g_units.print, line); }

// The failure road of OPNLOG and OPNINP: two error boxes (the second, with the
// I/O status text, not in a batch run), then the stop; each box text is cut to
// TEXT_LENGTH. Nothing goes to the print file, which may be the file that failed.
[[noreturn]] void OpenFailed(std::string_view name, std::size_t text_length,
                             std::int32_t iostat) {
  std::string text(text_length, ' ');
  CopyText(text, "Error opening " + std::string(name));
  FrameMsgBox(kErrorBox, text, LENNUL(text));
  IOSTXT(iostat, text);
  if (!BATCHQ()) FrameMsgBox(kErrorBox, text, LENNUL(text));
  STOPRC(1);
}

// The computer, user and account of this run, for the DATE record.
DateRecordSystem DateRecordFromIdentification() {
  char computer[50], cputype[50], opsys[50];
  std::int32_t id = 0, icase = 0;
  SYSIDN(computer, cputype, opsys, id, icase);
  char user[20], account[80];
  std::int32_t batch = 0;
  USRINF(user, account, batch);
  DateRecordSystem s;
  s.computer = TrimmedText(std::string_view(computer, sizeof computer));
  s.user = TrimmedText(std::string_view(user, sizeof user));
  s.account = TrimmedText(std::string_view(account, sizeof account));
  return s;
}

// The installation name: the INSTALLATION values joined by one blank within 80
// characters; stored under INSTALLATION unless the configuration has none.
void StoreInstallation() {
  std::vector<std::string> lines(kInstallationLines, std::string(kInstallationLineLength, ' '));
  std::vector<TextRef> refs(lines.begin(), lines.end());
  std::int32_t nfound = 0;
  CNFGET("GET", "INSTALLATION", refs, kInstallationLines, nfound);
  // An unset value reads as ",", which stores nothing.
  std::string text(kInstallationLength, ' ');
  CopyText(text, nfound > 0 ? std::string_view(lines[0]) : std::string_view(","));
  for (std::int32_t i = 1; i < nfound; ++i) {
    const std::size_t l = static_cast<std::size_t>(LENNUL(text));
    if (l + 2 <= kInstallationLength) {
      TextRef(text).sub(l + 2, kInstallationLength).assign(lines[i]);
    }
  }
  if (TextEqual(text, ",")) return;
  VALSTO("PUT", "INSTALLATION", TextRef(text));
}

}  // namespace

// ---- Start-up and windup ------------------------------------------------------

void PRGBEG(std::string_view ident, std::string_view title, std::string_view version,
            std::string_view impl, std::string_view notes, std::string_view reldate,
            std::string_view style, std::int32_t& istat) {
  std::int32_t inunit = 0, prunit = 0;
  GETUNI(2, inunit, prunit);
  std::string id(ident);
  PRGIDN("PUT", TextRef(id));
  SetDateRecordSystemSource(&DateRecordFromIdentification);
  std::int32_t cstat = 0;
  RDCONF(99, ident, cstat);
  OPNLOG(ident, prunit);
  OPNINP(ident, inunit);
  BANNER(prunit, ident, title, version, impl, notes, reldate, style);
  StoreInstallation();
  istat = 1;
}

void PRGEND(std::string_view /*ident*/) {
  std::int32_t inunit = 0, prunit = 0;
  GETUNI(2, inunit, prunit);
  std::int32_t iostat = 0;
  CLSPRU(prunit, iostat);
  char inpfile[80];
  VALSTO("GET", "INPFILE", inpfile);
  if (LENNUL(std::string_view(inpfile, sizeof inpfile)) > 0) CLSGEN(inunit, iostat);
}

void OPNLOG(std::string_view ident, std::int32_t iunit) {
  char outname[90];
  VALSTO("GET", "OUTNAME", outname);
  const std::string_view out = TrimmedText(std::string_view(outname, sizeof outname));
  std::int32_t iostat = 0;
  if (out.empty()) {
    OPNPRT(iunit, " ", ident, ".MLG", "NEW", iostat);
    if (iostat != 0) {
      char name[90];
      FILNAM(" ", ident, ".MLG", name);
      OpenFailed(TrimmedText(std::string_view(name, sizeof name)), 90, iostat);
    }
    platform::SetRecordFlush(iunit, true);
    return;
  }
  if (out == "NOOPEN") return;
  if (platform::UnitOfOpenFile(out) >= 0) return;  // open already
  OPNPRT(iunit, " ", out, " ", "NEW", iostat);
  if (iostat != 0) OpenFailed(out, 90, iostat);
  platform::SetRecordFlush(iunit, true);
}

void OPNINP(std::string_view /*ident*/, std::int32_t iunit) {
  std::string inpname(256, ' ');
  VALSTO("GET", "INPNAME", TextRef(inpname));
  const std::string_view in = TrimmedText(inpname);
  if (in.empty()) return;
  std::int32_t iostat = 0;
  OPNFIL(iunit, " ", in, " ", "READ", "FORMATTED", iostat);
  if (iostat != 0) OpenFailed(in, 256, iostat);
}

// ---- Standard units and ident -------------------------------------------------

void GETUNI(std::int32_t iop, std::int32_t& inunit, std::int32_t& prunit) {
  if (iop == 1) {
    g_units.input = inunit;
    g_units.print = prunit;
  } else if (iop == 2) {
    inunit = g_units.input;
    prunit = g_units.print;
  }
}

void PRGIDN(std::string_view op, TextRef ident) {
  if (!op.empty() && (op[0] == 'P' || op[0] == 'p')) {
    if (LENNUL(ident.view()) > 0) g_ident.ident = PaddedString(ident.view(), 20);
    return;
  }
  ident.assign(g_ident.ident);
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

std::int32_t LOWKEY() { return -2147483647; }

void IDLHOK() {}

}  // namespace runtime
