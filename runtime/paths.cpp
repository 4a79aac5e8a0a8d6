// Path strings and file and directory operations over the system's file calls.
#include "runtime/paths.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/osfile.h"
#include "runtime/keywords.h"
#include "runtime/strlist.h"

namespace runtime {
namespace {

constexpr char kSep = '/';

// Runs F, turning a failed allocation into the result FAIL, so that no
// exception leaves a routine.
template <typename R, typename F>
R Guard(R fail, F f) noexcept {
  try {
    return f();
  } catch (...) {
    return fail;
  }
}


// A name of the directory listing matches PATTERN: "*" any run, "?" one
// character, letters without regard to case; a final ".*" may also match
// nothing. Iterative with one backtrack point, so it cannot recurse deeply.
bool ListingMatch(std::string_view pat, std::string_view name) {
  auto eq = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  auto match = [&](std::string_view p) {
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, resume = 0;
    while (ni < name.size()) {
      if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && eq(p[pi], name[ni])))) {
        ++pi;
        ++ni;
      } else if (pi < p.size() && p[pi] == '*') {
        star = pi++;
        resume = ni;
      } else if (star != std::string_view::npos) {
        pi = star + 1;
        ni = ++resume;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
  };
  if (match(pat)) return true;
  return pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos && match(pat.substr(0, pat.size() - 2));
}

// True when PATH (not followed when it is a link) is a directory.
bool IsDirectory(const std::string& path) {
  platform::OsFileInfo info;
  return platform::OsStat(path, false, &info, nullptr) == 0 && info.is_dir;
}

// True when PATH names a directory, following links (a copy target).
bool IsDirectoryTarget(const std::string& path) {
  platform::OsFileInfo info;
  return platform::OsStat(path, true, &info, nullptr) == 0 && info.is_dir;
}

// The directory part (with its separator, "" for none) and the name pattern.
void SplitPattern(std::string_view pattern, std::string& dir, std::string& name) {
  const std::size_t sep = pattern.rfind(kSep);
  dir = sep == std::string_view::npos ? std::string() : std::string(pattern.substr(0, sep + 1));
  name = std::string(sep == std::string_view::npos ? pattern : pattern.substr(sep + 1));
}

// The entries of DIR ("" the current directory) matching NAME_PATTERN that are
// not directories, in the order the system lists them.
std::vector<std::string> MatchingFiles(const std::string& dir, const std::string& name_pattern) {
  std::vector<std::string> out;
  std::vector<std::string> names;
  if (platform::OsListDir(dir, &names, nullptr) != 0) return out;
  for (const std::string& n : names) {
    if (!ListingMatch(name_pattern, n)) continue;
    if (IsDirectory(dir + n)) continue;
    out.push_back(n);
  }
  return out;
}

// Appends the content of the open file IN to the open file OUT at *at.
// True on success.
bool CopyContent(int in, int out, std::int64_t& at) {
  std::array<std::byte, 64 * 1024> buf;
  std::int64_t off = 0;
  for (;;) {
    const std::int64_t n = platform::OsPread(in, buf, off, nullptr);
    if (n < 0) return false;
    if (n == 0) return true;
    if (platform::OsPwrite(out, std::span<const std::byte>(buf.data(), static_cast<std::size_t>(n)),
                           at, nullptr) < 0) {
      return false;
    }
    off += n;
    at += n;
  }
}

// True when A and B name the same existing file.
bool SameFile(const std::string& a, const std::string& b) {
  platform::OsFileInfo ia, ib;
  return platform::OsStat(a, true, &ia, nullptr) == 0 &&
         platform::OsStat(b, true, &ib, nullptr) == 0 && ia.dev == ib.dev && ia.ino == ib.ino;
}

// Copies the files SRCS one after the other into the file DST (created or
// cut to length 0). False when a file cannot be read or DST written, and,
// with nothing done, when DST is one of SRCS.
bool CopyFiles(const std::vector<std::string>& srcs, const std::string& dst) {
  for (const std::string& s : srcs) {
    if (SameFile(s, dst)) return false;  // never cut a source to length 0
  }
  const int out = platform::OsOpen(dst, platform::kOsWrite | platform::kOsCreate |
                                            platform::kOsTruncate, nullptr);
  if (out < 0) return false;
  bool ok = true;
  std::int64_t at = 0;
  for (const std::string& s : srcs) {
    const int in = platform::OsOpen(s, platform::kOsRead, nullptr);
    if (in < 0) {
      ok = false;
      continue;
    }
    ok = CopyContent(in, out, at) && ok;
    platform::OsClose(in, nullptr);
  }
  return platform::OsClose(out, nullptr) == 0 && ok;
}

// Renames FROM to TO unless TO exists. True when renamed.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  return platform::OsRenameNoReplace(from, to, nullptr) == 0;
}

}  // namespace

