// Ini-file lookup (the private-profile files of the suite): "[section]" lines
// and "key=value" lines, looked up by file, section and key name without
// regard to letter case.
//
// A file named without a directory is looked for in the user's home directory
// and then in /etc; the first of them that holds the key gives the value.
// Within a file the first section of that name that holds the key wins. Blanks
// around keys and values are dropped, a value enclosed in matching quotes
// loses them, and lines starting with ";" or "#" are comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Looks KEY up in SECTION of the ini file FILE. On success stores the value,
// cut to `max_len` characters, in `value` and returns true; returns false (value
// emptied) when no file, section or key is found. A FILE holding a "/" is that
// file only.
bool IniLookup(std::string_view file, std::string_view section, std::string_view key,
               std::string& value, std::size_t max_len = 255);

// The directories searched for an ini file named without a directory: the
// home directory ($HOME, else the password entry), then "/etc".
std::vector<std::string> IniSearchDirs();

// The suite's built-in home directory, used when no ini file names one:
// "/opt/talvo/".
std::string SuiteDefaultHome();

// Test seam: search `dirs` instead of the home directory and /etc, and use
// `default_home` as the built-in home directory. Empty arguments restore the
// real ones.
void SetIniSearchDirsForTest(std::vector<std::string> dirs);
void SetSuiteDefaultHomeForTest(std::string default_home);

}  // namespace platform
