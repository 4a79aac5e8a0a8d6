// Texts of the record-file run time's I/O statuses and of the C library's
// error numbers.
#pragma once

#include <cstdint>

#include "runtime/text.h"

namespace runtime {

// TEXT = the status table entry of IOSTAT (the number right-justified in 6
// columns, a colon and the text, e.g. "    29:FILE NOT FOUND"), cut to TEXT's
// length and blank-padded. An unknown status gives "OPERATING SYSTEM MESSAGE
// NO.:" with the status in columns 31 to 36 when TEXT has at least 36 characters.
void IOSTXT(std::int32_t iostat, TextRef text);

// TEXT = the C library's text of error number IERR, cut to TEXT's length and
// padded with NUL characters.
void OSETXT(std::int32_t ierr, TextRef text);

}  // namespace runtime
