// Log of answers: the logged line of full-form answers and the journal.
#include "commandline/answerlog.h"

#include <algorithm>
#include <string>

#include "commandline/cmdline.h"
#include "commandline/state.h"
#include "platform/units.h"
#include "runtime/iostext.h"
#include "runtime/text.h"

namespace cli {

namespace {

// Longest full form that FULLOG puts into the logged line.
constexpr std::size_t kFullFormMax = 160;

bool JournalActive(const CliCommon& c) { return c.journal_open != 0 && c.journal_on != 0; }

// The two lines of a failed journal write; the journal goes off.
void JournalWriteFailed(std::int32_t iostat) {
  CLIMSG("     FAILED TO WRITE ON LOG FILE");
  char text[72];
  runtime::IOSTXT(iostat, runtime::TextRef(text));
  CLIMSG("     " + std::string(runtime::TrimmedText(std::string_view(text, sizeof text))));
  JRNOFF();
}

// Writes one journal record as (A): the text trimmed, at least one character.
// Returns false (journal switched off) on a write error.
bool WriteJournalLine(std::string_view text) {
  CliCommon& c = CLICOM();
  std::string_view rec = runtime::TrimmedText(text);
  if (rec.empty()) rec = text.empty() ? std::string_view(" ") : text.substr(0, 1);
  const int rc = platform::WriteRecord(c.journal_unit, rec);
  if (rc != 0) {
    JournalWriteFailed(rc);
    return false;
  }
  return true;
}

// Writes the buffered journal message lines, when the journal is on.
void FlushJournalLines() {
  CliCommon& c = CLICOM();
  if (!JournalActive(c)) return;
  const std::int32_t n = c.journal_count;
  c.journal_count = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto& line = c.journal_lines[static_cast<std::size_t>(i)];
    if (!WriteJournalLine(std::string_view(line.data(), line.size()))) return;
  }
}

// Logged-line character at 1-based position p.
char& Logged(CliCommon& c, std::int32_t p) { return c.logged[static_cast<std::size_t>(p - 1)]; }

}  // namespace

void PUTCAR(char ch, std::int32_t& n) {
  CliCommon& c = CLICOM();
  if (c.log_pos >= kLineLength - n) LOGFLS();
  for (std::int32_t i = 0; i < n && c.log_pos < kLineLength; ++i) Logged(c, ++c.log_pos) = '\'';
  if (c.log_pos < kLineLength) Logged(c, ++c.log_pos) = ch;
  if (c.param_len < kLineLength) c.param[static_cast<std::size_t>(c.param_len++)] = ch;
  n = 0;
}

bool NEEDQT(std::string_view text) {
  const std::string_view t = runtime::TrimmedText(text);
  if (t.empty()) return true;
  if (t.find('$') != std::string_view::npos || t.find("..") != std::string_view::npos ||
      t.find(';') != std::string_view::npos) {
    return true;
  }
  const std::size_t first = t.find_first_not_of(' ');
  return t.find(' ', first) != std::string_view::npos;
}

