// Kernel initialisation and the option routines: QUIB forces a new
// initialisation, SETFNU sets the error-file unit, NITOPT and DEVOPT prepare
// the options that the next NITDEV hands to its driver, CESCAP sets the escape
// character of text strings.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quib {

// Gives every word of the kernel's state its starting value.
void KRNINI();

// Makes the next entry check (its own) initialise the kernel anew; open
// devices are forgotten without being released.
void QUIB();

// IUNIT > 0 becomes the error-file unit, -1 restores 12, other values are
// ignored; IFIRST has no effect.
void SETFNU(std::int32_t ifirst, std::int32_t iunit);

// Integer options 1..COUNT take VALUES(1..COUNT), options COUNT+1..10 become 0;
// COUNT outside 0..10 stops the program (113).
void NITOPT(std::span<const std::int32_t> values, std::int32_t count);

// A positive count n sets options 1..n of its kind from the first n elements,
// -k sets option k alone from the first element, 0 changes nothing. Counts:
// NI and NR -20..20, NT -10..10; outside stops the program (113). A text
// option keeps its trimmed length (at most 40) and the text cut or padded to 40.
void DEVOPT(std::span<const std::int32_t> ints, std::int32_t ni, std::span<const float> reals,
            std::int32_t nr, std::span<const std::string_view> texts, std::int32_t nt);

// The escape character becomes ICHAR AND 255, which must be 32..127 (113).
void CESCAP(std::int32_t ichar);

// Sets the 4x4 matrix M (16 floats) to the identity.
void IDNMAT(std::span<float> m);

// Position of the last non-blank character of TEXT; 0 when all blank.
std::int32_t TRMLEN(std::string_view text);

}  // namespace quib
