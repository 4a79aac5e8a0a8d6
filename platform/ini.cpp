// Ini-file lookup over the home directory and /etc, names compared without
// regard to letter case.
#include "platform/ini.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/osfile.h"

namespace platform {
namespace {

// Search directories and built-in home set by the test seam.
struct IniSeam {
  std::vector<std::string> dirs;  // empty: the home directory and /etc
  std::string default_home;       // empty: "/opt/talvo/"
};
IniSeam seam;

// The size test comes first because strncasecmp reads `a.size()` bytes of both sides; empty views
// skip the call, as their data() may be null.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

// Gives a view into `s`, valid only as long as the caller's text; a text of blanks alone gives an
// empty view. Dropping "\r" here makes files with CR LF line ends read like the others.
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  std::size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(ws);
  return s.substr(first, last - first + 1);
}

// Looks KEY up in SECTION of the file at `path`.
bool LookupInFile(const std::string& path, std::string_view section, std::string_view key,
                  std::string& value) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "re"), std::fclose);
  if (!f) return false;
  bool in_section = false;
  std::string line;
  int c = 0;
  // The test of `c` stands at the end, so a last line without a newline is still looked at; each
  // `continue` below jumps to that test.
  do {
    line.clear();
    while ((c = std::fgetc(f.get())) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    std::string_view t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      std::size_t close = t.find(']');
      // For "[Talvo]" `close` is 6, so substr(1, 5) gives "Talvo"; without a "]" the rest of the
      // line is the name.
      in_section = EqualNoCase(Trim(t.substr(1, close == std::string_view::npos ? t.size() - 1
                                                                                 : close - 1)),
                               section);
      continue;
    }
    if (!in_section) continue;
    std::size_t eq = t.find('=');
    // Only the first "=" splits the line: "a=b=c" is key "a" with value "b=c".
    if (eq == std::string_view::npos || !EqualNoCase(Trim(t.substr(0, eq)), key)) continue;
    std::string_view v = Trim(t.substr(eq + 1));
    // At least two characters are needed, so that a lone quote is not taken for a pair. Blanks
    // inside the quotes survive, as trimming is already done.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    value.assign(v);
    return true;
  } while (c != EOF);
  return false;
}

}  // namespace

std::vector<std::string> IniSearchDirs() {
  if (!seam.dirs.empty()) return seam.dirs;
  std::vector<std::string> dirs;
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset and falls back to the password entry.
  if (home != nullptr && *home != '\0') {
    dirs.emplace_back(home);
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    dirs.emplace_back(pw->pw_dir);
  }
  dirs.emplace_back("/etc");
  return dirs;
}

std::string SuiteDefaultHome() {
  return seam.default_home.empty() ? std::string("/opt/talvo/") : seam.default_home;
}

bool IniLookup(std::string_view file, std::string_view section, std::string_view key,
               std::string& value, std::size_t max_len) {
  value.clear();
  if (file.empty() || key.empty()) return false;
  std::vector<std::string> paths;
  if (file.find('/') != std::string_view::npos) {
    paths.push_back(ResolveName(file));
  } else {
    for (const std::string& dir : IniSearchDirs()) {
      paths.push_back(ResolveName(dir + "/" + std::string(file)));
    }
  }
  // A file that is missing or lacks the key just passes the search on to the next path.
  for (const std::string& path : paths) {
    if (LookupInFile(path, section, key, value)) {
      // The cut counts bytes and comes after the quotes are gone, so they take up no room.
      if (value.size() > max_len) value.resize(max_len);
      return true;
    }
  }
  value.clear();
  return false;
}

void SetIniSearchDirsForTest(std::vector<std::string> dirs) { seam.dirs = std::move(dirs); }

void SetSuiteDefaultHomeForTest(std::string default_home) {
  seam.default_home = std::move(default_home);
}

}  // namespace platform
