// Command input files, the FORCED-EXIT switch and the termination test.
#include "commandline/cmdfiles.h"

#include <algorithm>
#include <string>

#include "commandline/pickservices.h"
#include "commandline/state.h"
#include "runtime/args.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/startup.h"
#include "runtime/text.h"

namespace cli {

namespace {

// Lines left while a command input file is read (only the sign is tested).
constexpr std::int32_t kCommandFileLines = 100000000;

// Interval of the idle hook in TRMNAT: starts at 50, doubles up to 10000.
struct IdleCounter {
  std::int32_t count = 50;  // calls since the hook last ran
  std::int32_t limit = 50;  // calls between two runs of the hook
};
IdleCounter g_idle;

// FORCED-EXIT switch, read from the arguments on first use.
struct ForcedExit {
  bool read = false;  // the argument has been read
  bool on = false;    // the switch
};
ForcedExit g_forced;

// Upper-cased copy of TEXT, cut or padded to N characters.
std::string UpperPadded(std::string_view text, std::size_t n) {
  std::string s = runtime::PaddedString(text, n);
  runtime::CASCNV(runtime::TextRef(s), "Upper");
  return s;
}

// Reports TEXT and the file NAME with severity ISEV.
void ReportFile(std::string_view text, std::string_view name, std::int32_t isev) {
  runtime::MSGPUT(text);
  runtime::MSGAPP(1, name);
  runtime::MSGUSE(isev);
}

}  // namespace

void CMDSET(std::int32_t kunit, std::int32_t nlines) {
  CliCommon& c = CLICOM();
  c.current_unit = kunit;
  c.lines_left = std::max(nlines, 0);
}

void TTYSET() {
  CliCommon& c = CLICOM();
  c.current_unit = c.command_unit;
  c.lines_left = -1;
}

void GRFOFF(std::int32_t isw) {
  if (isw != 0) return;
  PCKMOD(2);
  CLISTA().echo = 1;
}

bool FRCEXT(std::string_view opt) {
  if (!g_forced.read) {
    g_forced.read = true;
    char value[80];
    std::int32_t istat = 0;
    runtime::ARGSTR("FORCED-EXIT", runtime::TextRef(value), istat);
    if (istat == 0 || istat == -4) {
      g_forced.on = UpperPadded(std::string_view(value, sizeof value), 3) == "ON ";
    }
  }
  const std::string o = UpperPadded(opt, 3);
  if (o == "ON ") {
    g_forced.on = true;
  } else if (o == "OFF") {
    g_forced.on = false;
  }
  return g_forced.on;
}

void OPNCMD(std::int32_t iunit, std::string_view ext) {
  CliCommon& c = CLICOM();
  char input[255];
  std::int32_t istat = 0;
  runtime::ARGSTR("INPUT", runtime::TextRef(input), istat);
  // A name cut to 255 characters (-4) is given but never opened: its first
  // part could name another file.
  const bool input_cut = istat == -4;
  const std::string_view input_name = istat == 0 || input_cut
                                          ? runtime::TrimmedText(std::string_view(input, sizeof input))
                                          : std::string_view();
  if (!input_name.empty()) {
    std::int32_t iostat = 1;
    if (!input_cut) runtime::OPNFIL(c.command_unit, " ", input_name, " ", "READ", "FORMATTED", iostat);
    if (iostat == 0) {
      ReportFile("INPUT FILE FOUND:", input_name, 0);
      FRCEXT("OFF");
      GRFOFF(0);
    } else {
      ReportFile("INPUT FILE NOT FOUND:", input_name, 2);
    }
    return;
  }

  char command[255];
  runtime::ARGSTR("COMMAND-FILE", runtime::TextRef(command), istat);
  const bool command_cut = istat == -4;  // reported as not found, never opened
  if (istat != 0 && !command_cut) return;
  const std::string_view name = runtime::TrimmedText(std::string_view(command, sizeof command));
  if (name.empty()) return;
  // The default extension is added unless the name already ends with it.
  const std::string_view want = runtime::TrimmedText(ext);
  std::string extension(want);
  if (name.size() >= want.size()) {
    const std::string tail = UpperPadded(name.substr(name.size() - want.size()), want.size());
    if (tail == UpperPadded(want, want.size())) extension.clear();
  }
  std::int32_t iostat = 1;
  if (!command_cut) {
    runtime::OPNAPP(iunit, " ", name, extension.empty() ? std::string_view(" ") : extension, "OLD",
                    iostat);
  }
  const std::string full = std::string(name) + extension;
  if (iostat == 0) {
    CMDSET(iunit, kCommandFileLines);
    ReportFile("READING COMMAND INPUT FILE:", full, 0);
  } else {
    ReportFile("COMMAND INPUT FILE NOT FOUND:", full, 2);
  }
}

bool TRMNAT() {
  CliCommon& c = CLICOM();
  ++g_idle.count;
  if (g_idle.count >= g_idle.limit) {
    g_idle.limit = std::min(g_idle.limit * 2, 10000);
    g_idle.count = 0;
    runtime::IDLHOK();
  }
  std::int32_t n = 0;
  AskAbort(n);
  if (n > 0) {
    c.command_alive = 0;
    runtime::MSGPUT("TERMINATED BY CONTROL-C OR <SHIFT><ESC>");
    runtime::MSGUSE(1);
    if (c.current_unit != c.command_unit) {
      runtime::MSGPUT("STOPPED READING FROM COMMAND INPUT FILE");
      runtime::MSGUSE(0);
      TTYSET();
    }
  }
  c.termination_tested = 1;
  return c.command_alive == 0;
}

}  // namespace cli