// ---- Parts of a path -------------------------------------------------------

std::int32_t is_path_sep(char c) noexcept { return c == kSep ? 1 : 0; }

std::int32_t path_last_sep(StrRef p) noexcept {
  const std::string_view s = p.view();
  const std::size_t at = s.rfind(kSep);
  return at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at);
}

std::int32_t path_ext_pos(StrRef p) noexcept {
  if (p.none()) return -1;
  const std::string_view s = p.view();
  const std::size_t start = static_cast<std::size_t>(path_last_sep(p) + 1);
  const std::size_t dot = s.find('.', start);
  return dot == std::string_view::npos ? -1 : static_cast<std::int32_t>(dot);
}

String path_dir(StrRef p) noexcept {
  const std::int32_t sep = path_last_sep(p);
  if (sep < 0) return String();
  return str_ndup(p, sep + 1);
}

String path_file(StrRef p) noexcept {
  if (p.none()) return String();
  return String::copy_of(p.view().substr(static_cast<std::size_t>(path_last_sep(p) + 1)));
}

String path_base(StrRef p) noexcept {
  if (p.none()) return String();
  const std::string_view s = p.view();
  const std::size_t start = static_cast<std::size_t>(path_last_sep(p) + 1);
  const std::int32_t dot = path_ext_pos(p);
  if (dot < 0) return String::copy_of(s.substr(start));
  if (static_cast<std::size_t>(dot) == start) return String();
  return String::copy_of(s.substr(start, static_cast<std::size_t>(dot) - start));
}

String path_ext(StrRef p) noexcept {
  const std::int32_t dot = path_ext_pos(p);
  if (dot < 0) return String();
  return String::copy_of(p.view().substr(static_cast<std::size_t>(dot)));
}

String path_join(StrRef dir, StrRef name) noexcept {
  if (dir.none() && name.none()) return String();
  if (str_len(dir) == 0) return str_dup(name);
  const std::string_view d = dir.view();
  String out = str_dup(dir);
  if (out.none()) return out;
  if (is_path_sep(d.back()) == 0) str_append(out, "/");
  if (!name.none() && !out.none()) str_append(out, name);
  return out;
}

String path_dir_join(StrRef dir, StrRef name) noexcept {
  String out = path_join(dir, name);
  if (out.none()) return out;
  str_append(out, "/");
  return out;
}

// ---- Files -----------------------------------------------------------------

std::int32_t file_access(StrRef path, StrRef mode) noexcept {
  if (path.none()) return 0;
  return Guard<std::int32_t>(0, [&] {
    int want = F_OK;
    for (char c : mode.view()) {
      if (c == 'R' || c == 'r' || c == 'X' || c == 'x') want |= R_OK;
      if (c == 'W' || c == 'w') want |= W_OK;
    }
    const std::string p = platform::ResolveName(path.view());
    return platform::OsAccess(p, want, nullptr) == 0 ? 1 : 0;
  });
}

std::int32_t file_copy(StrRef src, StrRef dst) noexcept {
  const bool wild = str_has_wild(src) != 0;
  if (!wild && file_access(src, "r") == 0) return 0;
  if (dst.none()) return 0;
  return Guard<std::int32_t>(0, [&] {
    const std::string target = platform::ResolveName(dst.view());
    const bool into_dir = IsDirectoryTarget(target);
    auto in_dir = [&](const std::string& name) {
      return target + (target.empty() || target.back() == kSep ? "" : "/") + name;
    };
    if (wild) {
      std::string dir, pat;
      SplitPattern(src.view(), dir, pat);
      std::vector<std::string> files = MatchingFiles(dir, pat);
      std::sort(files.begin(), files.end());
      if (into_dir) {
        for (const std::string& f : files) CopyFiles({dir + f}, in_dir(f));
      } else if (!files.empty()) {
        for (std::string& f : files) f = dir + f;
        CopyFiles(files, target);
      }
      return 1;
    }
    const std::string from = platform::ResolveName(src.view());
    std::string to = target;
    if (into_dir) {
      const std::size_t sep = from.rfind(kSep);
      to = in_dir(sep == std::string::npos ? from : from.substr(sep + 1));
    }
    CopyFiles({from}, to);  // refuses to copy a file onto itself
    return platform::OsExists(target) ? 1 : 0;
  });
}

