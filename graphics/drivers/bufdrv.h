// Buffer pseudo-driver (device type 0): appends the instructions it is given
// to the picture buffer named by the set-buffer escape, with points stored
// compressed (bit 256/512/1024 of the instruction word: x/y/z equal to the
// last stored one and left out). It reports end of medium (status 1) when the
// buffer is full and finishes the block at the next call.
#pragma once

#include <cstdint>

namespace quib {

// Driver entry: 2 interpret, 4 escape ("@" reset, "A" describe, "B" set
// buffer, "E" words used); 1 and 3 do nothing.
void BUFDRV(std::int32_t& fcode);

}  // namespace quib
