// Line printing of the data handling system.
#include "datahandling/dhsprint.h"

#include "datahandling/params.h"
#include "platform/units.h"

namespace quardo {

// Iw(7, 3) gives two blanks and 7; Iw(-219, 3) gives three stars, because the sign takes a column.
std::string Iw(std::int64_t v, int w) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// The sign counts towards the width and stands before the zeros: Iz(-5, 4) gives -005.
std::string Iz(std::int64_t v, int w) {
  std::string s = std::to_string(v < 0 ? -v : v);
  int need = static_cast<int>(s.size()) + (v < 0 ? 1 : 0);
  if (need > w) return std::string(static_cast<std::size_t>(w), '*');
  std::string z(static_cast<std::size_t>(w - need), '0');
  return (v < 0 ? "-" : "") + z + s;
}

// IW is looked up for each line, so a changed unit applies from the next line on.
void Put(std::string_view line) { platform::WriteRecord(DHSPAR().IW, line); }

void PutErrorReturn(std::string_view name) {
  Put("");
  Put("");
  Put("");
  Put(std::string(" *** ERROR RETURN FROM ") + std::string(name) + " ***");
}

// A flag wider than W prints as stars, so four-character codes need a larger W than the default.
void PutErrorFlag(std::int32_t flag, int w) {
  Put("");
  Put("     ERROR FLAG =" + Iw(flag, w));
}

}  // namespace quardo