std::int32_t file_append(StrRef src, StrRef dst) noexcept {
  if (file_access(src, "r") == 0 || dst.none()) return 0;
  return Guard<std::int32_t>(0, [&] {
    const std::string from = platform::ResolveName(src.view());
    const std::string to = platform::ResolveName(dst.view());
    const std::size_t sep = to.rfind(kSep);
    std::string temp = (sep == std::string::npos ? std::string() : to.substr(0, sep + 1)) +
                       "ZZXXYYap.XXXXXX";
    const int out = platform::OsMakeTemp(&temp, nullptr);
    if (out < 0) return file_access(dst, "w");
    bool ok = true;
    std::int64_t at = 0;
    platform::OsFileInfo st;
    const bool had_dst = platform::OsStat(to, true, &st, nullptr) == 0;
    for (const std::string* f : {&to, &from}) {
      if (f == &to && !had_dst) continue;
      const int in = platform::OsOpen(*f, platform::kOsRead, nullptr);
      if (in < 0) {
        ok = false;
        break;
      }
      ok = CopyContent(in, out, at);
      platform::OsClose(in, nullptr);
      if (!ok) break;
    }
    // The new DST keeps the old one's permissions (a new one gets the usual).
    if (had_dst) {
      platform::OsChmodFd(out, st.mode, nullptr);
    } else {
      platform::OsChmodFd(out, 0666u & ~platform::OsCreationMask(), nullptr);
    }
    ok = platform::OsClose(out, nullptr) == 0 && ok;
    if (!ok || platform::OsRename(temp, to, nullptr) != 0) platform::OsRemove(temp, nullptr);
    return file_access(dst, "w");
  });
}

std::int32_t file_rename(StrRef old_name, StrRef new_name) noexcept {
  if (old_name.none() || new_name.none()) return 0;
  return Guard<std::int32_t>(0, [&] {
    const std::string from = platform::ResolveName(old_name.view());
    if (!platform::OsExists(from)) return 0;
    const std::string to = platform::ResolveName(new_name.view());
    RenameNoReplace(from, to);
    return platform::OsExists(to) ? 1 : 0;
  });
}

std::int32_t file_rename_in_dir(StrRef path, StrRef name) noexcept {
  if (path.none() || name.none()) return 0;
  String dir = path_dir(path);
  String target = dir.none() ? str_dup(name) : str_cat(dir, name);
  if (target.none()) return 0;
  return file_rename(path, target);
}

void file_delete_wild(StrRef pattern) noexcept {
  if (pattern.none()) return;
  Guard<int>(0, [&] {
    std::string dir, pat;
    SplitPattern(pattern.view(), dir, pat);
    for (const std::string& f : MatchingFiles(dir, pat)) platform::OsRemove(dir + f, nullptr);
    return 0;
  });
}

// ---- Directories -----------------------------------------------------------

std::int32_t dir_make(StrRef dir, StrRef name, std::int32_t /*flag*/) noexcept {
  String path = path_dir_join(dir, name);
  if (path.none()) return 0;
  return platform::OsMakeDir(path.view(), nullptr) == 0 ? 1 : 0;
}

String dir_current() noexcept {
  return Guard<String>(String(), [] {
    std::string cwd;
    // A name of more than 949 characters is not given (the routine's limit).
    if (platform::OsCurrentDir(&cwd, nullptr) != 0 || cwd.size() >= 950) return String();
    return String::copy_of(cwd);
  });
}

std::int32_t dir_change(StrRef path) noexcept {
  if (path.none()) return 0;
  return platform::OsChangeDir(path.view(), nullptr) == 0 ? 1 : 0;
}

std::int32_t dir_list(StrRef pattern, StringArray* plist, std::int32_t* pn) noexcept {
  if (plist != nullptr) *plist = StringArray();
  if (pn != nullptr) *pn = 0;
  Guard<int>(0, [&] {
    std::string dir, pat;
    SplitPattern(pattern.none() ? std::string_view("*.*") : pattern.view(), dir, pat);
    slist_node* list = nullptr;
    slist_node* last = nullptr;
    for (const std::string& f : MatchingFiles(dir, pat)) {
      slist_node* node = slist_insert_after(last, f);
      if (node == nullptr) break;
      if (list == nullptr) list = node;
      last = node;
    }
    std::int32_t n = 0;
    StringArray a = slist_to_array(list, &n);
    slist_free(list);
    if (plist != nullptr) *plist = std::move(a);
    if (pn != nullptr) *pn = n;
    return 0;
  });
  return 1;
}

void dir_remove_tree(StrRef dir) noexcept {
  // An empty name names no directory; taken as it stands it would be the
  // current directory itself, and everything in it would go.
  if (str_len(dir) == 0) return;
  Guard<int>(0, [&] {
    String cwd = dir_current();
    if (cwd.none()) return 0;
    const std::string path = std::string(cwd.view()) + "/" + std::string(dir.view());
    platform::OsRemoveTree(path);  // not a directory we can enter: nothing is removed
    return 0;
  });
}

}  // namespace runtime
