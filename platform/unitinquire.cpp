// INQUIRE by file name: which unit, if any, has the file open.
#include "platform/unitinquire.h"

#include <sys/stat.h>

#include <string>

#include "platform/osfile.h"
#include "platform/unit_table.h"

namespace platform {

// Walks the unit table in ascending unit number and returns the first match, so a file open on
// units 3 and 7 gives 3.
int UnitOfOpenFile(std::string_view name) {
  const std::string trimmed = unit::TrimName(name);
  if (trimmed.empty()) return -1;
  const std::string path = ResolveName(trimmed);
  struct stat want {};
  // If stat fails, as for a file removed while still open, the loop compares resolved names
  // instead.
  const bool have_file = ::stat(path.c_str(), &want) == 0;
  for (const auto& [number, u] : unit::T().units) {
    if (u.scratch || u.fd < 0) continue;
    if (have_file) {
      struct stat got {};
      if (::fstat(u.fd, &got) == 0 && got.st_dev == want.st_dev && got.st_ino == want.st_ino) {
        return number;
      }
    } else if (u.name == path) {
      return number;
    }
  }
  return -1;
}

}  // namespace platform
