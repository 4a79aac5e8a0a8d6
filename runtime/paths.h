// Path strings and file and directory operations: the parts of a path,
// joining, access tests, copying, appending, renaming, deletion by wildcard,
// directory creation, listing and removal of a directory tree.
//
// The separator is "/". Strings are terminated strings (runtime/strings.h);
// a returned String is new memory owned by the caller, none meaning "no
// result". Every routine reports only by its result; none prints anything.
// Copying and appending use the file calls directly: no command line is ever
// built from a file name.
//
// Wildcard patterns of file_copy, file_delete_wild and dir_list follow the
// directory listing's rules: "*" any run of characters, "?" one character,
// letters without regard to case, and a final ".*" also matches a name
// without an extension ("*.*" is every name).
#pragma once

#include <cstdint>

#include "runtime/strarray.h"
#include "runtime/strings.h"

namespace runtime {

// ---- Parts of a path -------------------------------------------------------

// 1 when c is the path separator "/".
std::int32_t is_path_sep(char c) noexcept;

// Offset of the last separator; -1 when there is none or p is none.
std::int32_t path_last_sep(StrRef p) noexcept;

// Offset of the first "." after the last separator (from the start when there
// is none); -1 when there is none. "a.b.c" has the extension ".b.c".
std::int32_t path_ext_pos(StrRef p) noexcept;

// p up to and including its last separator; none when p has none.
String path_dir(StrRef p) noexcept;

// The part after the last separator (all of p when there is none).
String path_file(StrRef p) noexcept;

// The file name without its extension (the whole name when it has none);
// none when the name begins with ".".
String path_base(StrRef p) noexcept;

// From the extension's "." to the end; none when there is no extension.
String path_ext(StrRef p) noexcept;

// dir, a separator when dir does not end in one, and name; name alone when dir
// is empty or none; none when both are none.
String path_join(StrRef dir, StrRef name) noexcept;

// path_join followed by a closing separator (name and a separator when dir is
// empty or none).
String path_dir_join(StrRef dir, StrRef name) noexcept;

// ---- Files -----------------------------------------------------------------

// 1 when the file grants the access that MODE asks for: "R", "r", "X", "x"
// read, "W", "w" write (other letters ignored); an empty or none MODE asks
// only whether the file exists. 0 otherwise and for a none path.
std::int32_t file_access(StrRef path, StrRef mode) noexcept;

// Copies SRC to DST (into DST/<name> when DST is a directory). A SRC with a
// wildcard ("*" or "&") copies every matching file: into DST when it is a
// directory, else one after the other into the file DST; the result is then 1.
// Otherwise SRC must be readable (else 0) and the result is 1 when DST exists
// afterwards. A none DST gives 0. A file is never copied onto itself.
std::int32_t file_copy(StrRef src, StrRef dst) noexcept;

// Makes DST hold its old content followed by SRC's (a missing DST: SRC's),
// through a temporary file beside DST that then takes DST's name. SRC must be
// readable, else 0. The result is 1 when DST is writable afterwards.
std::int32_t file_append(StrRef src, StrRef dst) noexcept;

// Renames OLD to NEW. An existing NEW is never replaced. 0 when OLD does not
// exist or NEW is none; otherwise 1 when NEW exists afterwards.
std::int32_t file_rename(StrRef old_name, StrRef new_name) noexcept;

// Renames the file PATH to NAME in PATH's own directory (file_rename).
std::int32_t file_rename_in_dir(StrRef path, StrRef name) noexcept;

// Deletes every file that matches PATTERN (a directory part and a wildcard
// file name); directories are left alone.
void file_delete_wild(StrRef pattern) noexcept;

// ---- Directories -----------------------------------------------------------

// Creates the directory path_dir_join(dir, name); 1 when it was created.
// FLAG has no effect.
std::int32_t dir_make(StrRef dir, StrRef name, std::int32_t flag) noexcept;

// The current directory; none when it cannot be had (or is longer than 949
// characters).
String dir_current() noexcept;

// Makes PATH the current directory: 1 on success, 0 on failure and for none.
std::int32_t dir_change(StrRef path) noexcept;

// *plist = the names of the entries that match PATTERN (none: "*.*") and are
// not directories, in the order the system lists them; *pn = their number.
// No entry: *plist none, *pn 0. Always returns 1.
std::int32_t dir_list(StrRef pattern, StringArray* plist, std::int32_t* pn) noexcept;

// Removes the directory DIR (relative to the current directory) with all its
// content. Symbolic links are removed, never followed; when DIR cannot be
// opened as a directory, or DIR is empty or none, nothing is removed; an entry
// that cannot be removed is left and not tried again.
void dir_remove_tree(StrRef dir) noexcept;

}  // namespace runtime
