// Command-file driver (device type 8): writes the instruction stream to a
// QUIB-F command file on unit 8, in unformatted records of 280 words whose
// first word is the magic "BIUQ". Point instructions lose their z word (and
// gain bit 1024) unless device-open integer option 3 is 1.
#pragma once

#include <cstdint>

#include "runtime/text.h"

namespace quib {

// Driver entry: 1 initialise, 2 interpret, 4 escape ("@" open, "A" describe,
// "C" status check), any other code releases (writes the last record, closes).
void CMDDRV(std::int32_t& fcode);

// The driver library's version record.
void DRVVER(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
            runtime::TextRef impupd, runtime::TextRef further, runtime::TextRef date);

}  // namespace quib
