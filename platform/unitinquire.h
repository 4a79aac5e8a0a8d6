// INQUIRE by file name of the record-file run time: is a file open on a unit.
#pragma once

#include <string_view>

namespace platform {

// The unit on which the file NAME is open, or -1 when it is open on none.
// Trailing blanks and NULs of NAME are dropped and the name is resolved
// without regard to letter case; a unit counts when it holds the same file
// (same device and inode), however its name was spelt when it was opened.
// Scratch files and the standard streams never match.
int UnitOfOpenFile(std::string_view name);

}  // namespace platform
