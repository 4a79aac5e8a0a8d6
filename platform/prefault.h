// Prefaulting: a helper thread maps in the pages of a region that the program is about
// to write for the first time, while the program does other work, so that its first
// writes there do not each stop for a page fault.
//
// The pages are faulted in as a write would fault them (madvise MADV_POPULATE_WRITE),
// which never changes what they hold: a page already mapped is left as it is, a new
// one reads as zeros, as it would at its first write. The program may write the region
// while the helper runs. On a kernel without that call nothing is done.
#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Frees a block of ZeroedBlock.
struct FreeBlock {
  std::size_t mapped = 0;  // the length of the block's own mapping; 0 for the heap's
  void operator()(void* p) const;
};
using Block = std::unique_ptr<std::byte[], FreeBlock>;

// BYTES zero bytes, aligned for any fundamental type (16 bytes); null when the system has
// not that much. Memory fresh from the system is handed over as it is, unwritten, so
// that its pages can be mapped in at once (PopulateForWrite) rather than one fault per
// page as they are first written. A block of kLargeBlockBytes or more is a mapping of
// its own, aligned to that size and asked to be backed by large pages where the system
// has them: one fault then maps in what takes 512 otherwise.
inline constexpr std::size_t kLargeBlockBytes = 2 << 20;
Block ZeroedBlock(std::size_t bytes);

// Faults in the pages of [DATA, DATA+BYTES) for writing now, on this thread, as the
// helper of PrefaultForWrite does. Both ask for large pages where the region holds whole
// ones (see ZeroedBlock).
void PopulateForWrite(void* data, std::size_t bytes);

// Regions below this size are not worth a thread: faulting them in costs less.
inline constexpr std::size_t kPrefaultMinBytes = 256 * 1024;

// Starts a helper thread that faults in the pages of [DATA, DATA+BYTES) for writing and
// returns at once. The region must stay mapped writable memory of the process (a part
// already unmapped is skipped). Regions below kPrefaultMinBytes are ignored. Every
// helper is joined by WaitForPrefaults, and at the latest at process exit.
void PrefaultForWrite(void* data, std::size_t bytes);

// Waits until every helper started so far has finished.
void WaitForPrefaults();

// From now on memory that the program frees stays with it for its next allocations
// instead of going back to the system (up to blocks of 32 MB, which are mapped and
// unmapped on their own), so that a later phase reuses the pages an earlier one
// faulted in rather than faulting in fresh ones. Call it once, at the start.
void KeepFreedMemory();

}  // namespace platform
