// Buffer pool and hashing table: blocks of NWR words of the MD-files held in
// buffers of the buffer area, found through a hashing table, replaced least
// recently used first (a modified block is written back before its buffer is
// reused). Large transfers bypass the pool.
//
// Buffer b (the index of its third control word): b-2, b-1 chain links (previous,
// next), b the file address of the block (0-based word address, a multiple of
// NWR), b+1 the owner (0 free, -INDX an unmodified block of file INDX, +INDX a
// modified one), b+2 the use stamp, b+3.. the block's words. A file's chain is
// kept in order of use: its first buffer is the least recently used.
// Hashing slot of a block: (INDX + file address) mod NH; 0 none held, b the one
// held, -k k held blocks (found through the file's chain).
#pragma once

#include <cstdint>
#include <string_view>

namespace quardo {

// Reads NW words at word address IP (from 1) of the file with reference INDX
// (the index of its packet) into ARRAY. Result 0, or a negative code after which
// IERR is set (-7 a full device).
std::int32_t IBRD02(std::int32_t indx, std::int32_t nw, std::int32_t* array, std::int64_t ip);
// Writes NW words at IP; extends the file (cleared to IZERO when LZERO) when the
// words pass its end. Result as IBRD02.
std::int32_t IBWT02(std::int32_t indx, std::int32_t nw, const std::int32_t* array,
                    std::int64_t ip);
// A buffer for block ADDR of file INDX: SUGGEST (0 = choose: a free one, else the
// least recently used, written back first when modified), unchained from its old
// owner and chained last in INDX's chain. Result its index, negative on failure.
std::int32_t IBGT02(std::int32_t indx, std::int64_t addr, std::int32_t suggest);
// The buffer that holds block ADDR of file INDX, 0 when none; negative when the
// table or the chain is found corrupt.
std::int32_t IBTS02(std::int32_t indx, std::int64_t addr, std::string_view caller);
// Checks the hashing table against the buffers and prints its statistics.
// Result 0, or -1 when an inconsistency was found.
std::int32_t HCHK02();
// Copies N words (nothing when N < 1).
void WordCopy(const std::int32_t* src, std::int32_t* dst, std::int64_t n);
// Moves COUNT between the buffer counters of owners OLD and NEW (kept only while
// IPSWMD is not 0). Owners are as in the buffer's owner word.
void BufferCounters(std::int32_t old_owner, std::int32_t new_owner, std::int32_t count);
// Counter of unmodified (modified = false) or modified buffers of file number F.
std::int32_t BufferCount(int f, bool modified);
// Trace print of the current call (caller's name, code, file, count, address).
void PoolTrace(std::string_view caller, std::int32_t code, std::int32_t indx, std::int64_t nw,
               std::int64_t ip);

// Lays out the pool in the buffer area from word FIRST on: the ring head, the
// hashing table of NH slots and NBUF buffers from BUFFIRST at the stride NWR+5,
// then NEXT extended buffers from EXTFIRST. Used by the opening.
void PoolLayout(std::int32_t ring, std::int32_t nh, std::int32_t buffirst, std::int32_t nbuf,
                std::int64_t extfirst, std::int32_t next);
// Writes every modified block back to its file (the blocks stay held, unmodified).
// Result 0, or the negative status of the first failed write (IERR set).
std::int32_t PoolWriteBack();
// Empties a file's chain (its sentinel is word 19 of its packet at INDX).
void PoolInitChain(std::int32_t indx);

// Statistics for tests: blocks written back, direct transfers.
struct PoolStats {
  std::int64_t writebacks = 0;
  std::int64_t direct = 0;
  std::int64_t reads = 0;
};
PoolStats& PoolStatsForTest();

}  // namespace quardo