void FULLOG(std::string_view text) {
  CliCommon& c = CLICOM();
  const std::int32_t old_pos = c.log_pos;
  const std::int32_t old_end = c.logged_end;

  // The logged parameter begins after its separator; blanks at its start are skipped.
  std::int32_t s = c.param_start + 1;
  while (s <= c.log_pos && Logged(c, s) == ' ') ++s;

  // The full form: leading blanks dropped, at most 160 characters, trimmed.
  std::string_view tv = text;
  const std::size_t lead = tv.find_first_not_of(' ');
  tv = lead == std::string_view::npos ? std::string_view() : tv.substr(lead);
  tv = runtime::TrimmedText(tv.substr(0, std::min(tv.size(), kFullFormMax)));
  std::string t(tv);
  if (NEEDQT(t)) {
    if (t.empty()) {
      t = "' '";
    } else {
      if (t.front() != '\'') t.insert(t.begin(), '\'');
      if (t.size() < 2 || t.back() != '\'') t.push_back('\'');
    }
  }

  // The part before the parameter, with its separator made a blank.
  std::string prefix(c.logged.data(), static_cast<std::size_t>(s - 1));
  if (!prefix.empty()) {
    if (prefix.back() == ',') {
      if (prefix.size() == 1) {
        prefix.clear();
      } else {
        prefix.back() = ' ';
      }
    } else if (prefix.back() != ' ') {
      prefix.push_back(' ');
    }
  }

  bool flushed = false;
  if (prefix.size() + t.size() > static_cast<std::size_t>(kLineLength)) {
    // Flush what stands before the parameter; the parameter moves to the start.
    std::copy(prefix.begin(), prefix.end(), c.logged.begin());
    c.log_pos = static_cast<std::int32_t>(prefix.size());
    c.logged_end = c.log_pos;
    LOGFLS();
    prefix.clear();
    flushed = true;
  }
  std::string line = prefix + t;
  if (line.size() > static_cast<std::size_t>(kLineLength)) line.resize(kLineLength);
  c.logged.fill(' ');
  std::copy(line.begin(), line.end(), c.logged.begin());
  c.log_pos = static_cast<std::int32_t>(line.size());
  c.param_start = static_cast<std::int32_t>(prefix.size());
  if (flushed || old_end >= old_pos) {
    c.logged_end = c.log_pos;
  } else {
    c.logged_end = std::min(old_end, static_cast<std::int32_t>(prefix.size()));
  }
}

void LOGFLS() {
  CliCommon& c = CLICOM();
  if (c.logged_end > 0) {
    const std::int32_t end = std::min(c.logged_end, c.log_pos);
    const std::string_view done(c.logged.data(), static_cast<std::size_t>(std::max(end, 0)));
    if (TTYINP()) CLIMSG(done);
    bool ok = true;
    if (JournalActive(c)) {
      const int rc = platform::WriteRecord(c.journal_unit, " " + std::string(done));
      if (rc != 0) {
        JournalWriteFailed(rc);
        ok = false;
      }
    }
    // The rest of the line after the logged end moves to its start.
    const std::int32_t rest = std::max(c.log_pos - end, 0);
    std::copy(c.logged.begin() + end, c.logged.begin() + end + rest, c.logged.begin());
    std::fill(c.logged.begin() + rest, c.logged.end(), ' ');
    c.log_pos = rest;
    c.logged_end = -1;
    c.param_start = 0;
    if (!ok) return;
  }
  FlushJournalLines();
}

void LOGMSG(std::int32_t kind, std::string_view text) {
  CliCommon& c = CLICOM();
  if (!JournalActive(c)) return;
  if (c.journal_count >= c.journal_max) FlushJournalLines();
  if (kind == 2 || kind == 1) {
    auto& line = c.journal_lines[static_cast<std::size_t>(c.journal_count)];
    std::string entry(kind == 2 ? "%% " : "%  ");
    entry += text.substr(0, std::min<std::size_t>(77, text.size()));
    runtime::CopyText(runtime::TextRef(line.data(), line.size()), entry);
    ++c.journal_count;
  } else if (kind == 0) {
    FlushJournalLines();
    if (!JournalActive(c)) return;
    WriteJournalLine(runtime::PaddedString(text, kJournalLineLength));
  }
}

void LOGTXT(std::string_view text) {
  CliCommon& c = CLICOM();
  c.param_start = c.log_pos;
  const std::int32_t l = runtime::LENNUL(text);
  if (l > 0) {
    std::int32_t n = 0;
    PUTCAR(' ', n);
    std::size_t i = static_cast<std::size_t>(runtime::FSTNBL(text) - 1);
    while (i < text.size() && text[i] != ' ') PUTCAR(text[i++], n);
  }
  c.logged_end = c.log_pos;
}

void JournalComment(std::string_view line) {
  if (!JournalActive(CLICOM())) return;
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  WriteJournalLine(line);
}

void JRNOFF() {
  CliCommon& c = CLICOM();
  c.journal_unit = -1;
  c.journal_open = 0;
  c.journal_on = 0;
}

}  // namespace cli
