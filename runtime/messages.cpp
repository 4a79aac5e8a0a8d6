// Message module: the message buffer with its "$" value fields, issuing with
// severities and suppression levels, routing to the message window and the
// print file, the internal-error stop and the misuse report.
#include "runtime/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/format.h"
#include "platform/units.h"
#include "runtime/frameservices.h"
#include "runtime/iostext.h"
#include "runtime/startup.h"

namespace runtime {

namespace {

constexpr std::int32_t kSuppressLevels = 10;  // counters of severities 0..9
constexpr std::int32_t kOutLineLength = 100;  // a line handed to MSGOUT
constexpr std::int32_t kMaxOutLength = 127;   // longest line for the message window

// The message buffer and the module's settings.
struct MessageBuffer {
  char text[kMsgBufferLength];       // 24 lines of 80 characters, read as one text
  std::int32_t print_unit = 0;       // unit of the print file, from MESSAG
  std::int32_t journal = 0;          // journal-copy switch, 0 = off
  std::int32_t journal_lowest = 0;   // lowest severity copied, -1 = every severity
  std::int32_t line_count = 0;       // lines in use, 0..24
  std::int32_t scan = 1;             // position (1..1920) from which FINDLC looks
  std::int32_t nstars = 5;           // width of the star prefix
  std::int32_t mstaru = 5;           // highest severity used, <= 10 and <= nstars
  std::int32_t lstaru = 0;           // default severity
  std::int32_t suppress[kSuppressLevels] = {};  // suppression counter per severity
  std::int32_t iwar = 2;             // warning threshold
  std::int32_t ierr = 4;             // error threshold, always > iwar
};
MessageBuffer g_buf = [] {
  MessageBuffer b;
  std::memset(b.text, ' ', sizeof b.text);
  return b;
}();

// State kept by single routines from call to call.
struct RoutineState {
  bool abort_armed = true;   // MSGILL: the next report stops the program
  bool initialised = false;  // MSGICK: MESSAG has run
  char kept[kMsgMaxLines][kMsgLineLength] = {};  // MSGOUT: lines of the current message
  std::int32_t kept_count = 0;
  bool print_asked = false;  // MSGWRT: the open test has been made
  bool print_open = false;   // MSGWRT: its answer
  LogMessageHook log_hook = nullptr;  // LOGMSG of the command line interface
};
RoutineState g_state;

// 1-based character of the buffer text.
char& At(std::int32_t pos) { return g_buf.text[pos - 1]; }

// Line I (1-based) of the buffer.
TextRef Line(std::int32_t i) {
  return TextRef(g_buf.text + static_cast<std::ptrdiff_t>(i - 1) * kMsgLineLength,
                 kMsgLineLength);
}

// Line I as it is issued: up to its last significant character, at least one
// character.
std::string_view IssuedText(std::int32_t i) {
  const TextRef line = Line(i);
  return line.view().substr(0, static_cast<std::size_t>(std::max(LENNUL(line), 1)));
}

// Empties the buffer. The lines are blanked too, so that a "$" of an earlier
// message can never be taken as a field of the next one.
void ClearBuffer() {
  std::memset(g_buf.text, ' ', sizeof g_buf.text);
  g_buf.line_count = 0;
  g_buf.scan = 1;
}

// Adds one line (cut or blank-padded to 80); REQUIRES: line_count < 24.
void AddLine(std::string_view text) {
  ++g_buf.line_count;
  Line(g_buf.line_count).assign(text);
}

// A report that does not stop the program: the misuse block after "NO ABORT".
void Report(std::string_view routine, std::string_view text, std::int64_t value) {
  MSGILL("NO ABORT", "", 0);
  MSGILL(routine, text, value);
}

// Empties a full buffer, reporting it under ROUTINE, before a line is added.
void CheckFull(std::string_view routine) {
  if (g_buf.line_count >= kMsgMaxLines) {
    Report(routine, "CLEARING BUFFER: TOO MANY LINES IN BUFFER:", g_buf.line_count);
    ClearBuffer();
  }
}

// Integer I in a field of WIDTH columns by the run time's Iw editing (stars
// when it does not fit); a width of 100 or more cannot be written: stars.
std::string IntegerField(std::int64_t i, std::int32_t width) {
  if (width <= 0) return "";
  if (width >= 100) return std::string(static_cast<std::size_t>(width), '*');
  char format[16];
  std::snprintf(format, sizeof format, "(I%02d)", width);
  const platform::OutItem item = i;
  int status = 0;
  std::string rec = platform::FormatOne(format, std::span(&item, 1), &status);
  if (status != 0) return std::string(static_cast<std::size_t>(width), '*');
  return PaddedString(rec, static_cast<std::size_t>(width));
}

// Writes S over the buffer from position POS (a field may run on into the next
// line); nothing goes past the end of the buffer.
void PutField(std::int32_t pos, std::string_view s) {
  for (std::size_t k = 0; k < s.size(); ++k) {
    const std::int64_t p = pos + static_cast<std::int64_t>(k);
    if (p >= 1 && p <= kMsgBufferLength) At(static_cast<std::int32_t>(p)) = s[k];
  }
}

// Finds the next "$" field (FINDLC): POS is its buffer position (1..1920) and
// WIDTH its width. False, after FINDLC's report, when there is none.
bool NextField(std::int32_t& pos, std::int32_t& width) {
  std::int32_t line = 0, start = 0, ndec = 0;
  char letter = ' ';
  FINDLC(line, start, width, ndec, letter);
  pos = (line - 1) * kMsgLineLength + start;
  return letter != ' ';
}

// Journal kind of a message of severity S (-1: no journal copy).
std::int32_t JournalKind(bool plain, std::int32_t s) {
  if (g_buf.journal != 0 && !plain && (g_buf.journal_lowest == -1 || g_buf.journal_lowest <= s))
    return 2;
  return -1;
}

// A line for MSGOUT: PREFIX then TEXT, cut or blank-padded to 100 characters.
std::string OutLine(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += text;
  return PaddedString(line, kOutLineLength);
}

bool IsFieldLetter(char c) { return c == '.' || c == 'F' || c == 'E' || c == 'G'; }

}  // namespace

// ---- Initialisation and settings -------------------------------------------

void MESSAG(std::int32_t iunit, std::int32_t& nstars, std::int32_t& mstaru) {
  if (mstaru > 10) {
    Report("MESSAG", "MSTARU TOO LARGE. MAX VALUE USED:", 10);
    mstaru = 10;
  }
  if (nstars < mstaru) {
    Report("MESSAG", "NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:", mstaru);
    nstars = mstaru;
  }
  ClearBuffer();
  // A new print unit is asked about afresh by the next MSGWRT.
  g_buf.print_unit = iunit;
  g_state.print_asked = false;
  g_buf.nstars = nstars;
  g_buf.mstaru = mstaru;
  g_buf.lstaru = 0;
  g_buf.journal = 0;
  g_buf.journal_lowest = 0;
  MSGLVL("RESET", 0);
  MSGSEV(4, 2);
  MSGICK(0);
}

void MSGLVL(std::string_view option, std::int32_t level) {
  const std::int32_t top = std::min(level, kSuppressLevels - 1);
  if (TextEqual(option, "OFF")) {
    for (std::int32_t s = 0; s <= top; ++s) ++g_buf.suppress[s];
  } else if (TextEqual(option, "ON")) {
    for (std::int32_t s = 0; s <= top; ++s) {
      if (g_buf.suppress[s] <= 0) {
        Report("MSGLVL", "ILLEGAL \"ON: CALL. LEVEL=", level);
        break;
      }
      --g_buf.suppress[s];
    }
  } else if (TextEqual(option, "RESET")) {
    const std::int32_t last = std::min(g_buf.mstaru - 1, kSuppressLevels - 1);
    for (std::int32_t s = 0; s <= last; ++s) g_buf.suppress[s] = 0;
  } else {
    std::string text = "ILLEGAL VALUE OF OPTION = ";
    text += option;
    MSGILL("MSGLVL", text.substr(0, 79), 0);
  }
}

void MSGSEV(std::int32_t ierr, std::int32_t iwar) {
  if (ierr <= iwar) {
    Report("MSGSEV", "CALL IGNORED: IWAR MUST BE < IERR. IERR:", ierr);
    return;
  }
  g_buf.ierr = ierr;
  g_buf.iwar = iwar;
}

void MSGDSU(std::int32_t lstaru) {
  const std::int32_t clamped = std::clamp(lstaru, 0, std::max(g_buf.mstaru, 0));
  g_buf.lstaru = clamped;
  if (clamped != lstaru) Report("MSGDSU", "ILLEGAL VALUE OF LSTARU. USING:", clamped);
}

void MSGICK(std::int32_t iflag) {
  if (iflag == 0) {
    g_state.initialised = true;
  } else if (!g_state.initialised) {
    MSGILL("MSGICK", "MESSAG HAS NOT BEEN INITIALISED", 0);
  }
}

void SetLogMessageHook(LogMessageHook hook) { g_state.log_hook = hook; }

// ---- Filling the buffer ----------------------------------------------------

void MSGPUT(std::string_view text) {
  MSGICK(1);
  CheckFull("MSGPUT");
  const std::size_t l = WithoutTrailingBlanks(text).size();
  if (l <= static_cast<std::size_t>(kMsgLineLength)) {
    AddLine(text.substr(0, std::min<std::size_t>(text.size(), kMsgLineLength)));
    return;
  }
  // Split: 78 + " &", then "& " + 76 + " &" while more than 78 remain, then
  // "& " + the rest. Pieces that do not fit the buffer are dropped.
  const std::string_view body = text.substr(0, l);
  AddLine(std::string(body.substr(0, 78)) + " &");
  std::size_t pos = 78;
  while (l - pos > 78) {
    if (g_buf.line_count >= kMsgMaxLines) return;
    AddLine("& " + std::string(body.substr(pos, 76)) + " &");
    pos += 76;
  }
  if (g_buf.line_count >= kMsgMaxLines) return;
  AddLine("& " + std::string(body.substr(pos)));
}

void MSGAPP(std::int32_t nblank, std::string_view text) {
  MSGICK(1);
  std::int32_t last = 0;
  if (g_buf.line_count == 0) {
    AddLine("");
  } else {
    last = LENNUL(Line(g_buf.line_count));
  }
  const std::int32_t lt = LENNUL(text);
  if (lt == 0) return;
  const std::int32_t limit = std::min(78 - g_buf.nstars, kMsgLineLength);
  // START and END in 64 bits: a huge NBLANK must not wrap round into the line.
  const std::int64_t start64 = std::int64_t{last} + std::max(nblank, 0) + 1;
  const std::int64_t end = start64 + lt - 1;
  TextRef line = Line(g_buf.line_count);
  if (start64 > limit) {
    MSGPUT(text.substr(0, static_cast<std::size_t>(lt)));
    return;
  }
  const auto start = static_cast<std::int32_t>(start64);
  if (end <= limit) {
    line.sub(start, end).assign(text.substr(0, static_cast<std::size_t>(lt)));
    return;
  }
  // Split at the last blank that still fits; without one, all on new lines.
  for (std::int32_t j = limit - start + 1; j >= 1; --j) {
    if (text[j - 1] == ' ') {
      line.sub(start, start + j - 1).assign(text.substr(0, static_cast<std::size_t>(j)));
      MSGPUT(text.substr(static_cast<std::size_t>(j), static_cast<std::size_t>(lt - j)));
      return;
    }
  }
  MSGPUT(text.substr(0, static_cast<std::size_t>(lt)));
}

void MSGAIN(std::int32_t nblank, std::int64_t i) {
  MSGICK(1);
  MSGAPP(nblank, std::to_string(i));  // a 20-digit field without its leading blanks
}

void FINDLC(std::int32_t& line, std::int32_t& start, std::int32_t& width, std::int32_t& ndec,
            char& letter) {
  std::int32_t j = std::max(g_buf.scan, 1);
  for (; j <= kMsgBufferLength; ++j) {
    const char c = At(j);
    if (c == '$') break;
    if (IsFieldLetter(c) && j < kMsgBufferLength && At(j + 1) == '$') break;
  }
  if (j > kMsgBufferLength) {
    g_buf.scan = IsFieldLetter(At(kMsgBufferLength)) ? kMsgBufferLength : kMsgBufferLength + 1;
    line = 0;
    start = 0;
    width = 0;
    ndec = 0;
    letter = ' ';
    Report("FINDLC", "$$ FIELD NOT FOUND, J=", g_buf.scan);
    return;
  }
  line = (j - 1) / kMsgLineLength + 1;
  start = (j - 1) % kMsgLineLength + 1;
  std::int32_t p = j;  // first position after the first run of "$"
  while (p <= kMsgBufferLength && At(p) == '$') ++p;
  if (p > kMsgBufferLength || !IsFieldLetter(At(p))) {
    width = p - j;
    ndec = 0;
    letter = 'I';
    g_buf.scan = p;
    return;
  }
  letter = At(p) == '.' ? 'F' : At(p);
  std::int32_t q = p + 1;  // first position after the second run
  while (q <= kMsgBufferLength && At(q) == '$') ++q;
  width = q - j;
  ndec = q - p - 1;
  g_buf.scan = q;
  if (q <= kMsgBufferLength && IsFieldLetter(At(q))) {
    MSGILL("FINDLC", "$$ FIELD MAY NOT END WITH . E F G", 0);
  }
}

void MSGFIN(std::int64_t i) { MSGIFD(i); }

void MSGIFD(std::int64_t i) {
  std::int32_t pos = 0, width = 0;
  if (!NextField(pos, width)) {
    MSGAIN(1, i);
    return;
  }
  PutField(pos, IntegerField(i, width));
}

void MSGFTX(std::string_view text) {
  std::int32_t pos = 0, width = 0;
  if (!NextField(pos, width)) {
    MSGAPP(1, text);
    return;
  }
  const std::int32_t lt = LENNUL(text);
  const std::string field = lt > width
                                ? std::string(static_cast<std::size_t>(width), '*')
                                : PaddedString(text.substr(0, static_cast<std::size_t>(lt)),
                                               static_cast<std::size_t>(width));
  PutField(pos, field);
}

void MSGOPR(std::int32_t iostat) {
  CheckFull("MSGOPR");
  char text[kMsgLineLength];
  IOSTXT(iostat, text);
  AddLine(std::string_view(text, sizeof text));
}

void MSGPOP(TextRef line, std::int32_t& len) {
  if (g_buf.line_count == 0) {
    line.fill(' ');
    len = -1;
    return;
  }
  line.assign(Line(1));
  len = LENNUL(line);
  std::memmove(g_buf.text, g_buf.text + kMsgLineLength,
               static_cast<std::size_t>(g_buf.line_count - 1) * kMsgLineLength);
  Line(g_buf.line_count).fill(' ');
  --g_buf.line_count;
  g_buf.scan = std::max(g_buf.scan - kMsgLineLength, 1);
}

void MSGCLR() { ClearBuffer(); }

// ---- Issuing -----------------------------------------------------------------

void MSGUSE(std::int32_t isev) {
  std::int32_t s = g_buf.lstaru;
  bool popup = false;
  const bool plain = isev == -100;
  if (plain) {
    s = 0;
  } else if (isev == -1) {
    s = g_buf.lstaru;
  } else if (isev == 99) {
    s = g_buf.lstaru;
    popup = true;
  } else if (isev >= 0 && isev <= 98) {
    s = std::min(isev, g_buf.mstaru);
  } else if (isev >= 100) {
    s = std::min(isev - 100, g_buf.mstaru);
    popup = true;
  } else {
    Report("MSGUSE", "ILLEGAL VALUE OF ISEV=", isev);
    s = g_buf.lstaru;
  }
  // Severity 10 has no counter of its own and is never suppressed.
  if (s >= 0 && s < kSuppressLevels && g_buf.suppress[s] > 0) {
    ClearBuffer();
    return;
  }
  const std::int32_t kind = JournalKind(plain, s);
  if (g_buf.line_count == 0) {
    ClearBuffer();
    return;
  }
  const std::int32_t nstars = std::max(g_buf.nstars, 0);
  const std::int32_t stars = std::clamp(s, 0, nstars);
  const std::string prefix =
      std::string(static_cast<std::size_t>(nstars - stars), ' ') +
      std::string(static_cast<std::size_t>(stars), '*') + " ";
  const std::string indent(static_cast<std::size_t>(nstars + 1), ' ');
  for (std::int32_t i = 1; i <= g_buf.line_count; ++i) {
    MSGOUT(-1, kind, OutLine(i == 1 ? prefix : indent, IssuedText(i)));
  }
  std::int32_t code = 110;
  if (!plain) {
    code = s >= g_buf.ierr ? 2 : (s >= g_buf.iwar ? 1 : 0);
    if (popup) code += 100;
  }
  MSGOUT(code, kind, " ");
  ClearBuffer();
}

void MSGOUT(std::int32_t code, std::int32_t kind, std::string_view text) {
  if (code == -1) {
    const std::int32_t n = std::clamp(LENNUL(text), 1, kMaxOutLength);
    if (kind >= 0 && g_state.log_hook != nullptr) g_state.log_hook(kind, text);
    std::int32_t active = 0;
    MsgWinActive(active);
    if (active == 1) {
      MsgWinPut(text, n);
      if (g_state.kept_count < kMsgMaxLines) {
        TextRef kept(g_state.kept[g_state.kept_count], kMsgLineLength);
        kept.assign(text.substr(0, std::min<std::size_t>(
                                       text.size(), static_cast<std::size_t>(std::min(n, 80)))));
        ++g_state.kept_count;
      }
    }
    MSGWRT(text);
    return;
  }
  // An end code is the class (0..2) plus 100 for each step of the pop-up flag;
  // a code below -1 or with another remainder (110: a plain message) does nothing.
  const bool end_of_message = code >= 0 && code % 100 <= 2;
  if (!end_of_message) return;
  if (code >= 100 && code % 100 == 2) {
    // The message's first line goes into the error box; with no line kept
    // (no message window) the box text is blank rather than an older line.
    const std::string_view first = g_state.kept_count > 0
                                       ? std::string_view(g_state.kept[0], kMsgLineLength)
                                       : std::string_view(" ");
    FrameMsgBox(102, first, static_cast<std::int32_t>(first.size()));
  }
  g_state.kept_count = 0;
  std::memset(g_state.kept, ' ', sizeof g_state.kept);
}

void MSGWRT(std::string_view text) {
  if (g_buf.print_unit <= 0) return;
  if (!g_state.print_asked) {
    g_state.print_asked = true;
    g_state.print_open = platform::UnitIsOpen(g_buf.print_unit);
  }
  if (!g_state.print_open) return;
  const auto l = static_cast<std::size_t>(LENNUL(text));
  if (l == 0) {
    // A blank text: one blank and its first character.
    std::string rec = " ";
    rec += text.empty() || text[0] == '\0' ? ' ' : text[0];
    platform::WriteRecord(g_buf.print_unit, rec);
    return;
  }
  // One record per piece between line feeds; an empty piece is two blanks.
  std::size_t i = 0;
  while (i < l) {
    std::size_t k = text.find('\n', i);
    if (k == std::string_view::npos || k >= l) k = l;
    const std::string rec =
        k == i ? std::string("  ") : " " + std::string(text.substr(i, k - i));
    platform::WriteRecord(g_buf.print_unit, rec);
    i = k + 1;
  }
}

// ---- Stops -------------------------------------------------------------------

void SYSERR(std::string_view routine) {
  const std::int32_t nstars = std::max(g_buf.nstars, 0);
  const std::int32_t kind = JournalKind(false, nstars);
  const std::string stars(static_cast<std::size_t>(nstars), '*');
  std::string first = stars + " SYSTEM ERROR IN ROUTINE: ";
  first += routine;
  first += " " + stars;
  MSGOUT(-1, kind, PaddedString(first, kOutLineLength));
  const std::string indent(static_cast<std::size_t>(nstars + 1), ' ');
  for (std::int32_t i = 1; i <= g_buf.line_count; ++i) {
    MSGOUT(-1, kind, OutLine(indent, IssuedText(i)));
  }
  MSGOUT(-1, kind, " ");
  MSGOUT(102, kind, " ");
  ClearBuffer();
  WINDUP();
  WALK();
  STOPRC(1);
}

void MSGILL(std::string_view routine, std::string_view text, std::int64_t ivalue) {
  if (TextEqual(routine, "NO ABORT")) {
    g_state.abort_armed = false;
    return;
  }
  std::int32_t inunit = 0, prunit = 0;
  GETUNI(2, inunit, prunit);
  auto put = [&](std::string_view rec) { platform::WriteRecord(prunit, rec); };
  put("***** ILLEGAL USE OF \"MESSAG\" MODULE *****");
  put("      SUBROUTINE: " + std::string(routine));
  put("      " + std::string(text) + " " + IntegerField(ivalue, 8));
  if (g_buf.line_count == 0) {
    put("      MESSAGE BUFFER IS EMPTY.");
  } else {
    put("      CONTENTS OF MESSAGE BUFFER:");
    for (std::int32_t i = 1; i <= g_buf.line_count; ++i) put("      " + std::string(IssuedText(i)));
  }
  put(" ");
  if (!g_state.abort_armed) {
    g_state.abort_armed = true;
    return;
  }
  WINDUP();
  WALK();
  STOPRC(1);
}

}  // namespace runtime
