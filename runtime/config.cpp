// Configuration file: finding it through the ini files, reading it with its
// include files into the Configuration table, and lookups by key.
#include "runtime/config.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/units.h"
#include "runtime/files.h"
#include "runtime/values.h"

namespace runtime {
namespace {

// The Configuration table.
struct ConfigTable {
  std::array<std::string, kCnfMaxLines> lines;  // columns 3..72 of kept records, 70 characters
  std::int32_t count = 0;                       // lines held
};
ConfigTable table;

// State of the reader.
struct ConfigReader {
  bool read_before = false;       // RDCONF has read (for "GET-STATUS")
  bool readall = false;           // CONFIG-OPTIONS READALL: no MSIZE filtering
  bool print = false;             // CONFIG-OPTIONS PRINT: dump the table to config.dbg
  bool keep = false;              // the current key is kept (its continuation lines too)
  std::int32_t include_from = 0;  // 0-based table line from which "@" lines are looked for
};
ConfigReader reader;

// One candidate file: directory, name and extension, joined as FILNAM does.
struct Candidate {
  std::string dir;
  std::string name;
  std::string ext;
};

constexpr std::int32_t kMsgNameLength = 84;  // file name in the CFGFIL lines

bool IsBlankish(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The words of LINE: runs of non-blanks; a word that starts with an
// apostrophe or a double quote runs to the same quote (or the end) and loses
// the quotes.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && line[i] == ' ') ++i;
    if (i >= n) break;
    if (line[i] == '\'' || line[i] == '"') {
      const char q = line[i++];
      std::size_t start = i;
      while (i < n && line[i] != q) ++i;
      words.push_back(line.substr(start, i - start));
      if (i < n) ++i;
      continue;
    }
    std::size_t start = i;
    while (i < n && line[i] != ' ') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The first word of a table line (its key when the line starts one).
std::string_view FirstWord(std::string_view line) {
  std::size_t end = line.find(' ');
  return line.substr(0, end);
}

bool IsKeyLine(std::string_view line) { return !line.empty() && line[0] != ' '; }

// The full name of a file as the open routines build it, cut to LEN.
std::string FullName(const Candidate& c, std::size_t len) {
  std::string full(len, ' ');
  FILNAM(c.dir, c.name, c.ext, TextRef(full));
  return full;
}

void Record(const char* what, const Candidate& c) {
  std::string text = std::string(what) + FullName(c, kMsgNameLength);
  std::int32_t ngot = 0, istat = 0;
  const TextRef t(text);
  MSGLST("APPEND", "CFGFIL", std::span<const TextRef>(&t, 1), 1, ngot, istat);
}

// Applies the words of a CONFIG-OPTIONS line to the reader's switches.
void ApplyOptions(std::string_view rest) {
  std::string r = std::string(rest) + " ";
  if (r.find(" READALL ") != std::string::npos) reader.readall = true;
  if (r.find(" NOREADALL ") != std::string::npos) reader.readall = false;
  if (r.find(" PRINT ") != std::string::npos) reader.print = true;
  if (r.find(" NOPRINT ") != std::string::npos) reader.print = false;
}

// Whether a key line is kept: every key but the MSIZE- keys of other programs
// (a key "MSIZE-" + ident, and so its buffer keys, belong to this program).
bool KeepKey(std::string_view line, std::string_view ident) {
  if (reader.readall) return true;
  if (!line.starts_with("MSIZE-")) return true;
  return line.substr(6).starts_with(ident);
}

// Reads the records of the file open on IUNIT into the table, then closes it.
void ReadOpenFile(std::int32_t iunit, std::string_view ident) {
  std::string rec;
  while (table.count < kCnfMaxLines) {
    if (platform::ReadRecord(iunit, rec) != 0) break;  // end of file, or a read error
    if (!rec.empty() && rec[0] == '.') continue;      // comment record
    std::string line = PaddedString(rec.size() > 2 ? std::string_view(rec).substr(2) : "",
                                    kCnfLineLength);
    for (char& c : line) {
      if (IsBlankish(c)) c = ' ';
    }
    bool kept = false;
    if (IsKeyLine(line)) {
      if (line.starts_with("CONFIG-OPTIONS")) ApplyOptions(std::string_view(line).substr(14));
      reader.keep = KeepKey(line, ident);
      kept = reader.keep;
    } else {
      kept = reader.readall || reader.keep;
    }
    if (kept) table.lines[table.count++] = std::move(line);
  }
  std::int32_t ios = 0;
  CLSUNI(iunit, ios);
}

// Reads one opened candidate, then every include file that opens, in the
// order their "@" lines stand in the table.
void ReadWithIncludes(std::int32_t iunit, std::string_view ident) {
  ReadOpenFile(iunit, ident);
  for (std::int32_t i = reader.include_from; i < table.count; ++i) {
    if (table.lines[i][0] != '@') continue;
    std::string_view name = TrimmedText(std::string_view(table.lines[i]).substr(1));
    std::int32_t ios = 0;
    OPNFIL(iunit, "", name, "", "READ", "FORMATTED", ios);
    if (ios != 0) continue;  // an include that does not open is skipped
    reader.include_from = i + 1;
    ReadOpenFile(iunit, ident);
  }
}

// The value of an ini key as INIVAL gives it, trimmed.
std::string IniText(std::string_view section, std::string_view key, std::string_view file) {
  std::string v(255, ' ');
  INIVAL(section, key, file, TextRef(v));
  return std::string(TrimmedText(v));
}

// Writes the table to "config.dbg".
void Dump(std::int32_t iunit, const std::string& private_dir, const std::string& config_dir) {
  std::int32_t ios = 0;
  OPNFIL(iunit, "", "config", ".dbg", "NEW", "FORMATTED", ios);
  if (ios != 0) return;
  if (!private_dir.empty()) platform::WriteRecord(iunit, " Private directory: " + private_dir);
  platform::WriteRecord(iunit, " Config directory : " + config_dir);
  char count[16];
  std::snprintf(count, sizeof count, "%10d", static_cast<int>(table.count));
  platform::WriteRecord(iunit, std::string(" No of lines      : ") + count);
  for (std::int32_t i = 0; i < table.count; ++i) {
    platform::WriteRecord(iunit, "     " + std::string(TrimmedText(table.lines[i])));
  }
  CLSUNI(iunit, ios);
}

}  // namespace

void RDCONF(std::int32_t iunit, std::string_view ident, std::int32_t& istat) {
  if (TextEqual(ident, "GET-STATUS")) {
    istat = reader.read_before ? 1 : -1;
    return;
  }
  reader = ConfigReader{};
  reader.read_before = true;
  table.count = 0;
  const std::string id(TrimmedText(ident));

  std::vector<Candidate> cands;
  std::string psw = IniText("GENERAL", "MORVENTA_PSW", "MORVENTA.INI");
  if (psw.empty()) psw = IniText("TALVO", "TALVO_PSW", "TALVO.INI");
  std::string private_dir;
  bool local_first = false;  // candidate 1 is the local file, followed by the installation's
  if (!psw.empty()) {
    cands.push_back({psw, "", ""});
  } else {
    std::string home(255, ' ');
    HOMDIR(TextRef(home));
    private_dir = std::string(TrimmedText(home));
    const std::string builtin = platform::SuiteDefaultHome();
    const std::string dir = private_dir.empty() ? builtin : private_dir;
    cands.push_back({dir, "/etc/lconfig", ".cfg"});
    cands.push_back({dir, "/etc/k47cnfg", ""});
    cands.push_back({builtin, "/etc/k47cnfg", ""});
    local_first = true;
  }

  std::int32_t last_failure = 0;
  bool read = false;
  std::string config_dir;
  for (std::size_t c = 0; c < cands.size(); ++c) {
    std::int32_t ios = 0;
    OPNFIL(iunit, cands[c].dir, cands[c].name, cands[c].ext, "READ", "FORMATTED", ios);
    if (ios != 0) {
      last_failure = ios;
      // A missing local file is normal; it is not reported.
      if (!(local_first && c == 0)) Record(" Configuration file failed: ", cands[c]);
      continue;
    }
    Record(" Configuration file opened: ", cands[c]);
    if (!read) config_dir = cands[c].dir;
    read = true;
    ReadWithIncludes(iunit, id);
    if (!(local_first && c == 0)) break;  // after the local file, one more is read
  }
  if (!read) {
    istat = -last_failure;
    return;
  }
  istat = 0;
  if (reader.print) Dump(iunit, private_dir, config_dir);
}

void CNFGET(std::string_view op, std::string_view key, std::span<const TextRef> values,
            std::int32_t nmax, std::int32_t& nfound) {
  const std::size_t room = std::min<std::size_t>(nmax < 0 ? 0 : nmax, values.size());
  for (std::size_t i = 0; i < room; ++i) values[i].fill(' ');
  nfound = 0;
  const std::string_view k = TrimmedText(key);
  auto put = [&](std::string_view v) {
    if (static_cast<std::size_t>(nfound) >= room) return false;
    values[nfound++].assign(v);
    return true;
  };
  if (TextEqual(op, "IDENTS")) {
    for (std::int32_t i = 0; i < table.count; ++i) {
      if (IsKeyLine(table.lines[i]) && !put(FirstWord(table.lines[i]))) return;
    }
    return;
  }
  const bool get = TextEqual(op, "GET");
  const bool tail = TextEqual(op, "GET-TAIL");
  if ((!get && !tail) || k.empty()) return;
  std::int32_t at = -1;
  for (std::int32_t i = 0; i < table.count && at < 0; ++i) {
    if (IsKeyLine(table.lines[i]) && FirstWord(table.lines[i]) == k) at = i;
  }
  if (at < 0) return;
  const std::string_view line = table.lines[at];
  if (tail) {
    if (k.size() + 1 < line.size()) put(line.substr(k.size() + 1));
    return;
  }
  std::vector<std::string_view> words = Words(line.substr(k.size()));
  for (std::string_view w : words) {
    if (!put(w)) return;
  }
  for (std::int32_t i = at + 1; i < table.count && !IsKeyLine(table.lines[i]); ++i) {
    for (std::string_view w : Words(table.lines[i])) {
      if (!put(w)) return;
    }
  }
}

void CNFTOK(std::string_view /*op*/, std::string_view line, std::int32_t n, TextRef token) {
  token.fill(' ');
  std::vector<std::string_view> words = Words(line);
  if (n >= 1 && static_cast<std::size_t>(n) <= words.size()) token.assign(words[n - 1]);
}

void INIVAL(std::string_view section, std::string_view key, std::string_view file,
            TextRef value) {
  value.fill(' ');
  std::string v;
  if (!platform::IniLookup(WithoutTrailingBlanks(file), WithoutTrailingBlanks(section),
                           WithoutTrailingBlanks(key), v, 255)) {
    return;
  }
  if (v == "notfound") return;  // the lookup's default: no value
  value.assign(v);
}

void HOMDIR(TextRef dir) {
  INIVAL("General", "MORVENTA_HOME", "morventa.ini", dir);
  if (LENNUL(dir.view()) == 0) INIVAL("Talvo", "TALVO_HOME", "talvo.ini", dir);
}

}  // namespace runtime
