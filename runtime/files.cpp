// File opening and closing of the environment library: names from directory,
// name and extension, OPEN by status word with backups of replaced files, the
// closes, and small text routines (case, trimmed length, first position).
#include "runtime/files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/iostat.h"
#include "platform/osfile.h"
#include "platform/units.h"
#include "runtime/dates.h"
#include "runtime/strings.h"

namespace runtime {
namespace {

// Longest file name the open routines build (the FULL text of the opens).
constexpr std::size_t kMaxName = 255;

// The status word as compared: its first 10 characters without trailing blanks.
std::string_view StatusWord(std::string_view status) {
  return TrimmedText(status.substr(0, std::min<std::size_t>(status.size(), 10)));
}

// The upper-case form word without trailing blanks.
std::string UpperTrimmed(std::string_view s) {
  std::string r(TrimmedText(s));
  for (char& c : r) c = ascii_upper(c);
  return r;
}

// A form word taken apart: FORMATTED or UNFORMATTED and the record length
// written after "=" (0 when none). nullopt when the word is not one of the
// forms or the record length is not a number.
struct FormWord {
  platform::Form form = platform::Form::kFormatted;
  std::int32_t recl = 0;
};

std::optional<FormWord> ParseForm(std::string_view form_in) {
  std::string word = PaddedString(form_in, 20);
  FormWord f;
  std::size_t eq = word.find('=');
  if (eq != std::string::npos) {
    // Record length: an integer of width 4 after the "=", blanks ignored.
    std::string digits = word.substr(eq + 1, 4);
    for (char c : digits) {
      if (c == ' ') continue;
      if (c < '0' || c > '9') return std::nullopt;
      f.recl = f.recl * 10 + (c - '0');
    }
    word.replace(eq, std::string::npos, word.size() - eq, ' ');
  }
  std::string key = UpperTrimmed(word);
  if (key == "IEEE-UNFORMATTED") key = "UNFORMATTED";
  if (key == "FORMATTED") {
    f.form = platform::Form::kFormatted;
  } else if (key == "UNFORMATTED") {
    f.form = platform::Form::kUnformatted;
  } else {
    return std::nullopt;
  }
  return f;
}

// DIR + NAME + EXT, each without its trailing blanks and NULs.
std::string JoinName(std::string_view dir, std::string_view name, std::string_view ext) {
  std::string full;
  full += dir.substr(0, LENTRM(dir));
  full += name.substr(0, LENTRM(name));
  full += ext.substr(0, LENTRM(ext));
  return full;
}

// Backup step before a NEW open: an existing file (found without regard to
// case) moves to its name + ".bak". Returns the name the new file takes, which
// is the existing file's spelling when there was one. A directory is never
// moved away; the open then fails on it. A failed rename does not stop the
// open, which then reports what it meets.
std::string BackupBeforeNew(const std::string& full) {
  std::string resolved = platform::ResolveName(full);
  platform::OsFileInfo info;
  if (platform::OsStat(resolved, true, &info, nullptr) != 0 || !info.is_dir) {
    std::int32_t istat = 0;
    BAKREN(resolved, resolved + ".bak", istat);
  }
  return resolved;
}

// Names the file of the open P unless it is a scratch file: DIR + NAME + EXT,
// after the backup step when the status is NEW. False, with IOSTAT 43, when
// the name is blank or longer than the open routines' name text (cutting it
// would name another file).
bool NameTheFile(platform::OpenParams& p, std::string_view dir, std::string_view name,
                 std::string_view ext, std::int32_t& iostat) {
  if (p.status == platform::OpenStatus::kScratch) return true;
  std::string full = JoinName(dir, name, ext);
  if (full.empty() || full.size() > kMaxName) {
    iostat = platform::kIosFileNameError;
    return false;
  }
  p.file = p.status == platform::OpenStatus::kNew ? BackupBeforeNew(full) : std::move(full);
  return true;
}

}  // namespace

void FILNAM(std::string_view dir, std::string_view name, std::string_view ext, TextRef full) {
  full.assign(JoinName(dir, name, ext));
}

void BAKREN(std::string_view old_name, std::string_view new_name, std::int32_t& istat) {
  const std::size_t lold = static_cast<std::size_t>(LENTRM(old_name));
  const std::size_t lnew = static_cast<std::size_t>(LENTRM(new_name));
  if (lold > kMaxName || lnew > kMaxName) {
    istat = -2;
    return;
  }
  const std::string from = platform::ResolveName(old_name.substr(0, lold));
  const std::string to = platform::ResolveName(new_name.substr(0, lnew));
  if (lold == 0 || !platform::OsExists(from)) {
    istat = 1;
    return;
  }
  if (lnew == 0) {
    istat = -1;
    return;
  }
  // Remove an existing NEW first, unless it is OLD itself under another
  // spelling: removing it would lose the file the rename is to keep.
  platform::OsFileInfo fi, ti;
  const bool same_file = platform::OsStat(from, true, &fi, nullptr) == 0 &&
                         platform::OsStat(to, true, &ti, nullptr) == 0 && fi.dev == ti.dev &&
                         fi.ino == ti.ino;
  if (platform::OsExists(to) && !same_file) {
    platform::OsRemove(to, nullptr);
  }
  istat = platform::OsRename(from, to, nullptr) == 0 ? 0 : -1;
}

void OPNFIL(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::string_view form,
            std::int32_t& iostat) {
  std::optional<FormWord> fw = ParseForm(form);
  if (!fw) {
    iostat = platform::kIosKeywordError;
    return;
  }
  platform::OpenParams p;
  p.access = platform::Access::kSequential;
  p.form = fw->form;
  p.recl = fw->recl > 0 ? fw->recl : 0;

  const std::string_view st = StatusWord(status);
  if (st == "OLD") {
    p.status = platform::OpenStatus::kOld;
  } else if (st == "READ") {
    p.status = platform::OpenStatus::kOld;
    p.read_only = true;
  } else if (st == "APPEND") {
    p.status = platform::OpenStatus::kOld;
    p.append = true;
  } else if (st == "NEW" || st == "PRINT") {
    p.status = platform::OpenStatus::kNew;
  } else if (st == "SCRATCH") {
    p.status = platform::OpenStatus::kScratch;
  } else if (st == "UNKNOWN") {
    p.status = platform::OpenStatus::kUnknown;
  } else {
    iostat = platform::kIosKeywordError;
    return;
  }

  if (!NameTheFile(p, dir, name, ext, iostat)) return;
  iostat = platform::OpenUnit(iunit, p);
  if (iostat == 0 && !p.append) platform::RewindUnit(iunit);
}

void OPNOLD(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::string_view form,
            std::int32_t& iostat) {
  OPNFIL(iunit, dir, name, ext, status, form, iostat);
}

void OPNPRT(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::int32_t& iostat) {
  const std::string_view st = StatusWord(status) == "NEW" ? std::string_view("PRINT") : status;
  OPNFIL(iunit, dir, name, ext, st, "FORMATTED", iostat);
}

void OPNSCR(std::int32_t iunit, std::string_view form, std::int32_t& iostat) {
  OPNFIL(iunit, " ", " ", " ", "SCRATCH", form, iostat);
}

void OPNAPP(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::int32_t& iostat) {
  OPNFIL(iunit, dir, name, ext, status, "FORMATTED", iostat);
  const std::string_view st = StatusWord(status);
  if (iostat != 0 || (st != "APPEND" && st != "NEW")) return;
  char date[11];
  char time[8];
  DATTOD(date);
  NOWTIM(time);
  const std::string stamp = "%% OPENED DATE: " + std::string(date, sizeof date) + "  " +
                            std::string(time, sizeof time);
  for (std::string_view line : {std::string_view("%%"), std::string_view(stamp),
                                std::string_view("%%")}) {
    iostat = platform::WriteRecord(iunit, line);
    if (iostat != 0) return;
  }
}

void OPNDAC(std::int32_t iunit, std::string_view dir, std::string_view name,
            std::string_view ext, std::string_view status, std::int32_t recl,
            std::string_view form, std::int32_t& iostat) {
  platform::OpenParams p;
  p.access = platform::Access::kDirect;
  const std::string fw = UpperTrimmed(form);
  std::int64_t bytes = recl;
  if (fw == "UNFORMATTED") {
    p.form = platform::Form::kUnformatted;
    bytes = 4 * static_cast<std::int64_t>(recl);  // RECL counts 4-byte words
  } else if (fw == "FORMATTED") {
    p.form = platform::Form::kFormatted;
  } else {
    iostat = platform::kIosKeywordError;
    return;
  }
  if (bytes < 1 || bytes > INT32_MAX) {
    iostat = platform::kIosKeywordError;
    return;
  }
  p.recl = static_cast<std::int32_t>(bytes);

  const std::string_view st = StatusWord(status);
  if (st == "OLD") {
    p.status = platform::OpenStatus::kOld;
  } else if (st == "NEW") {
    p.status = platform::OpenStatus::kNew;
  } else if (st == "SCRATCH") {
    p.status = platform::OpenStatus::kScratch;
  } else if (st == "UNKNOWN") {
    p.status = platform::OpenStatus::kUnknown;
  } else {
    iostat = platform::kIosKeywordError;
    return;
  }
  if (!NameTheFile(p, dir, name, ext, iostat)) return;
  iostat = platform::OpenUnit(iunit, p);
}

void OPNDIR(std::int32_t iunit, std::int32_t recl, std::string_view form, std::int32_t& iostat) {
  OPNDAC(iunit, " ", " ", " ", "SCRATCH", recl, form, iostat);
}

void CLSGEN(std::int32_t iunit, std::int32_t& iostat) { iostat = platform::CloseUnit(iunit); }
void CLSUNI(std::int32_t iunit, std::int32_t& iostat) { CLSGEN(iunit, iostat); }
void CLSDIR(std::int32_t iunit, std::int32_t& iostat) { CLSGEN(iunit, iostat); }
void CLSFIL(std::int32_t iunit, std::int32_t& iostat) { CLSGEN(iunit, iostat); }
void CLSPRU(std::int32_t iunit, std::int32_t& iostat) { CLSGEN(iunit, iostat); }

void UPCASE(TextRef text) {
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = ascii_upper(text[i]);
}

char UPCHAR(std::string_view c) { return c.empty() ? ' ' : ascii_upper(c[0]); }

void INICAP(TextRef text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') return;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i - 1] != ' ' && text[i] >= 'A' && text[i] <= 'Z') {
      text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
  }
}

std::int32_t LENTRM(std::string_view text) { return LENNUL(text); }

std::int32_t FSTCHR(std::string_view text) {
  const std::int32_t f = FSTNBL(text);
  return f > static_cast<std::int32_t>(text.size()) ? -1 : f;
}

void PUTNAM(std::string_view /*key*/, std::string_view /*name*/) {}

}  // namespace runtime
