// Memory sizes set per program and computer in the configuration file, heap
// blocks handed out as offsets from a caller's base array, and the stem of
// scratch file names.
//
// Offsets are 64-bit, so that a block anywhere in a 64-bit address space can
// be named from any base; an offset of 0 always means "no block".
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

// ISIZE = the memory size configured for area NAME (blank: none) of this
// program on this computer. The keys "MSIZE-<ident>-<NAME>" (only for a NAME),
// "MSIZE-<ident>" and "MSIZE" are read in turn; each may hold a general size
// (its first value, a plain integer) and computer sizes ("<computer>=<size>",
// the last such value of this computer counts). The first non-zero of: the
// computer size and the general size of the first key, then of the second,
// then of the third; 0 when none is configured. Missing keys, empty values and
// values that are no valid integer count as 0.
void GETMSZ(std::string_view name, std::int32_t& isize);

// Allocates NBYTES bytes. On success IOFF = the block's address minus BASE's,
// in bytes; on failure (no memory, or NBYTES < 1) IOFF = 0.
void ALLOCB(std::int64_t nbytes, const void* base, std::int64_t& ioff);

// Frees the block at BASE + IOFF bytes and sets IOFF = 0. IOFF 0: nothing.
// REQUIRES: IOFF came from ALLOCB with the same BASE.
void FREEB(const void* base, std::int64_t& ioff);

// Allocates NWORDS 4-byte words. On success IOFF = (block address minus
// BASE's) / 4, so that word IOFF after BASE's first is the block's first; on
// failure (no memory, NWORDS < 1 or too large) IOFF = 0.
void ALLOCW(std::int64_t nwords, const std::int32_t* base, std::int64_t& ioff);

// Frees the block at BASE + 4*IOFF bytes and sets IOFF = 0. IOFF 0: nothing.
// REQUIRES: IOFF came from ALLOCW with the same BASE.
void FREEW(const std::int32_t* base, std::int64_t& ioff);

// The address that an offset stands for: BASE + IOFF bytes (ByteBlock) or
// BASE + IOFF words (WordBlock); nullptr for IOFF 0.
void* ByteBlock(const void* base, std::int64_t ioff);
std::int32_t* WordBlock(const std::int32_t* base, std::int64_t ioff);

// NAME = the stem of scratch file names, cut or blank-padded: the directory
// $TMPDIR followed by "/" (nothing when TMPDIR is unset: the current
// directory), the user name ("TMP" when there is none) and the last four
// digits of the process id. Built on the first call, kept for the run.
void TMPNAM(TextRef name);

// Test seam: forgets the scratch-name stem.
void MemsizeResetForTest();

}  // namespace runtime
