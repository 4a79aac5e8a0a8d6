// Memory that a phase of the run is about to fill: zeroed blocks set aside untouched,
// and their pages faulted in at once rather than one fault per page as they are
// first written (on some systems a fault costs as much as filling the page).
#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Frees a block of ZeroedBlock.
struct FreeBlock {
  void operator()(void* p) const;
};
using Block = std::unique_ptr<std::byte[], FreeBlock>;

// BYTES zero bytes, aligned for any fundamental type (16 bytes); null when the system has
// not that much. Memory fresh from the system is handed over as it is, unwritten.
Block ZeroedBlock(std::size_t bytes);

// Asks the system to map the pages of [P, P + BYTES) writable now, as a write would,
// without changing their content. Only a hint: where the system cannot, the pages are
// faulted in when written, as always.
void PopulateForWrite(void* p, std::size_t bytes);

}  // namespace platform
