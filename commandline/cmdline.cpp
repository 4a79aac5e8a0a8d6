// Command lines, characters and parameters: the tokeniser of the interface.
#include "commandline/cmdline.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "commandline/answerlog.h"
#include "commandline/cmdfiles.h"
#include "commandline/pickservices.h"
#include "commandline/state.h"
#include "platform/units.h"
#include "runtime/files.h"
#include "runtime/iostext.h"
#include "runtime/messages.h"
#include "runtime/registry.h"

namespace cli {

namespace {

constexpr std::int32_t kPastEnd = kLineLength + 1;  // read position of a used-up line

char& LineAt(CliCommon& c, std::int32_t p) { return c.line[static_cast<std::size_t>(p - 1)]; }

runtime::TextRef LineText(CliCommon& c) { return {c.line.data(), c.line.size()}; }

// Replaces the command line by TEXT, blank-padded.
void SetLine(CliCommon& c, std::string_view text) { LineText(c).assign(text); }

// Whether unit KUNIT is the terminal: standard input, not a file opened on it.
bool IsTerminal(std::int32_t kunit) { return platform::UnitFileName(kunit).empty(); }

// Console rule: the prompt is shown on standard output whenever the answer is
// read from the terminal and the echo unit does not already go there.
void ShowPromptOnConsole(const CliCommon& c, std::string_view prompt) {
  if (CLISTA().echo != 1 || !TTYINP() || !IsTerminal(c.current_unit)) return;
  if (platform::UnitFileName(c.echo_unit).empty()) return;
  std::string text = " ";
  text += prompt;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Reads a new command line for GETPAR: comments and "!" lines are handled
// here; the end of input, read errors and used-up attempts give "..", the end
// of a command input file with FORCED-EXIT on gives "EXIT".
void ReadNewLine(CliCommon& c, std::string_view prompt) {
  if (c.max_tries <= 0) {
    SetLine(c, "..");
    return;
  }
  std::int32_t attempts = 0;
  while (attempts < c.max_tries) {
    PRMOUT(c.echo_unit, prompt);
    ShowPromptOnConsole(c, prompt);
    std::int32_t istat = 0;
    std::int32_t iostat = 0;
    RDLINE(c.current_unit, LineText(c), istat, iostat);
    if (istat == 1) {
      if (TTYINP()) {
        CLIMSG("* TERMINATED BY END-OF-FILE OR CONTROL-Z");
        SetLine(c, "..");
        return;
      }
      CLIMSG("END OF COMMAND INPUT FILE");
      TTYSET();
      if (FRCEXT(" ")) {
        CLIMSG("PROGRAM EXIT REQUESTED FROM COMMAND LINE");
        SetLine(c, "EXIT");
        return;
      }
      continue;
    }
    if (iostat > 0) {
      char text[72];
      runtime::IOSTXT(iostat, runtime::TextRef(text));
      CLIMSG(runtime::TrimmedText(std::string_view(text, sizeof text)));
      TTYSET();
      ++attempts;
      continue;
    }
    const std::string_view line(c.line.data(), c.line.size());
    const std::int32_t l = std::max(runtime::LENNUL(line), 1);
    const std::int32_t f = runtime::FSTNBL(line);
    const char first = f <= kLineLength ? LineAt(c, f) : ' ';
    if (first == '%') {
      LOGFLS();
      if (f < kLineLength && LineAt(c, f + 1) == '%') continue;
      JournalComment(line);
      if (!TTYINP()) CLIMSG(line.substr(0, static_cast<std::size_t>(l)));
      continue;
    }
    if (first == '!') {
      const std::string_view command = line.substr(static_cast<std::size_t>(f));
      if (runtime::LENNUL(command) > 0) runtime::SYSCMD(command);
      continue;
    }
    if (!TTYINP()) CLIMSG(line.substr(0, static_cast<std::size_t>(l)));
    return;
  }
  SetLine(c, "..");
}

// Puts N apostrophes into the logged line only (those consumed with a separator).
void LogApostrophes(CliCommon& c, std::int32_t n) {
  if (n <= 0) return;
  if (c.log_pos >= kLineLength - n) LOGFLS();
  for (std::int32_t i = 0; i < n && c.log_pos < kLineLength; ++i) {
    c.logged[static_cast<std::size_t>(c.log_pos++)] = '\'';
  }
}

// True when the command line holds only blanks from position P on.
bool RestIsBlank(CliCommon& c, std::int32_t p) {
  return std::all_of(c.line.begin() + (p - 1), c.line.end(), [](char x) { return x == ' '; });
}

bool IsSeparator(char ch) { return ch == ' ' || ch == ','; }

}  // namespace

bool TTYINP() { return CLICOM().lines_left < 0; }

void PRMOUT(std::int32_t kunit, std::string_view prompt) {
  if (CLISTA().echo != 1) return;
  std::string text = " ";
  text += prompt;
  platform::WriteRecord(kunit, text, /*no_advance=*/true);
}

void RDLINE(std::int32_t kunit, runtime::TextRef line, std::int32_t& istat, std::int32_t& iostat) {
  iostat = 0;
  std::int32_t k = 0;
  PCKINP(kunit, line, k);
  if (k == -1) {
    istat = 1;
    return;
  }
  if (k == 0) {
    std::string record;
    const int rc = platform::ReadRecord(kunit, record);
    if (rc == -1) {
      istat = 1;
      return;
    }
    if (rc > 0) {
      istat = 0;
      iostat = rc;
      return;
    }
    line.assign(record);
  }
  istat = 0;
  const std::int32_t f = runtime::FSTNBL(line.view());
  if (f <= static_cast<std::int32_t>(line.size()) && line(static_cast<std::size_t>(f)) == '!') return;
  CliStatus& s = CLISTA();
  if (s.case_next == 1) runtime::UPCASE(line);
  s.case_next = s.case_saved;
  runtime::CASCNV(line, "-Tab");
}

void GETCAI(char& ch, std::int32_t& nquote, std::int32_t& inquote) {
  CliCommon& c = CLICOM();
  if (c.read_pos < 0) runtime::SYSERR("GETCAI");
  nquote = 0;
  std::int32_t& p = c.read_pos;
  for (;;) {
    ++p;
    if (p > kLineLength) {
      // The end of the line acts as a comma and closes an open quote.
      p = kPastEnd;
      if (inquote != 0) {
        ++nquote;
        inquote = 0;
      }
      ch = ',';
      return;
    }
    char x = LineAt(c, p);
    if (x == '\'') {
      if (inquote == 0) {
        ++nquote;
        inquote = 1;
        continue;
      }
      const char next = p + 1 > kLineLength ? ',' : LineAt(c, p + 1);
      ++nquote;
      if (next == '\'') {
        ++p;  // a doubled apostrophe stands for one
        ch = '\'';
        return;
      }
      inquote = 0;
      if (p + 1 > kLineLength) {
        p = kPastEnd;
        ch = ',';
        return;
      }
      ++p;
      x = next;
    } else if (inquote != 0) {
      if (x == ' ' && RestIsBlank(c, p)) {
        // A quote left open closes at the end of what was typed, not of the padding.
        p = kPastEnd;
        ++nquote;
        inquote = 0;
        ch = ',';
        return;
      }
      ch = x;
      return;
    }
    if (x == ' ') {
      // A run of blanks is one separator; a comma or ";" after it wins.
      while (p + 1 <= kLineLength && LineAt(c, p + 1) == ' ') ++p;
      if (p + 1 > kLineLength) {
        p = kPastEnd;
        ch = ',';
        return;
      }
      const char next = LineAt(c, p + 1);
      if (next == ';') {
        ++p;
        ch = ';';
        return;
      }
      if (next != ',') {
        ch = ' ';
        return;
      }
      ++p;
      x = ',';
    }
    if (x == ',') {
      while (p + 1 <= kLineLength && LineAt(c, p + 1) == ' ') ++p;
      ch = ',';
      return;
    }
    ch = x;
    return;
  }
}

void GETPAR(std::string_view prompt, std::int32_t& istat) {
  CliCommon& c = CLICOM();
  istat = 0;
  if (c.termination_tested == 0 || c.command_alive == 0) {
    runtime::MSGPUT(prompt);
    runtime::MSGPUT("NOT CALLED TRMNAT OR NXTCOM.");
    runtime::SYSERR("GETPAR");
  }
  if (c.journal_count > 0) LOGFLS();
  c.parameter_read = 1;
  c.termination_tested = 0;

  char ch = c.separator;
  std::int32_t nq = 0;
  std::int32_t inq = 0;
  bool quoted = false;
  char sep = c.separator;

  if (c.line_state == 2) {
    c.read_pos = kPastEnd;
    c.line_state = 0;  // honoured once: the next call goes on in the new line
  }
  if (c.read_pos > kLineLength) {
    ReadNewLine(c, prompt);
    // A dollar key before the first apostrophe aborts the command.
    for (std::int32_t p = 1; p <= kLineLength; ++p) {
      const char x = LineAt(c, p);
      if (x == '\'') break;
      if (x == c.dollar_key) {
        SetLine(c, "..");
        break;
      }
    }
    c.read_pos = 0;
    GETCAI(ch, nq, inq);
    quoted = inq != 0;
    if (!quoted && (ch == ',' || ch == ';')) {
      sep = ',';
    } else if (c.log_pos > 0 && c.logged[static_cast<std::size_t>(c.log_pos - 1)] == ',') {
      sep = ',';
    } else {
      sep = ' ';
    }
    if (!quoted && IsSeparator(ch)) {
      std::int32_t more = 0;
      GETCAI(ch, more, inq);
      quoted = inq != 0;
      nq += more;
    }
  } else {
    // Going on in the line: the current character is the last separator.
    sep = ch;
    GETCAI(ch, nq, inq);
    quoted = inq != 0;
  }

  if (c.log_pos > 0) {
    std::int32_t none = 0;
    PUTCAR(sep, none);
  }
  c.param_start = c.log_pos;
  c.param_len = 0;

  std::int32_t dots = 0;
  for (;;) {
    if (!quoted && (IsSeparator(ch) || ch == c.defaults_key)) break;
    const bool abort_char =
        dots < 2 && !quoted && ch == c.abort_key[static_cast<std::size_t>(dots)];
    if (c.param_len == dots && dots < 2 && abort_char) ++dots;
    PUTCAR(ch, nq);
    if (dots == 2 && c.param_len == 2) {
      c.command_alive = 0;
      c.logged_end = c.log_pos;
      return;
    }
    if (!quoted && ch == '?') {
      istat = 1;
      return;
    }
    GETCAI(ch, nq, inq);
    quoted = inq != 0;
  }

  LogApostrophes(c, nq);
  if (ch == c.defaults_key) {
    c.read_pos -= 1;  // met again by the next call: every later question gets its default
    c.separator = ',';
  } else {
    c.separator = ch;
  }
  c.logged_end = c.log_pos;
}

}  // namespace cli
