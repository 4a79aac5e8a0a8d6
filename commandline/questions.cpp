// Questions with alternatives, text and real questions, and the retry step.
#include "commandline/questions.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "commandline/answerlog.h"
#include "commandline/cmdfiles.h"
#include "commandline/cmdline.h"
#include "commandline/numbers.h"
#include "commandline/pickservices.h"
#include "commandline/state.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/text.h"

namespace cli {

namespace {

enum class Match { kNone, kAbbreviation, kOverLong, kExact };


// Compares answer A with alternative B (both trimmed), case-insensitively; a
// hyphen in A that differs from B skips in B past its next hyphen.
Match MatchOne(std::string_view answer, std::string_view alt) {
  const std::string_view a = runtime::TrimmedText(answer);
  const std::string_view b = runtime::TrimmedText(alt);
  std::size_t i = 0;
  std::size_t j = 0;
  bool skipped = false;
  while (i < a.size() && j < b.size()) {
    if (runtime::ascii_upper(a[i]) == runtime::ascii_upper(b[j])) {
      ++i;
      ++j;
      continue;
    }
    if (a[i] != '-') return Match::kNone;
    std::size_t k = j;
    while (k < b.size() && b[k] != '-' && b[k] != ' ') ++k;
    if (k >= b.size() || b[k] == ' ') return Match::kNone;
    ++i;
    j = k + 1;
    skipped = true;
  }
  if (!skipped && i == a.size() && j == b.size()) return Match::kExact;
  return i < a.size() ? Match::kOverLong : Match::kAbbreviation;
}

runtime::TextRef DefaultText(CliCommon& c) { return {c.deftxt.data(), c.deftxt.size()}; }

std::string_view Answer(const CliCommon& c) {
  return {c.param.data(), static_cast<std::size_t>(c.param_len)};
}

std::string_view LoggedSoFar(const CliCommon& c) {
  return {c.logged.data(), static_cast<std::size_t>(std::max(c.log_pos, 0))};
}

// Builds the prompt with the current default and reads the next parameter.
void AskParameter(CliCommon& c, std::string_view prompt, std::int32_t& istat) {
  char text[kLineLength];
  std::int32_t plen = 0;
  PRMTXT(runtime::TextRef(text), plen, prompt, std::string_view(c.deftxt.data(), c.deftxt.size()),
         c.default_on);
  GETPAR(std::string_view(text, static_cast<std::size_t>(plen)), istat);
}

// The retry step of the question routines: the answer is taken back and the
// command goes on.
void Retry(CliCommon& c) {
  NEWTRY(1);
  c.termination_tested = 1;
  c.command_alive = 1;
}

// What a question makes of the parameter just read.
enum class Verdict {
  kAccepted,  // the answer or the default is taken: the question's result is set
  kGive,      // "?" or an empty answer: what to give is listed
  kRefused,   // a bad answer: why is said after it is taken back
};

// The ask loop of the questions. JUDGE(help) judges each parameter read (HELP:
// it ended at "?"). Unless it is accepted or it used up the last try (a "?"
// uses none, so it never ends the command), GIVE(help) lists what to give
// before the retry step, or REFUSE() says why after it. Returns whether an
// answer was accepted.
template <typename Judge, typename Give, typename Refuse>
bool AskUntilAnswered(CliCommon& c, std::string_view prompt, Judge judge, Give give,
                      Refuse refuse) {
  for (std::int32_t attempt = 1;;) {
    std::int32_t istat = 0;
    AskParameter(c, prompt, istat);
    if (c.command_alive == 0) return false;
    const bool help = istat == 1;
    const Verdict verdict = judge(help);
    if (verdict == Verdict::kAccepted) return true;
    if (!help && attempt >= c.max_tries) {
      c.command_alive = 0;
      return false;
    }
    if (verdict == Verdict::kGive) give(help);
    Retry(c);
    if (verdict == Verdict::kRefused) refuse();
    if (!help) ++attempt;
  }
}

// The end of every question.
void EndQuestion(CliCommon& c, bool accepted) {
  c.line_state = 0;
  c.default_on = 1;
  if (!accepted) CLIMSG("     END COMMAND");
}

// Gives the text question's default D (as QUOTXT made it) to TEXT, its length
// to NCHAR: a quoted default without its apostrophes, doubled ones made single.
void TakeDefaultText(std::string_view d, runtime::TextRef text, std::int32_t& nchar) {
  std::int32_t last = static_cast<std::int32_t>(d.size());
  while (last > 0 && (d[static_cast<std::size_t>(last - 1)] == ' ' ||
                      d[static_cast<std::size_t>(last - 1)] == '\'' ||
                      d[static_cast<std::size_t>(last - 1)] == '\0')) {
    --last;
  }
  if (!d.empty() && d.front() == '\'') {
    std::string inner;
    const std::string_view quoted = d.substr(1, static_cast<std::size_t>(std::max(last - 1, 0)));
    for (std::size_t i = 0; i < quoted.size(); ++i) {
      inner.push_back(quoted[i]);
      if (quoted[i] == '\'' && i + 1 < quoted.size() && quoted[i + 1] == '\'') ++i;
    }
    text.assign(inner);
    nchar = static_cast<std::int32_t>(inner.size());
  } else {
    text.assign(d);
    nchar = last;
  }
  nchar = std::min(nchar, static_cast<std::int32_t>(text.size()));
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Steps back over one parameter of the logged line (GETCAO): from the
// separator at the log position back to the unquoted "," or blank before the
// previous parameter.
void StepBackOneParameter(CliCommon& c) {
  std::int32_t p = c.log_pos - 1;
  bool in_quote = false;
  while (p > 0) {
    const char x = c.logged[static_cast<std::size_t>(p - 1)];
    if (x == '\'') {
      in_quote = !in_quote;
    } else if (!in_quote && (x == ',' || x == ' ')) {
      break;
    }
    --p;
  }
  c.log_pos = std::max(p, 0);
}

}  // namespace

void SETALI() { CLICOM().integer_mode = 1; }
std::int32_t GETALI() { return CLICOM().integer_value; }
void DFLTON() { CLICOM().default_on = 1; }
void NODFLT() { CLICOM().default_on = 0; }

void PRMTXT(runtime::TextRef out, std::int32_t& plen, std::string_view prompt,
            std::string_view deftxt, std::int32_t idflt) {
  std::string s(runtime::TrimmedText(prompt));
  if (idflt == 0) {
    s += "? ";
  } else {
    s += "? /";
    const std::string_view d = runtime::TrimmedText(deftxt);
    const std::size_t first = d.find_first_not_of(' ');
    if (first != std::string_view::npos) s += d.substr(first);
    s += "/ ";
  }
  if (s.size() > out.size()) {
    // Not supported: the prompt is replaced by stars.
    out.fill('*');
    for (std::size_t i = 0; i < std::min<std::size_t>(4, out.size()); ++i) out[i] = ' ';
    plen = static_cast<std::int32_t>(out.size());
    return;
  }
  out.assign(s);
  plen = static_cast<std::int32_t>(s.size());
}

std::int32_t ALTMAT(std::string_view text, std::span<const std::string_view> alts) {
  std::int32_t matches = 0;
  std::int32_t within = 0;  // matches that do not run past the alternative's end
  std::int32_t last = 0;
  std::int32_t last_within = 0;
  for (std::size_t k = 0; k < alts.size(); ++k) {
    const std::int32_t index = static_cast<std::int32_t>(k) + 1;
    const Match m = MatchOne(text, alts[k]);
    if (m == Match::kExact) return index;
    if (m == Match::kNone) continue;
    ++matches;
    last = index;
    if (m == Match::kAbbreviation) {
      ++within;
      last_within = index;
    }
  }
  if (matches == 1) return last;
  if (matches > 1 && within == 1) return last_within;
  return -matches;
}

bool ABBMAT(std::string_view text, std::string_view alt) {
  const Match m = MatchOne(text, alt);
  return m == Match::kAbbreviation || m == Match::kExact;
}

void NEWTRY(std::int32_t n) {
  CliCommon& c = CLICOM();
  if (n < 1) {
    runtime::MSGPUT("ILLEGAL PARAMETER");
    runtime::SYSERR("NEWTRY");
  }
  if (c.parameter_read == 0) {
    runtime::MSGPUT("CALLED TWICE");
    runtime::SYSERR("NEWTRY");
  }
  // Back to the start of the last parameter, then over N - 1 more.
  c.log_pos = std::clamp(c.param_start, 0, c.log_pos);
  std::int32_t steps = 0;
  while (steps < n - 1 && c.log_pos > 1) {
    StepBackOneParameter(c);
    ++steps;
  }
  c.parameter_read = 0;
  if (steps == n - 1 && TTYINP()) {
    c.line_state = 2;  // the rest of the line is dropped
  } else {
    // The next question reads ".." and aborts the command.
    runtime::TextRef(c.line.data(), c.line.size()).assign("..");
    c.read_pos = 0;
    c.separator = ',';
    c.line_state = 0;
  }
  TTYSET();
  c.logged_end = std::max(c.log_pos - 1, 0);
  c.log_pos = c.logged_end;
  c.journal_count = 0;
}

void NXTALT(std::int32_t& chosen, std::int32_t deflt, std::string_view prompt,
            std::span<const std::string_view> alts) {
  CliCommon& c = CLICOM();
  const std::int32_t nalt = static_cast<std::int32_t>(alts.size());
  const std::int32_t d = std::max(0, std::min(deflt, nalt));
  char integer_text[32];
  std::snprintf(integer_text, sizeof integer_text, "%24d", c.integer_value);
  const std::string_view integer_default(integer_text, 24);

  runtime::TextRef def = DefaultText(c);
  if (c.default_on == 0) {
    def.assign("?");
  } else if (d > 0) {
    def.assign(alts[static_cast<std::size_t>(d - 1)]);
  } else if (c.integer_mode != 0) {
    def.assign(integer_default);
  } else {
    runtime::MSGPUT("NUMERIC DEFAULT ILLEGAL");
    runtime::SYSERR("NXTALT");
  }
  PCKPRM(prompt, "?", LoggedSoFar(c));
  PCKALT(c.command_unit, alts, c.integer_mode != 0 ? integer_default : def.view(),
         c.default_on != 0 && d > 0 ? d : -1, c.default_on, 1);

  std::int32_t match = 0;  // of the last answer judged
  std::int32_t ierr = 0;
  const bool accepted = AskUntilAnswered(
      c, prompt,
      [&](bool help) {
        const std::string_view answer = Answer(c);
        if (help || runtime::LENNUL(answer) == 0) {
          if (!help && c.default_on != 0 && (d > 0 || c.integer_mode != 0)) {
            FULLOG(def.view());
            chosen = d;
            return Verdict::kAccepted;
          }
          return Verdict::kGive;
        }
        match = ALTMAT(answer, alts);
        if (match > 0) {
          FULLOG(alts[static_cast<std::size_t>(match - 1)]);
          chosen = match;
          return Verdict::kAccepted;
        }
        if (c.integer_mode != 0) {
          const std::int32_t value = INTPAR(answer, ierr);
          if (ierr == 0) {
            c.integer_value = value;
            chosen = 0;
            return Verdict::kAccepted;
          }
        }
        return Verdict::kRefused;
      },
      [&](bool help) {
        CLIMSG("   GIVE");
        if (c.integer_mode != 0) CLIMSG("       <INTEGER>");
        bool listed = false;
        if (help) {
          const std::string_view answer = Answer(c);
          const std::string_view before = answer.substr(0, answer.size() - 1);
          for (const std::string_view alt : alts) {
            if (!ABBMAT(before, alt)) continue;
            CLIMSG("       " + std::string(runtime::TrimmedText(alt)));
            listed = true;
          }
        }
        if (!listed) CLIMSG("       <ALTERNATIVE>");
      },
      [&] {
        const std::string shown(runtime::TrimmedText(Answer(c)));
        CLIMSG("   ?" + shown + "?  " +
               (match < 0 ? "NOT UNIQUE ALTERNATIVE" : "ILLEGAL ALTERNATIVE"));
        if (c.integer_mode != 0) {
          const char* why = ierr == -1   ? "OR TOO LARGE <INTEGER>"
                            : ierr == -2 ? "OR <REAL>, NOT <INTEGER>"
                                         : "OR ILLEGAL <INTEGER>";
          CLIMSG(Blanks(7 + shown.size()) + why);
        }
      });
  c.integer_mode = 0;
  EndQuestion(c, accepted);
  PCKALE();
}

void NXTTXT(runtime::TextRef text, std::int32_t& nchar, std::string_view deftxt,
            std::string_view prompt) {
  CliCommon& c = CLICOM();
  runtime::TextRef def = DefaultText(c);
  if (c.default_on != 0) {
    runtime::QUOTXT(deftxt, def);
  } else {
    def.assign("?");
  }
  PCKPRM(prompt, "?", LoggedSoFar(c));
  PCKTXT(c.command_unit, def.view(), c.default_on != 0 ? 0 : -1, "Text");

  const bool accepted = AskUntilAnswered(
      c, prompt,
      [&](bool help) {
        if (help) return Verdict::kGive;
        // Empty only when nothing was typed: the logged parameter holds what was.
        const bool typed = c.param_len > 0 || c.log_pos > c.param_start;
        if (typed) {
          if (c.param_len == 0) {
            text.assign(" ");  // two apostrophes are a text of one blank
            nchar = std::min<std::int32_t>(1, static_cast<std::int32_t>(text.size()));
          } else {
            text.assign(Answer(c));
            nchar = std::min(c.param_len, static_cast<std::int32_t>(text.size()));
          }
          return Verdict::kAccepted;
        }
        if (c.default_on == 0) return Verdict::kGive;
        TakeDefaultText(def.view(), text, nchar);
        FULLOG(def.view());
        return Verdict::kAccepted;
      },
      [](bool) {
        CLIMSG("   GIVE");
        CLIMSG("       TEXT");
      },
      [] {});
  EndQuestion(c, accepted);
}

void NXTREA(float& value, float deflt, std::string_view prompt) {
  CliCommon& c = CLICOM();
  runtime::TextRef def = DefaultText(c);
  if (c.default_on != 0) {
    const std::array<char, 24> t = REATXT(deflt);
    def.assign(std::string_view(t.data(), t.size()));
  } else {
    def.assign("?");
  }
  PCKPRM(prompt, "?", LoggedSoFar(c));
  PCKTXT(c.command_unit, def.view(), c.default_on != 0 ? 0 : -1, "Real");

  const bool accepted = AskUntilAnswered(
      c, prompt,
      [&](bool help) {
        if (help) return Verdict::kGive;
        const std::string_view answer = Answer(c);
        if (runtime::LENNUL(answer) == 0) {
          if (c.default_on == 0) return Verdict::kGive;
          value = deflt;
          FULLOG(def.view());
          return Verdict::kAccepted;
        }
        std::int32_t ierr = 0;
        const float v = REAPAR(answer, ierr);
        if (ierr != 0) return Verdict::kRefused;
        value = v;
        if (answer.find('.') == std::string_view::npos) {
          const std::array<char, 24> t = REATXT(v);
          FULLOG(std::string_view(t.data(), t.size()));
        }
        return Verdict::kAccepted;
      },
      [](bool) {
        CLIMSG("   GIVE");
        CLIMSG("       <REAL>");
      },
      [&] {
        CLIMSG("   ?" + std::string(runtime::TrimmedText(Answer(c))) + "?  ILLEGAL <REAL>");
      });
  EndQuestion(c, accepted);
}

}  // namespace cli
