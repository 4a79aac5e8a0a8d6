#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace platform {

void FreeBlock::operator()(void* p) const { std::free(p); }

Block ZeroedBlock(std::size_t bytes) {
  // calloc leaves memory fresh from the system unwritten: it is zero already.
  return Block(static_cast<std::byte*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
}

void PopulateForWrite(void* p, std::size_t bytes) {
  if (p == nullptr || bytes == 0) return;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) / page * page;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + bytes;
  // The pages around the block are mapped with it; populating them changes nothing.
  (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace platform
