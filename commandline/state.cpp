// State of the command line interface, its initialisation and the text case option.
#include "commandline/state.h"


#include "commandline/answerlog.h"
#include "commandline/help.h"
#include "commandline/pickservices.h"
#include "runtime/messages.h"

namespace cli {

namespace {

// Holds the single instance of each of the two state blocks and hands them out by reference, so a
// change made through CLICOM or CLISTA is seen by every user of them. INICMD puts them into their
// starting state, connects the message journal and installs the HELP topics; it has to run before
// the first question for the caller's limits and units to apply. TXTCAS changes the case option
// later on.
CliCommon g_clicom;
CliStatus g_clista;

// The message module's journal hook: message lines go to LOGMSG.
void JournalHook(std::int32_t kind, std::string_view text) { LOGMSG(kind, text); }

}  // namespace

CliCommon& CLICOM() { return g_clicom; }
CliStatus& CLISTA() { return g_clista; }

// May be called again to start afresh, but integer_value, message and journal_lines keep their
// earlier contents.
void INICMD(std::int32_t maxtry, std::int32_t maxint, std::int32_t kunit, std::int32_t kecho) {
  CliCommon& c = g_clicom;
  c.dollar_key = '$';
  c.abort_key = {'.', '.'};
  c.defaults_key = ';';
  c.abort_request = 0;
  TXTCAS("UPPER");
  // A float has 24 significant bits, so large bounds are rounded: 2147483647 is held as
  // 2147483648.
  c.largest_integer = static_cast<float>(maxint);
  c.max_tries = maxtry;
  c.command_unit = kunit;
  PCKUNI(kunit);
  c.echo_unit = kecho;
  c.current_unit = c.command_unit;
  c.lines_left = -1;
  c.journal_unit = -1;
  c.journal_open = 0;
  c.journal_on = 0;
  c.default_on = 1;
  c.integer_mode = 0;
  c.log_pos = 0;
  c.param_start = 0;
  c.parameter_read = 0;
  c.journal_count = 0;
  c.line_state = 2;
  c.logged_end = -1;
  c.termination_tested = 1;
  c.command_alive = 1;
  c.journal_max = kJournalLines;
  g_clista.echo = 1;
  c.deftxt.fill(' ');
  c.line.fill(' ');
  c.logged.fill(' ');
  c.param.fill(' ');
  c.param_len = 0;
  c.separator = ' ';
  // Position 513 lies past the 512 characters of the line, so together with line_state 2 nothing
  // of the blank line is taken as an answer.
  c.read_pos = kLineLength + 1;
  // Must precede the HLPINS calls below, so that a repeated INICMD does not add its topics to the
  // old ones.
  g_clista.help_count = 0;
  runtime::SetLogMessageHook(&JournalHook);

  std::int32_t istat = 0;
  HLPINS("SUPPORT", &SUPPORT, istat);
  HLPINS("GENERAL-SYNTAX", &GENERAL_SYNTAX, istat);
  HLPINS("SPECIAL-KEYS", &SPECIAL_KEYS, istat);
  HLPINS("STATUS-LIST", &STATUS_LIST, istat);
}

void TXTCAS(std::string_view option) {
  char word[8];
  runtime::TextRef w(word);
  w.assign(option);
  runtime::CASCNV(w, "Upper");
  if (runtime::TextEqual(w.view(), "UPPER")) {
    // Both fields change together: one governs the next line, the other is the lasting option. An
    // illegal option changes neither.
    g_clista.case_next = 1;
    g_clista.case_saved = 1;
  } else if (runtime::TextEqual(w.view(), "INPUT")) {
    g_clista.case_next = 2;
    g_clista.case_saved = 2;
  } else {
    runtime::MSGPUT("Illegal case option: $$$$$");
    runtime::MSGFTX(w.view());
    runtime::SYSERR("TXTCAS");
  }
}

void CLIMSG(std::string_view text) {
  runtime::MSGOUT(-1, -1, text);
  runtime::MSGOUT(0, -1, " ");
}

}  // namespace cli
